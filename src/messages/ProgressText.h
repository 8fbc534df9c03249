#pragma once

// Sizes and speeds as both programs write them (UTF-8).

#include <cstdint>
#include <string>

// "512 Б", "1,5 КБ", "12,0 МБ".
std::string SizeText(std::int64_t Bytes);
// "1,5 МБ/с".
std::string SpeedText(std::int64_t BytesPerSecond);
