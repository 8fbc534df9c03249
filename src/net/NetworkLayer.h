#pragma once

// TNetworkLayer: libcurl's global set-up, held for as long as the object lives.

// Made once, in main() before any thread starts (libcurl's global set-up is
// not thread-safe), and kept until the last request has ended. Started()
// tells whether requests can be made; when it is false nothing is to be sent.
class TNetworkLayer
{
public:
    TNetworkLayer();
    ~TNetworkLayer();
    TNetworkLayer(const TNetworkLayer &) = delete;
    TNetworkLayer &operator=(const TNetworkLayer &) = delete;

    bool Started() const { return FStarted; }

private:
    bool FStarted;
};
