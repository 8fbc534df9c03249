// libcurl's global set-up and clean-up, paired.
#include "net/NetworkLayer.h"

#include <curl/curl.h>

TNetworkLayer::TNetworkLayer() : FStarted(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

TNetworkLayer::~TNetworkLayer()
{
    // Only a set-up that succeeded is undone.
    if (FStarted)
        curl_global_cleanup();
}
