// Prints libcurl's version and features; fails unless Schannel and HTTPS are
// in, and checks that libunistring's headers leave std::uint8_t alone.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <sys/types.h>
#include <unistr.h>

static_assert(sizeof(off_t) == 8, "_FILE_OFFSET_BITS=64 is not in effect");

int main()
{
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return 1;
    std::printf("%s\n", curl_version());
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    bool https = false;
    for (const char *const *p = info->protocols; *p; ++p)
        https = https || std::strcmp(*p, "https") == 0;
    const bool schannel = info->ssl_version && std::strstr(info->ssl_version, "Schannel");

    const char8_t word[] = u8"\u041f\u0430\u043f\u043a\u0430";
    const std::size_t chars =
        u8_mbsnlen(reinterpret_cast<const std::uint8_t *>(word), sizeof word - 1);
    std::printf("https %s, schannel %s, u8_mbsnlen %zu\n", https ? "yes" : "no",
                schannel ? "yes" : "no", chars);
    curl_global_cleanup();
    return https && schannel && chars == 5 ? 0 : 1;
}
