#pragma once

#include "net/HTTPSend.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// Why a download did not produce its file. None is the only success.
enum class TDownloadFailure
{
    None,
    NoConnection,     // no server could be reached, or the address is unusable
    TLSFailure,       // the secure connection could not be set up
    TimedOut,         // the server stopped answering
    NoStatusLine,     // the server closed or answered without an HTTP status line
    CutShort,         // the body broke off before its end
    MalformedReply,   // the reply broke HTTP/1.1's rules and was refused
    BadStatus,        // the last response was not 2xx (Status says which)
    TooManyRedirects, // more redirects than MaxRedirects
    BadRedirect,      // a redirect without a Location that can be followed
    CannotWrite,      // the file could not be created, written or put in place
    Cancelled,        // the cancel flag was raised
    Internal,         // the program itself failed (out of memory)
};

struct TDownloadOptions
{
    THTTPSend::TMilliseconds ConnectTimeout = std::chrono::seconds(90);
    THTTPSend::TMilliseconds ReceiveTimeout = std::chrono::seconds(90);
    // Raising it ends the transfer at once; the task then ends Cancelled.
    const std::atomic<bool> *CancelFlag = nullptr;
    // Called on the downloading thread with the bytes of the current response
    // so far and its whole size (-1 when unknown); redirects report too.
    std::function<void(std::int64_t Received, std::int64_t Total)> OnProgress;
    // Certificate authorities for https; empty means the system's store.
    std::string CAFile;
};

constexpr int MaxRedirects = 5;

// What became of one download, as a value that can cross threads.
struct TDownloadResult
{
    TDownloadFailure Failure = TDownloadFailure::None;
    int Status = 0;                // the last HTTP status received, 0 when none came
    std::int64_t BytesWritten = 0; // the size of the file put in place
    int ErrorNumber = 0;           // errno of a CannotWrite
    std::string URL;               // the address asked for
    std::string TargetFile;        // the path written, local 8-bit

    bool Succeeded() const { return Failure == TDownloadFailure::None; }
    // Why it failed, in Russian (UTF-8): "сервер ответил кодом 404".
    std::string Reason() const;
    // The whole report for the user, naming the file.
    QString Message() const;
};

// Fetches URL into TargetPath without ever leaving a damaged file there.
//
// The body streams into a hidden temporary file beside the target. Only a
// complete 2xx response, after up to MaxRedirects redirects, replaces the
// target, by an atomic rename once the data is on disk. On every failure the
// temporary file is removed and a file already under the target name keeps
// its bytes.
TDownloadResult DownloadToFile(const std::string &URL, const std::string &TargetPath,
                               const TDownloadOptions &Options = {});
