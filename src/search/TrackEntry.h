#pragma once

// MakeTrackEntry: what one playlist line shows.

#include <string>
#include <string_view>

// What one playlist line shows: service bytes, not yet decoded.
struct TTrackEntry
{
    std::string Uploader;        // the "artist" value less its first and last character
    std::string UploaderAddress; // service base + "/showjournal.php?nick=" + uploader, the
                                 // uploader percent-encoded as a query value
    std::string Title;           // the "title" value with &quot; made a double quote
    std::string FileAddress;     // the "file" value
};

TTrackEntry MakeTrackEntry(std::string_view Line, const std::string &ServiceBase);
