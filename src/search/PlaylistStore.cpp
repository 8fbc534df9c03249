// The playlist store's lines, found on first use.

#include "search/PlaylistStore.h"

#include <algorithm>
#include <cstring>

void TPlaylistStore::Load(std::string Body)
{
    if (Body.size() > Capacity)
        throw TStoreOverflow();
    FLines.clear();
    FIndexed = false;
    FContent = std::move(Body);
    if (auto Nul = FContent.find('\0'); Nul != std::string::npos)
        FContent.resize(Nul);
}

int TPlaylistStore::Count() const
{
    IndexLines();
    return static_cast<int>(FLines.size());
}

std::optional<std::string_view> TPlaylistStore::LineContaining(std::string_view Text) const
{
    const std::string_view Content(FContent);
    const auto Found = Content.find(Text);
    if (Found == std::string_view::npos)
        return std::nullopt;
    const auto Before = Content.find_last_of("\r\n", Found);
    const auto Start = Before == std::string_view::npos ? 0 : Before + 1;
    const auto After = Content.find_first_of("\r\n", Found);
    return Content.substr(Start,
                          (After == std::string_view::npos ? Content.size() : After) - Start);
}

void TPlaylistStore::IndexLines() const
{
    if (FIndexed)
        return;
    FIndexed = true;

    // memchr finds each kind of line end many bytes at a time; a line ends at
    // whichever of the two comes first.
    const char *const Text = FContent.data();
    const char *const End = Text + FContent.size();
    auto Next = [End](const char *From, char C)
    {
        const void *Found = std::memchr(From, C, static_cast<std::size_t>(End - From));
        return Found != nullptr ? static_cast<const char *>(Found) : End;
    };
    const char *Start = Text;
    const char *NextCR = Next(Text, '\r');
    const char *NextLF = Next(Text, '\n');
    for (;;)
    {
        const char *Break = std::min(NextCR, NextLF);
        if (Break == End)
            break;
        FLines.emplace_back(Start - Text, Break - Start);
        Start = Break + 1;
        if (*Break == '\r' && Start < End && *Start == '\n')
            ++Start;
        if (NextCR < Start)
            NextCR = Next(Start, '\r');
        if (NextLF < Start)
            NextLF = Next(Start, '\n');
    }
    // The text after the last line end is a line unless it is empty.
    if (Start < End)
        FLines.emplace_back(Start - Text, End - Start);
}

std::string_view TPlaylistStore::Line(int Index) const
{
    if (Index < 0 || Index >= Count())
        return {};
    const auto &[Start, Length] = FLines[static_cast<std::size_t>(Index)];
    return std::string_view(FContent).substr(Start, Length);
}
