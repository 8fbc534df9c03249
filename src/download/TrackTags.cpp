// The tag step over TagLib: a stream of our own on the open file, the rule
// that tells Windows-1251 from Latin-1, and the frames filled from the playlist.

#include "download/TrackTags.h"

#include "net/TextPlus.h"
#include "text/Win1251.h"

#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tiostream.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace
{
// TagLib's own messages would reach the terminal; the outcome says enough.
class TSilentListener : public TagLib::DebugListener
{
public:
    void printMessage(const TagLib::String &) override {}
};

void SilenceTagLib()
{
    static TSilentListener Listener;
    static const bool Silenced = (TagLib::setDebugListener(&Listener), true);
    (void)Silenced;
}

// TagLib's stream over a file we hold open, so the file it changes is the
// one we wrote, whatever its name meanwhile. The first failure is kept: the
// stream's calls give none back.
class TFileStream : public TagLib::IOStream
{
public:
    explicit TFileStream(const THandle &File) : FFile(File) {}

    int Error() const { return FError; }

    TagLib::FileName name() const override { return ""; }

    TagLib::ByteVector readBlock(unsigned long Length) override
    {
        const std::int64_t Left = std::max<std::int64_t>(0, Size() - FPosition);
        const auto Want = static_cast<std::size_t>(std::min<std::int64_t>(Left, Length));
        std::string Bytes;
        if (Want == 0 || Note(ReadAt(FFile, FPosition, Want, Bytes)) != 0)
            return {};
        FPosition += static_cast<std::int64_t>(Bytes.size());
        return TagLib::ByteVector(Bytes.data(), static_cast<unsigned int>(Bytes.size()));
    }

    void writeBlock(const TagLib::ByteVector &Data) override
    {
        if (WriteAt(FPosition, Data.data(), Data.size()))
            FPosition += Data.size();
    }

    void insert(const TagLib::ByteVector &Data, unsigned long Start, unsigned long Replace) override
    {
        const std::int64_t From = static_cast<std::int64_t>(Start) + Replace;
        const std::int64_t To = static_cast<std::int64_t>(Start) + Data.size();
        const std::int64_t Length = Size();
        if (From != To && !Move(From, To, std::max<std::int64_t>(0, Length - From)))
            return;
        if (!WriteAt(Start, Data.data(), Data.size()))
            return;
        if (To < From)
            Cut(Length - (From - To));
        FPosition = To;
    }

    void removeBlock(unsigned long Start, unsigned long Length) override
    {
        const std::int64_t Whole = Size();
        const std::int64_t From = static_cast<std::int64_t>(Start) + Length;
        if (Move(From, Start, std::max<std::int64_t>(0, Whole - From)))
            Cut(std::max<std::int64_t>(Start, Whole - Length));
    }

    bool readOnly() const override { return false; }
    bool isOpen() const override { return true; }

    void seek(long Offset, Position From) override
    {
        const std::int64_t Base = From == Beginning ? 0 : From == Current ? FPosition : Size();
        FPosition = std::max<std::int64_t>(0, Base + Offset);
    }

    long tell() const override { return static_cast<long>(FPosition); }
    long length() override { return static_cast<long>(Size()); }
    void truncate(long Length) override { Cut(Length); }

private:
    int Note(int Error)
    {
        if (FError == 0)
            FError = Error;
        return Error;
    }

    std::int64_t Size()
    {
        std::int64_t Bytes = 0;
        Note(FileSize(FFile, Bytes));
        return Bytes;
    }

    bool WriteAt(std::int64_t Offset, const char *Data, std::size_t Length)
    {
        if (FError != 0 || Note(SeekTo(FFile, Offset)) != 0)
            return false;
        return Note(WriteAll(FFile, Data, Length)) == 0;
    }

    void Cut(std::int64_t Length)
    {
        if (FError == 0)
            Note(Truncate(FFile, Length));
    }

    // Count bytes from From to To, a block at a time, so memory stays flat
    // whatever the file's size; from the end when they move on.
    bool Move(std::int64_t From, std::int64_t To, std::int64_t Count)
    {
        constexpr std::int64_t Block = 1 << 20;
        std::string Bytes;
        for (std::int64_t Done = 0; Done < Count && FError == 0;)
        {
            const std::int64_t Step = std::min(Block, Count - Done);
            const std::int64_t At = To > From ? Count - Done - Step : Done;
            if (Note(ReadAt(FFile, From + At, static_cast<std::size_t>(Step), Bytes)) != 0)
                return false;
            if (static_cast<std::int64_t>(Bytes.size()) != Step)
                Note(EIO);
            else if (!WriteAt(To + At, Bytes.data(), Bytes.size()))
                return false;
            Done += Step;
        }
        return FError == 0;
    }

    const THandle &FFile;
    std::int64_t FPosition = 0;
    int FError = 0;
};

bool IsAsciiLetter(unsigned char Byte)
{
    return (Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z');
}

bool IsCyrillicLetter(unsigned char Byte)
{
    return Byte >= 0xC0 || Byte == 0xA8 || Byte == 0xB8;
}

bool HasHighBytes(const std::string &Bytes)
{
    return std::any_of(Bytes.begin(), Bytes.end(),
                       [](char Byte) { return static_cast<unsigned char>(Byte) >= 0x80; });
}

// The frames TagLib read as Latin-1 give their bytes back by to8Bit.
std::string Latin1Bytes(const TagLib::String &Text)
{
    return Text.to8Bit(false);
}

std::vector<TagLib::ID3v2::TextIdentificationFrame *> Latin1TextFrames(TagLib::ID3v2::Tag &Tag)
{
    std::vector<TagLib::ID3v2::TextIdentificationFrame *> Frames;
    for (TagLib::ID3v2::Frame *Frame : Tag.frameList())
    {
        auto *Text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(Frame);
        if (Text != nullptr && Text->textEncoding() == TagLib::String::Latin1)
            Frames.push_back(Text);
    }
    return Frames;
}

// Whether any frame was rewritten.
bool RepairLatin1Frames(TagLib::ID3v2::Tag &Tag)
{
    const auto Frames = Latin1TextFrames(Tag);
    std::string Joined;
    for (auto *Frame : Frames)
    {
        // A user frame's first field is its description.
        for (const TagLib::String &Field : Frame->TextIdentificationFrame::fieldList())
            Joined += Latin1Bytes(Field) + " ";
    }
    if (!IsWin1251Cyrillic(Joined))
        return false;
    bool Changed = false;
    for (auto *Frame : Frames)
    {
        TagLib::StringList Fields = Frame->TextIdentificationFrame::fieldList();
        bool High = false;
        for (TagLib::String &Field : Fields)
        {
            const std::string Bytes = Latin1Bytes(Field);
            High = High || HasHighBytes(Bytes);
            Field = TagLib::String(FromWin1251(Bytes), TagLib::String::UTF8);
        }
        if (!High)
            continue;
        Frame->setTextEncoding(TagLib::String::UTF16);
        Frame->TextIdentificationFrame::setText(Fields);
        Changed = true;
    }
    return Changed;
}

void SetText(TagLib::ID3v2::Tag &Tag, const char *Id, const std::string &Text)
{
    Tag.removeFrames(Id);
    auto *Frame = new TagLib::ID3v2::TextIdentificationFrame(Id, TagLib::String::UTF16);
    Frame->setText(TagLib::String(Text, TagLib::String::UTF8));
    Tag.addFrame(Frame);
}

// The playlist's title as a line of text: control characters become spaces,
// the ends lose theirs.
std::string CleanTitle(const std::string &Title)
{
    std::string Text = Title;
    std::replace_if(
        Text.begin(), Text.end(),
        [](char Char) { return static_cast<unsigned char>(Char) < 0x20 || Char == 0x7F; }, ' ');
    return std::string(Trimmed(Text, " "));
}

// Whether the title was filled.
bool FillTitle(TagLib::ID3v2::Tag &Tag, const std::string &PlaylistTitle)
{
    const std::string Title = CleanTitle(PlaylistTitle);
    if (Title.empty() || !Tag.title().isEmpty())
        return false;
    const auto Halves = Tag.artist().isEmpty() ? ArtistAndTitle(Title) : std::nullopt;
    if (Halves)
    {
        SetText(Tag, "TPE1", Halves->first);
        SetText(Tag, "TIT2", Halves->second);
    }
    else
    {
        SetText(Tag, "TIT2", Title);
    }
    return true;
}

std::size_t CountOf(std::string_view Text, std::string_view Part)
{
    std::size_t Count = 0;
    for (std::size_t At = Text.find(Part); At != std::string_view::npos;
         At = Text.find(Part, At + Part.size()))
        ++Count;
    return Count;
}
} // namespace

bool IsWin1251Cyrillic(std::string_view Bytes)
{
    bool Cyrillic = false;
    std::size_t Letters = 0; // Cyrillic ones in the current word
    bool Ascii = false;      // the current word has a plain letter
    for (std::size_t I = 0; I <= Bytes.size(); ++I)
    {
        const auto Byte = I < Bytes.size() ? static_cast<unsigned char>(Bytes[I]) : 0;
        if (IsCyrillicLetter(Byte))
        {
            ++Letters;
            continue;
        }
        if (IsAsciiLetter(Byte))
        {
            Ascii = true;
            continue;
        }
        if (Ascii && Letters > 0)
            return false;
        Cyrillic = Cyrillic || Letters >= 2;
        Letters = 0;
        Ascii = false;
    }
    return Cyrillic;
}

std::optional<std::pair<std::string, std::string>> ArtistAndTitle(std::string_view Title)
{
    constexpr std::string_view Hyphen = " - ";
    constexpr std::string_view Dash = " \xE2\x80\x94 ";
    if (CountOf(Title, Hyphen) + CountOf(Title, Dash) != 1)
        return std::nullopt;
    std::size_t At = Title.find(Hyphen);
    std::size_t Width = Hyphen.size();
    if (At == std::string_view::npos)
    {
        At = Title.find(Dash);
        Width = Dash.size();
    }
    const std::string_view Artist = Trimmed(Title.substr(0, At), " ");
    const std::string_view Name = Trimmed(Title.substr(At + Width), " ");
    if (Artist.empty() || Name.empty())
        return std::nullopt;
    return std::make_pair(std::string(Artist), std::string(Name));
}

int TTagStep::Apply(const THandle &File)
{
    return FRequest ? TagTrack(File, *FRequest, FResult) : 0;
}

int TagTrack(const THandle &File, const TTagRequest &Request, TTagResult &Result)
{
    Result = {TTagOutcome::NotMP3, 0};
    SilenceTagLib();
    std::int64_t Before = 0;
    if (const int Error = FileSize(File, Before); Error != 0)
        return Error;
    // TagLib counts a file's bytes in a long, which on Windows holds 2 GiB.
    if (Before > std::numeric_limits<long>::max())
        return 0;
    TFileStream Stream(File);
    // Without the audio properties, which would read the file's end too: the
    // first frame tells an MP3.
    TagLib::MPEG::File Track(&Stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (Stream.Error() != 0)
        return Stream.Error();
    if (!Track.isValid() || Track.firstFrameOffset() < 0)
        return 0;
    TagLib::ID3v2::Tag &Tag = *Track.ID3v2Tag(true);
    const bool Repaired = RepairLatin1Frames(Tag);
    if (!FillTitle(Tag, Request.Title) && !Repaired)
    {
        Result.Outcome = TTagOutcome::Unchanged;
        return 0;
    }
    const bool Saved = Track.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                                  TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate);
    if (Stream.Error() != 0)
        return Stream.Error();
    if (!Saved)
        return EIO;
    std::int64_t After = 0;
    if (const int Error = FileSize(File, After); Error != 0)
        return Error;
    Result = {TTagOutcome::Written, After - Before};
    return 0;
}
