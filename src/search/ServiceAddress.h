#pragma once

// The two addresses a search starts from: the diary's as the user typed it,
// and the service's own; and the diary's name in the first.

#include <string>
#include <string_view>

// A diary's address as typed (UTF-8), as the search sends it: the service
// reads addresses as Windows-1251.
std::string DiaryAddressSent(std::string_view Typed);

// The service's address as every request builds on it: without the "/" it
// ends with, so that "http://h/" and "http://h" ask for the same pages. A
// lone "/" stays.
std::string ServiceBaseOf(std::string Address);

// The name a diary's address (UTF-8, as typed) gives it: the value of its
// "nick" query field when it has one, else the last part of its path (its
// host when the path is empty), as written; empty when there is none.
std::string DiaryNameOf(std::string_view Typed);
