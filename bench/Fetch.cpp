// The search's libraries without the program: fetches each address into
// memory with libcurl, one handle, one connection, as the search does. Built
// twice: alone, and linked with Qt Core, decoding every body from
// Windows-1251 as the terminal program does; the two differ only by what
// loading and first using Qt Core costs.
//
//   bench_fetch URL...
// prints fetch_ms, the time from the first request to the last body held,
// the in-process figure beside the window's click to track view.
#include <curl/curl.h>

#ifdef ORVELLA_BENCH_QT
#include <QStringDecoder>
#endif

#include <chrono>
#include <cstdio>
#include <string>

namespace
{
size_t Keep(char *Data, size_t Size, size_t Count, void *Body)
{
    static_cast<std::string *>(Body)->append(Data, Size * Count);
    return Size * Count;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2 || curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return 2;
    CURL *Handle = curl_easy_init();
    std::string Body;
    curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, Keep);
    curl_easy_setopt(Handle, CURLOPT_WRITEDATA, &Body);
    long long Total = 0;
    int Code = 0;
    const auto Start = std::chrono::steady_clock::now();
    for (int Index = 1; Index < argc && Code == 0; ++Index)
    {
        Body.clear();
        curl_easy_setopt(Handle, CURLOPT_URL, argv[Index]);
        if (curl_easy_perform(Handle) != CURLE_OK)
            Code = 1;
#ifdef ORVELLA_BENCH_QT
        QStringDecoder Decoder("windows-1251");
        const QString Text =
            Decoder.decode(QByteArrayView(Body.data(), static_cast<qsizetype>(Body.size())));
        Total += Text.size();
#else
        Total += static_cast<long long>(Body.size());
#endif
    }
    const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Start;
    std::printf("chars %lld\nfetch_ms %.3f\n", Total, Took.count());
    curl_easy_cleanup(Handle);
    curl_global_cleanup();
    return Code;
}
