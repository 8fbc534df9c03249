#pragma once

// Ownership of one libcurl easy handle.

#include <curl/curl.h>

#include <new>

class TCurlHandle
{
public:
    TCurlHandle() : FCurl(curl_easy_init())
    {
        if (FCurl == nullptr)
            throw std::bad_alloc();
    }
    ~TCurlHandle() { curl_easy_cleanup(FCurl); }
    TCurlHandle(const TCurlHandle &) = delete;
    TCurlHandle &operator=(const TCurlHandle &) = delete;

    CURL *Get() const { return FCurl; }

private:
    CURL *FCurl;
};

// Ownership of a list of header lines handed to libcurl.
class TCurlHeaderList
{
public:
    TCurlHeaderList() = default;
    ~TCurlHeaderList() { curl_slist_free_all(FList); }
    TCurlHeaderList(const TCurlHeaderList &) = delete;
    TCurlHeaderList &operator=(const TCurlHeaderList &) = delete;

    // Throws std::bad_alloc when libcurl cannot take the line.
    void Add(const char *Line)
    {
        curl_slist *Grown = curl_slist_append(FList, Line);
        if (Grown == nullptr)
            throw std::bad_alloc();
        FList = Grown;
    }

    curl_slist *Get() const { return FList; }

private:
    curl_slist *FList = nullptr;
};
