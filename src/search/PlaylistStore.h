#pragma once

// TPlaylistStore: the lines of a body the search loaded.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Raised by a load of more than TPlaylistStore::Capacity bytes.
class TStoreOverflow : public std::length_error
{
public:
    TStoreOverflow() : std::length_error("Text exceeds memo capacity") {}
};

// The playlist store: the lines of the last body loaded. CR LF, a lone CR and
// a lone LF each end a line; a last line that is empty is not counted; the
// content ends at the first NUL byte. Lines are kept whole.
class TPlaylistStore
{
public:
    // Generous for a diary page; what is larger is no page of the service.
    static constexpr std::size_t Capacity = 64 * 1024 * 1024;

    // Raises TStoreOverflow for a Body over Capacity, and then keeps what it held.
    void Load(std::string Body);
    bool Empty() const { return FContent.empty(); }
    int Count() const;
    // Line Index counted from 0; the empty text outside 0 .. Count() - 1.
    std::string_view Line(int Index) const;
    // The first line that holds Text (which holds no line end), if any. It
    // needs no line table, so a large page that is only searched never gets one.
    std::optional<std::string_view> LineContaining(std::string_view Text) const;

private:
    void IndexLines() const;

    std::string FContent;
    // Built on first use: start and length of each line.
    mutable std::vector<std::pair<std::size_t, std::size_t>> FLines;
    mutable bool FIndexed = false;
};
