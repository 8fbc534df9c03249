#pragma once

// TagTrack: the ID3v2 tag of a downloaded MP3 made readable to a player,
// on request, while the file is still ours to change.

#include "platform/Files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// What a track's tag is to say, from the playlist.
struct TTagRequest
{
    std::string Title; // UTF-8, as the playlist shows it
};

// What the step did to a file.
enum class TTagOutcome
{
    NotAsked,  // no tags were asked for
    Unchanged, // the tag needed nothing: the file is the server's bytes
    Written,   // the tag was repaired or filled, and written as ID3v2.3
    NotMP3,    // the library cannot read the file as MP3: it is the server's bytes
};

struct TTagResult
{
    TTagOutcome Outcome = TTagOutcome::NotAsked;
    std::int64_t Growth = 0; // bytes the file gained (fewer: lost) by the tag
};

// The tag step a target takes before its commit, when tags were asked for.
class TTagStep
{
public:
    explicit TTagStep(const std::optional<TTagRequest> &Request) : FRequest(Request) {}

    // See TagTrack; nothing when no tags were asked for.
    int Apply(const THandle &File);
    const TTagResult &Result() const { return FResult; }

private:
    std::optional<TTagRequest> FRequest;
    TTagResult FResult;
};

// On the open file, read and written through File alone. Text frames of an
// ID3v2 tag marked Latin-1 whose bytes are Windows-1251 Cyrillic become
// UTF-16; a tag without a title gets TIT2 from Request, and one without
// title and artist TPE1 and TIT2 from its two halves when the title reads
// "Artist - Title". An ID3v1 tag and the audio frames keep their bytes.
// Gives errno of a failed write, after which the file is damaged; 0 otherwise.
int TagTrack(const THandle &File, const TTagRequest &Request, TTagResult &Result);

// Whether the bytes of Latin-1 text frames, joined by spaces, are Windows-1251
// Cyrillic: a word of at least two Cyrillic letters of the code page
// (0xC0-0xFF, 0xA8, 0xB8) and no word that mixes them with ASCII letters, as
// an accented Latin-1 letter stands among plain ones.
bool IsWin1251Cyrillic(std::string_view Bytes);

// "Artist - Title" (one " - " or " — " between two halves that are not
// empty): the two halves; nothing otherwise.
std::optional<std::pair<std::string, std::string>> ArtistAndTitle(std::string_view Title);
