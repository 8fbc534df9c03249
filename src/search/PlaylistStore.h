#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The playlist store: the lines of the last body loaded. CR LF, a lone CR and
// a lone LF each end a line; a last line that is empty is not counted; the
// content ends at the first NUL byte. Lines are kept whole.
class TPlaylistStore
{
public:
    void Clear();
    void Load(std::string Body);
    int Count() const { return static_cast<int>(FLines.size()); }
    // Line Index counted from 0; the empty text outside 0 .. Count() - 1.
    std::string_view Line(int Index) const;

private:
    std::string FContent;
    std::vector<std::pair<std::size_t, std::size_t>> FLines; // start, length
};
