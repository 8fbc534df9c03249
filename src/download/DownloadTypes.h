#pragma once

// The values a download takes and gives: its options, its failure and its result.

#include "download/TrackTags.h"
#include "net/HTTPOutcome.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Why a download did not produce its file. None is the only success.
enum class TDownloadFailure
{
    None,
    Transfer,         // a request did not complete: TDownloadResult::Outcome says how
    BadStatus,        // the last response was not 2xx (Status says which)
    NoFile,           // a 2xx that is no whole file: not 200, or an empty 200
    NoRoom,           // the announced length exceeds the disk's free space
    TooManyRedirects, // more redirects than MaxRedirects
    BadRedirect,      // a redirect without a Location that can be followed
    CannotWrite,      // the file could not be created, written or put in place
    NameTaken,        // without ReplaceExisting, a file came under the name meanwhile
    TooLarge,         // the file is larger than TDownloadOptions::MaxFileSize
    NotOwnFile,       // the partial file is not ours (ErrorNumber: ELOOP a link, ENODEV or
                      // EISDIR no regular file, EMLINK more names, EPERM another user's); kept
    PartialFileBusy,  // another download holds the partial file; it was not touched
    LinkedFolder,     // a folder below TDownloadOptions::Within is a link; nothing written
    Internal,         // the program itself failed (out of memory)
};

struct TDownloadOptions
{
    // Raising it ends the transfer at once; the download then ends Cancelled.
    const std::atomic<bool> *CancelFlag = nullptr;
    // Called on the downloading thread with the bytes of the file so far and
    // its whole size (-1 when unknown); a redirect's or an error page's body
    // reports nothing.
    std::function<void(std::int64_t Received, std::int64_t Total)> OnProgress;
    // False keeps a file that stands under the target's name when the
    // download ends; the download then ends NameTaken.
    bool ReplaceExisting = true;
    // A file announced larger fails before any byte is written; one that
    // grows past it is stopped. Nothing: no limit.
    std::optional<std::int64_t> MaxFileSize;
    // A folder the user named that the target lies in or under; the folders
    // between are walked without following links and made when missing ("."
    // holds a relative target). "" is the target's own folder, which must exist.
    std::string Within;
    // Keeps the partial file even after the disk was full (otherwise it goes,
    // so it does not keep the next downloads from the space).
    bool KeepPartialFiles = false;
    // Called before a request that continues a partial file of Offset bytes;
    // Checked tells whether the request lets the server refuse a file that
    // changed meanwhile (it does when the first reply gave a validator).
    std::function<void(std::int64_t Offset, bool Checked)> OnResume;
    // Called when the partial file's bytes are dropped because the server
    // does not continue it (it sent the whole file, or refused the range), as
    // the download starts over from the first byte.
    std::function<void()> OnStartOver;
    // Called when the 206 that continues a partial file names no validator
    // to hold against the one the request sent, so whether the file changed
    // cannot be told; its rest is appended.
    std::function<void()> OnUnchecked;
    // Tags the file a player can read before it takes its name (see
    // TagTrack); nothing leaves it the server's bytes. Not for an output.
    std::optional<TTagRequest> Tags;
};

constexpr int MaxRedirects = 5;

// How a download keeps its body.
enum class TBodyPolicy
{
    NewFile,     // a hidden temporary file, put under the target's name once whole
    PartialFile, // the visible NAME.part, continued by a Range request, kept for a later try
    Output,      // an output open already (the standard output): written as it comes, only
                 // a 200's body, never committed; what went out stays out
};

// What became of one download, as a value that can cross threads.
struct TDownloadResult
{
    TDownloadFailure Failure = TDownloadFailure::None;
    THTTPOutcome Outcome = THTTPOutcome::Complete; // how the last request ended
    int Status = 0;                // the last HTTP status received, 0 when none came
    std::int64_t BytesWritten = 0; // the size of the file put in place
    int ErrorNumber = 0;           // errno of a CannotWrite
    std::int64_t RefusedSize = -1; // TooLarge: the size announced, or the bytes past the limit
    std::int64_t BytesSent = 0;    // to an output: the bytes that went out, failed or not
    std::string URL;               // the address asked for
    std::string TargetFile;        // the path written, UTF-8
    TTagOutcome Tagging = TTagOutcome::NotAsked; // what became of the tag of the file put in place

    bool Succeeded() const { return Failure == TDownloadFailure::None; }
    bool Cancelled() const
    {
        return Failure == TDownloadFailure::Transfer && Outcome == THTTPOutcome::Cancelled;
    }
};
