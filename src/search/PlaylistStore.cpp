#include "search/PlaylistStore.h"

void TPlaylistStore::Clear()
{
    FContent.clear();
    FLines.clear();
}

void TPlaylistStore::Load(std::string Body)
{
    FLines.clear();
    FContent = std::move(Body);
    if (auto Nul = FContent.find('\0'); Nul != std::string::npos)
        FContent.resize(Nul);

    const char *Text = FContent.data();
    const std::size_t Size = FContent.size();
    std::size_t Start = 0;
    for (std::size_t I = 0; I < Size; ++I)
    {
        char C = Text[I];
        if (C != '\r' && C != '\n')
            continue;
        FLines.emplace_back(Start, I - Start);
        if (C == '\r' && I + 1 < Size && Text[I + 1] == '\n')
            ++I;
        Start = I + 1;
    }
    // The text after the last line end is a line unless it is empty.
    if (Start < Size)
        FLines.emplace_back(Start, Size - Start);
}

std::string_view TPlaylistStore::Line(int Index) const
{
    if (Index < 0 || Index >= Count())
        return {};
    const auto &[Start, Length] = FLines[static_cast<std::size_t>(Index)];
    return std::string_view(FContent).substr(Start, Length);
}
