// The temporary file beside a download's target and its buffered writer.

#include "download/TempFile.h"

#include "download/FolderPlus.h"

#include <cerrno>
#include <random>
#include <thread>
#include <utility>

namespace
{
constexpr std::size_t WriteBufferSize = 256 * 1024;
constexpr std::int64_t WritebackStep = 8 * 1024 * 1024;

std::string RandomTag()
{
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 Generator(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    std::uniform_int_distribution<std::size_t> Pick(0, sizeof Alphabet - 2);
    std::string Tag(6, 'X');
    for (char &Char : Tag)
        Char = Alphabet[Pick(Generator)];
    return Tag;
}
} // namespace

TTempFile::~TTempFile()
{
    FFile.Close();
    if (!FName.empty())
        RemoveFile(*FFolder, FName);
}

int TTempFile::Create(const THandle &Folder, const std::string &TargetName)
{
    FFolder = &Folder;
    FTargetName = TargetName;
    RemoveStaleTempFilesOnce(Folder);
    for (int Attempt = 0; Attempt < 100; ++Attempt)
    {
        std::string Name = TempFileName(TargetName, ThisProcess(), RandomTag());
        const int Error = CreateNewFile(Folder, Name, FFile);
        if (Error == 0)
        {
            FName = std::move(Name);
            return 0;
        }
        if (Error != EEXIST)
            return Error;
    }
    return EEXIST;
}

int TTempFile::Commit(bool Replace)
{
    if (const int Error = SyncFile(FFile); Error != 0)
        return Error;
    if (const int Error = KeepFile(FFile); Error != 0)
        return Error;
    if (const int Error = FFile.Close(); Error != 0)
        return Error;
    if (const int Error = PlaceFile(*FFolder, FName, FTargetName, Replace); Error != 0)
        return Error;
    FName.clear();
    // The rename itself lasts through a crash only once the folder is synced;
    // the file is already in place, so a failure here changes nothing.
    SyncFolder(*FFolder);
    return 0;
}

TFileSink::TFileSink(const THandle &File) : FFile(File)
{
    FBuffer.reserve(WriteBufferSize);
}

bool TFileSink::Write(const char *Data, std::size_t Size)
{
    if (FError != 0)
        return false;
    if (FBuffer.size() + Size > WriteBufferSize && !Flush())
        return false;
    if (Size >= WriteBufferSize)
    {
        if (!WriteOut(Data, Size))
            return false;
    }
    else
    {
        FBuffer.insert(FBuffer.end(), Data, Data + Size);
    }
    FWritten += static_cast<std::int64_t>(Size);
    return true;
}

bool TFileSink::Flush()
{
    if (FError != 0)
        return false;
    if (!FBuffer.empty() && !WriteOut(FBuffer.data(), FBuffer.size()))
        return false;
    FBuffer.clear();
    return true;
}

bool TFileSink::WriteOut(const char *Data, std::size_t Size)
{
    if (const int Error = WriteAll(FFile, Data, Size); Error != 0)
    {
        FError = Error;
        return false;
    }
    FOnFile += static_cast<std::int64_t>(Size);
    // The disk starts on each step while the rest still arrives, so the
    // fsync before the rename waits for the last step, not the whole file.
    if (FOnFile - FWrittenBack >= WritebackStep)
    {
        StartWriteBack(FFile, FWrittenBack, FOnFile - FWrittenBack);
        FWrittenBack = FOnFile;
    }
    return true;
}
