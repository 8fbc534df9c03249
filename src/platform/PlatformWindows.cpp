// The platform unit on Windows: not written yet; every call says so (ENOSYS).

#include "platform/Platform.h"

#ifdef _WIN32

#include <cerrno>
#include <utility>

THandle::~THandle()
{
    Close();
}

THandle::THandle(THandle &&Other) noexcept : FNative(std::exchange(Other.FNative, NoNative())) {}

THandle &THandle::operator=(THandle &&Other) noexcept
{
    if (this != &Other)
    {
        Close();
        FNative = std::exchange(Other.FNative, NoNative());
    }
    return *this;
}

TNativeHandle THandle::NoNative()
{
    return reinterpret_cast<TNativeHandle>(static_cast<std::intptr_t>(-1));
}

bool THandle::Valid() const
{
    return FNative != NoNative();
}

int THandle::Close()
{
    FNative = NoNative();
    return 0;
}

std::size_t NameStart(const std::string &Path)
{
    const auto Separator = Path.find_last_of("/\\");
    return Separator == std::string::npos ? 0 : Separator + 1;
}

TProcessId ThisProcess()
{
    return 0;
}

bool ProcessEnded(TProcessId)
{
    return false;
}

int OpenFolder(const std::string &, THandle &)
{
    return ENOSYS;
}

int OpenSubfolder(const THandle &, const std::string &, bool, THandle &)
{
    return ENOSYS;
}

std::size_t NameLimit(const THandle &)
{
    return 255;
}

int SyncFolder(const THandle &)
{
    return ENOSYS;
}

std::optional<TEntryFacts> EntryFacts(const THandle &, const std::string &)
{
    return std::nullopt;
}

int ListFolder(const THandle &, const std::function<void(const std::string &)> &)
{
    return ENOSYS;
}

int CreateNewFile(const THandle &, const std::string &, THandle &)
{
    return ENOSYS;
}

int OpenOwnFile(const THandle &, const std::string &, bool, THandle &)
{
    return ENOSYS;
}

int LockFile(const THandle &)
{
    return ENOSYS;
}

int FileIdentityOf(const THandle &, TFileIdentity &)
{
    return ENOSYS;
}

bool NamesFile(const THandle &, const std::string &, const THandle &)
{
    return false;
}

int RemoveFile(const THandle &, const std::string &)
{
    return ENOSYS;
}

int PlaceFile(const THandle &, const std::string &, const std::string &, bool)
{
    return ENOSYS;
}

int WriteAll(const THandle &, const char *, std::size_t)
{
    return ENOSYS;
}

int ReadStart(const THandle &, std::size_t, std::string &Bytes)
{
    Bytes.clear();
    return ENOSYS;
}

void StartWriteBack(const THandle &, std::int64_t, std::int64_t) {}

int SeekTo(const THandle &, std::int64_t)
{
    return ENOSYS;
}

int Truncate(const THandle &, std::int64_t)
{
    return ENOSYS;
}

int SyncFile(const THandle &)
{
    return ENOSYS;
}

int FileSize(const THandle &, std::int64_t &)
{
    return ENOSYS;
}

std::optional<std::int64_t> FreeSpace(const THandle &)
{
    return std::nullopt;
}

// _setmode(_fileno(stdout), _O_BINARY) once the port gets here.
void MakeStandardOutputBinary() {}

int DuplicateStandardOutput(THandle &)
{
    return ENOSYS;
}

#endif
