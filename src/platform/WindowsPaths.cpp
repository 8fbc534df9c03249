// The Windows files' shared helpers: names as UTF-16, whole paths, errors.

#include "platform/WindowsPaths.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace
{
// The path each handle was opened by.
std::mutex OpenedPathsLock;
std::unordered_map<HANDLE, std::wstring> OpenedPaths;
} // namespace

int ErrnoOf(DWORD Error)
{
    switch (Error)
    {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DELETE_PENDING:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case 1295: // ERROR_DISK_QUOTA_EXCEEDED, which mingw lacks
        return EDQUOT;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return ENOTSUP;
    default:
        return EIO;
    }
}

int LastErrno()
{
    return ErrnoOf(::GetLastError());
}

std::optional<std::wstring> Wide(std::string_view Utf8)
{
    if (Utf8.empty())
        return std::wstring();
    const int Size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8.data(),
                                           static_cast<int>(Utf8.size()), nullptr, 0);
    if (Size <= 0)
        return std::nullopt;
    std::wstring Text(static_cast<std::size_t>(Size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8.data(), static_cast<int>(Utf8.size()),
                          Text.data(), Size);
    return Text;
}

std::wstring WideShown(std::string_view Utf8)
{
    if (Utf8.empty())
        return std::wstring();
    const int Size =
        ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring Text(static_cast<std::size_t>(std::max(Size, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Text.data(),
                          Size);
    return Text;
}

std::string Utf8(std::wstring_view Text)
{
    if (Text.empty())
        return std::string();
    const int Size = ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string Bytes(static_cast<std::size_t>(std::max(Size, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Bytes.data(),
                          Size, nullptr, nullptr);
    return Bytes;
}

int UserPath(const std::string &Path, std::wstring &Full)
{
    std::optional<std::wstring> Given = Wide(Path.empty() ? "." : Path);
    if (!Given)
        return EILSEQ;
    std::replace(Given->begin(), Given->end(), L'/', L'\\');
    if (Given->starts_with(L"\\\\?\\") || Given->starts_with(L"\\\\.\\"))
    {
        Full = std::move(*Given);
        return 0;
    }
    const DWORD Size = ::GetFullPathNameW(Given->c_str(), 0, nullptr, nullptr);
    if (Size == 0)
        return LastErrno();
    std::wstring Whole(Size, L'\0');
    const DWORD Length = ::GetFullPathNameW(Given->c_str(), Size, Whole.data(), nullptr);
    if (Length == 0 || Length >= Size)
        return LastErrno();
    Whole.resize(Length);
    if (Whole.starts_with(L"\\\\.\\"))
        Full = std::move(Whole);
    else if (Whole.starts_with(L"\\\\"))
        Full = L"\\\\?\\UNC\\" + Whole.substr(2);
    else
        Full = L"\\\\?\\" + Whole;
    return 0;
}

void RememberPath(const THandle &Handle, const std::wstring &Path)
{
    const std::lock_guard Hold(OpenedPathsLock);
    OpenedPaths[static_cast<HANDLE>(Handle.Native())] = Path;
}

void ForgetPath(HANDLE Handle)
{
    const std::lock_guard Hold(OpenedPathsLock);
    OpenedPaths.erase(Handle);
}

int FinalPath(HANDLE Handle, std::wstring &Path)
{
    std::wstring Text(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD Length = ::GetFinalPathNameByHandleW(
            Handle, Text.data(), static_cast<DWORD>(Text.size()), FILE_NAME_NORMALIZED);
        if (Length == 0)
        {
            const int Error = LastErrno();
            const std::lock_guard Hold(OpenedPathsLock);
            const auto Known = OpenedPaths.find(Handle);
            if (Known == OpenedPaths.end())
                return Error;
            Path = Known->second;
            return 0;
        }
        if (Length < Text.size())
        {
            Text.resize(Length);
            Path = std::move(Text);
            return 0;
        }
        Text.resize(Length + 1);
    }
}

int ChildPath(const THandle &Folder, const std::string &Name, std::wstring &Path)
{
    if (Name.empty() || Name == "." || Name == ".." || Name.find_first_of("/\\:") != Name.npos)
        return EINVAL;
    const std::optional<std::wstring> WideName = Wide(Name);
    if (!WideName)
        return EILSEQ;
    std::wstring Parent;
    if (const int Error = FinalPath(Native(Folder), Parent); Error != 0)
        return Error;
    if (!Parent.ends_with(L'\\'))
        Parent += L'\\';
    Path = Parent + *WideName;
    return 0;
}
