#pragma once

// PluralForm and DownloadCaption: the Russian count in the window's caption.

#include <cstdint>
#include <string>

// The Russian plural category of a count: 1 as in "1 файл", 2 as in
// "2 файла", 3 as in "5 файлов". Counts of 0 and below take 3.
std::uint8_t PluralForm(std::int32_t N);

// The window caption for Count downloads in progress (UTF-8). Once none
// runs, SomeFailed tells whether any of those since none ran last failed.
std::string DownloadCaption(std::int32_t Count, bool SomeFailed = false);
