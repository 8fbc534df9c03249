#pragma once

// What the Windows files of this folder share, and nothing outside it
// includes: UTF-8 and UTF-16, whole \\?\ paths (no 260 character limit), the
// final path of an open handle, and the system's errors as errno values.

#include "platform/Files.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

inline HANDLE Native(const THandle &Handle)
{
    return static_cast<HANDLE>(Handle.Native());
}

int ErrnoOf(DWORD Error);
int LastErrno();

// Nothing for bad UTF-8: a name must be what it says.
std::optional<std::wstring> Wide(std::string_view Utf8);
// Bad UTF-8 becomes U+FFFD: for text shown, never for names.
std::wstring WideShown(std::string_view Utf8);
std::string Utf8(std::wstring_view Text);

// A path the user gave, made whole and long: \\?\C:\... or \\?\UNC\...; a
// device (\\.\) as it is.
int UserPath(const std::string &Path, std::wstring &Full);

// The path a handle was opened by, kept until it closes, for when the system
// cannot say it (wine 8 gives ERROR_MORE_DATA for any final path over MAX_PATH).
void RememberPath(const THandle &Handle, const std::wstring &Path);
void ForgetPath(HANDLE Handle);

// The final path of an open file or folder, \\?\ form: where it is now,
// though renamed since it was opened.
int FinalPath(HANDLE Handle, std::wstring &Path);

// Name in Folder as a whole path. A name is one entry: no separator, no
// stream (":"), not "." or "..".
int ChildPath(const THandle &Folder, const std::string &Name, std::wstring &Path);
