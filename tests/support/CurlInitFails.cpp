// Put before libcurl by the loader (LD_PRELOAD), it makes libcurl's global
// set-up fail, as it does when the system's socket or TLS library cannot start.

extern "C" int curl_global_init(long)
{
    return 2; // CURLE_FAILED_INIT
}
