/*
 * Builds MP3 files byte by byte, runs the tagging step on them and checks both the new tag and
 * that the audio keeps its bytes. The helpers at the top assemble ID3v2 and ID3v1 tags by hand, so
 * the input does not depend on the code under test. Results are read back twice, by the tests' own
 * ID3v2.3 reader and by TagLib, so that one reader's mistake cannot hide a bad tag. Later tests
 * check the text rules alone, then run whole downloads against a scripted server, where tagging
 * must finish before the file is complete under its name.
 */
#include "DownloadTestSupport.h"

#include "download/ResumeDownload.h"
#include "download/SafeDownload.h"
#include "download/TrackTags.h"
#include "messages/FailureText.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "support/Id3v23Reader.h"
#include "support/ScriptedServer.h"
#include "text/Win1251.h"

#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Each call must give the same bytes: the table test calls this once to build the input and again
// to compare what follows the new tag.
std::string Audio()
{
    return AudioFrames(24);
}

// The plain four-byte frame size of ID3v2.3, highest byte first: 300 gives 00 00 01 2C. Each cast
// keeps only the low eight bits of the shifted value.
std::string BigEndian(std::uint32_t Value)
{
    return {static_cast<char>(Value >> 24), static_cast<char>(Value >> 16),
            static_cast<char>(Value >> 8), static_cast<char>(Value)};
}

// Seven bits to a byte with the top bit clear, so a size never looks like the start of an MPEG
// frame: 300 is 2 * 128 + 44 and gives 00 00 02 2C. Holds values below 2^28; higher bits are
// dropped.
std::string SyncSafe(std::uint32_t Value)
{
    return {static_cast<char>((Value >> 21) & 0x7F), static_cast<char>((Value >> 14) & 0x7F),
            static_cast<char>((Value >> 7) & 0x7F), static_cast<char>(Value & 0x7F)};
}

struct TFrame
{
    std::string Id;
    std::string Data; // the encoding byte and the text
};

// Encoding byte 0 says Latin-1, but Bytes go in as they are, which is how the tests put
// Windows-1251 text under a wrong label. The zero byte needs the counted constructor, since a
// literal "\0" would convert to an empty string.
TFrame Latin1(const std::string &Id, const std::string &Bytes)
{
    return {Id, std::string(1, '\0') + Bytes};
}

// Encoding byte 3 exists from ID3v2.4 on, so this frame belongs in a tag of version 4.
TFrame Utf8(const std::string &Id, const std::string &Text)
{
    return {Id, "\x03" + Text};
}

// UTF-16 with its byte order mark, as a UTF-8 text of the Basic Plane gives it.
TFrame Utf16(const std::string &Id, const std::string &Text)
{
    // Encoding byte 1, then the mark FF FE, which announces the low byte first.
    std::string Data = "\x01\xFF\xFE";
    for (std::size_t I = 0; I < Text.size();)
    {
        const auto Lead = static_cast<unsigned char>(Text[I]);
        // The lead byte tells the length of the sequence. Four-byte characters are not handled:
        // they would need a surrogate pair and be taken here for three bytes.
        const int Length = Lead < 0x80 ? 1 : Lead < 0xE0 ? 2 : 3;
        // The lead byte gives its payload bits and each following byte six more. For "П", D0 9F:
        // 0x10 shifted by six is 0x400, with 0x1F it is 0x41F, stored as 1F 04.
        std::uint32_t Code = Length == 1 ? Lead : Length == 2 ? Lead & 0x1F : Lead & 0x0F;
        for (int K = 1; K < Length; ++K)
            Code = (Code << 6) | (static_cast<unsigned char>(Text[I + K]) & 0x3F);
        Data += static_cast<char>(Code & 0xFF);
        Data += static_cast<char>(Code >> 8);
        I += Length;
    }
    return {Id, Data};
}

// Padding: zero bytes after the frames, counted in the tag's size.
std::string Id3v2(int Version, const std::vector<TFrame> &Frames, std::size_t Padding = 0)
{
    std::string Body;
    for (const TFrame &Frame : Frames)
    {
        // A frame's size counts its data with the encoding byte, not the ten bytes of its header.
        // Version 4 writes it sync-safe, version 3 as a plain number; the two agree only below
        // 128. Two zero flag bytes follow.
        const auto Size = static_cast<std::uint32_t>(Frame.Data.size());
        Body += Frame.Id + (Version == 4 ? SyncSafe(Size) : BigEndian(Size)) +
                std::string(2, '\0') + Frame.Data;
    }
    Body += std::string(Padding, '\0');
    // The two zero bytes are the revision and the flags. The tag's size is sync-safe in both
    // versions and leaves out this ten-byte header.
    return "ID3" + std::string(1, static_cast<char>(Version)) + std::string(2, '\0') +
           SyncSafe(static_cast<std::uint32_t>(Body.size())) + Body;
}

// Text must not be longer than Size: the subtraction is unsigned and would wrap to a huge count.
std::string Padded(const std::string &Text, std::size_t Size)
{
    return Text + std::string(Size - Text.size(), '\0');
}

std::string Id3v1(const std::string &Title, const std::string &Artist)
{
    // The fields add up to the fixed 128 bytes of an ID3v1 tag: 3 for the mark, 30 each for title,
    // artist and album, 4 for the year, 30 for the comment and 1 for the genre.
    return "TAG" + Padded(Title, 30) + Padded(Artist, 30) + Padded("", 30) + "1999" +
           Padded("", 30) + "\x0C";
}

struct TTagCase
{
    const char *Name;
    std::string Tag;    // before the audio
    std::string Ending; // after it
    std::string PlaylistTitle;
    TTagOutcome Outcome;
    // "L:" before a text marks a frame still in Latin-1, its bytes unconverted. An empty map on an
    // Unchanged case skips the comparison by this reader.
    std::map<std::string, std::string> Frames; // expected after, by the test's reader
    std::string Title;                         // as TagLib reads it back
    std::string Artist;
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const TTagCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

const std::string Song = "Песня";
const std::string Kino = "Кино";

std::vector<TTagCase> TagCases()
{
    const std::string SongBytes = ToWin1251(Song);
    const std::string KinoBytes = ToWin1251(Kino);
    // The cases fix the order of precedence. A title in the file's ID3v2 tag wins over the
    // playlist's, and an ID3v1 title does not count. The playlist title is split into artist and
    // title only when the file has no artist; otherwise all of it becomes the title. In a repaired
    // tag, plain ASCII such as "Live" stays Latin-1.
    return {
        {"NoTag", "", "", Song, TTagOutcome::Written, {{"TIT2", Song}}, Song, ""},
        {"Id3v1Only",
         "",
         Id3v1("Old title", "Old artist"),
         Song,
         TTagOutcome::Written,
         {{"TIT2", Song}},
         Song,
         ""},
        {"Win1251AsLatin1",
         Id3v2(3, {Latin1("TIT2", SongBytes), Latin1("TPE1", KinoBytes), Latin1("TALB", "Live")}),
         "",
         "Другое",
         TTagOutcome::Written,
         {{"TIT2", Song}, {"TPE1", Kino}, {"TALB", "L:Live"}},
         Song,
         Kino},
        {"Win1251WithoutTitle",
         Id3v2(3, {Latin1("TPE1", KinoBytes + " " + SongBytes)}),
         "",
         "Группа крови",
         TTagOutcome::Written,
         {{"TIT2", "Группа крови"}, {"TPE1", Kino + " " + Song}},
         "Группа крови",
         Kino + " " + Song},
        {"RealLatin1",
         Id3v2(3, {Latin1("TIT2", "Caf\xE9 cr\xE8me"), Latin1("TPE1", "M\xFCller")}),
         "",
         Song,
         TTagOutcome::Unchanged,
         {{"TIT2", "L:Caf\xE9 cr\xE8me"}, {"TPE1", "L:M\xFCller"}},
         "Café crème",
         "Müller"},
        {"Utf8InV24",
         Id3v2(4, {Utf8("TIT2", Song), Utf8("TPE1", Kino)}),
         "",
         "Другое",
         TTagOutcome::Unchanged,
         {},
         Song,
         Kino},
        {"Utf16InV23",
         Id3v2(3, {Utf16("TIT2", Song), Utf16("TPE1", Kino)}),
         "",
         "Другое",
         TTagOutcome::Unchanged,
         {{"TIT2", Song}, {"TPE1", Kino}},
         Song,
         Kino},
        {"ArtistAndTitleInPlaylist",
         "",
         "",
         "Исполнитель - Название",
         TTagOutcome::Written,
         {{"TIT2", "Название"}, {"TPE1", "Исполнитель"}},
         "Название",
         "Исполнитель"},
        {"ArtistOfTheFileKept",
         Id3v2(3, {Utf16("TPE1", Kino)}),
         "",
         "Исполнитель - Название",
         TTagOutcome::Written,
         {{"TIT2", "Исполнитель - Название"}, {"TPE1", Kino}},
         "Исполнитель - Название",
         Kino},
    };
}

// TagTrack on a file of Bytes in a folder of its own; gives the file after.
std::string Tagged(const std::string &Path, const std::string &Bytes, const std::string &Title,
                   TTagResult &Result, int &Error)
{
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a string.
    EXPECT_TRUE(WriteFile(PathOf(Path), Bytes));
    THandle Folder;
    THandle File;
    // Path must hold a "/": the part before it is opened as the folder, the part after it as a
    // name inside that folder.
    const std::size_t Slash = Path.rfind('/');
    EXPECT_EQ(OpenFolder(Path.substr(0, Slash), Folder), 0);
    EXPECT_EQ(OpenOwnFile(Folder, Path.substr(Slash + 1), false, File), 0);
    // TagTrack gets only the open handle and the playlist title, no path.
    Error = TagTrack(File, {Title}, Result);
    File.Close();
    return ReadFile(PathOf(Path));
}

struct TTagLibRead
{
    int Version = 0;
    std::string Title;
    std::string Artist;
};

TTagLibRead ReadByTagLib(const std::string &Bytes)
{
    // TagLib reads from memory, so it checks exactly the bytes the caller compared and cannot
    // touch the file on disk.
    TagLib::ByteVectorStream Stream(
        TagLib::ByteVector(Bytes.data(), static_cast<unsigned int>(Bytes.size())));
    TagLib::MPEG::File Track(&Stream, TagLib::ID3v2::FrameFactory::instance(), false);
    // Only the ID3v2 tag is asked for, so a title left in an ID3v1 tag cannot pass for a written
    // one.
    TagLib::ID3v2::Tag *Tag = Track.ID3v2Tag();
    if (Tag == nullptr)
        return {};
    // to8Bit(true) gives UTF-8, as the expected texts are; without the argument it would give
    // Latin-1 and lose Cyrillic.
    return {static_cast<int>(Tag->header()->majorVersion()), Tag->title().to8Bit(true),
            Tag->artist().to8Bit(true)};
}

class TrackTagsTable : public TDownloadFolderTest, public testing::WithParamInterface<TTagCase>
{
};

TEST_P(TrackTagsTable, TheTagIsRepairedOrFilledAndTheAudioKeepsItsBytes)
{
    const TTagCase &Case = GetParam();
    const std::string Before = Case.Tag + Audio() + Case.Ending;
    TTagResult Result;
    // Starts at -1, so that the 0 checked below can only come from TagTrack.
    int Error = -1;
    const std::string After = Tagged(Path("track.mp3"), Before, Case.PlaylistTitle, Result, Error);
    ASSERT_EQ(Error, 0);
    EXPECT_EQ(Result.Outcome, Case.Outcome);
    // Both sizes are made signed first, since a rewritten tag may be smaller and an unsigned
    // difference would wrap.
    EXPECT_EQ(static_cast<std::int64_t>(After.size()) - static_cast<std::int64_t>(Before.size()),
              Result.Growth);
    if (Case.Outcome != TTagOutcome::Written)
    {
        EXPECT_TRUE(After == Before) << "a file that needs nothing keeps the server's bytes";
    }
    else
    {
        const TReadTag Tag = ReadId3v23(After);
        ASSERT_TRUE(Tag.Found);
        EXPECT_EQ(Tag.Version, 3);
        // ID3v2.3 has no UTF-8 encoding, so a written tag must not use it.
        EXPECT_FALSE(Tag.Utf8Text);
        EXPECT_EQ(Tag.Text, Case.Frames);
        // Tag.Size is the offset of the first byte after the tag. An ID3v1 tag at the end must
        // survive too.
        EXPECT_TRUE(After.substr(Tag.Size) == Audio() + Case.Ending)
            << "the bytes after the tag are not the audio (and the ID3v1 tag) as sent";
    }
    // The ID3v2.4 case leaves Frames empty and is checked by TagLib alone.
    if (!Case.Frames.empty() && Case.Outcome == TTagOutcome::Unchanged)
    {
        EXPECT_EQ(ReadId3v23(After).Text, Case.Frames);
    }
    const TTagLibRead Read = ReadByTagLib(After);
    EXPECT_EQ(Read.Title, Case.Title);
    EXPECT_EQ(Read.Artist, Case.Artist);
    if (Case.Outcome == TTagOutcome::Written)
    {
        EXPECT_EQ(Read.Version, 3);
    }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, TrackTagsTable, testing::ValuesIn(TagCases()),
                         [](const testing::TestParamInfo<TTagCase> &Info)
                         { return Info.param.Name; });

using TrackTags = TDownloadFolderTest;

TEST_F(TrackTags, AFileTheLibraryCannotReadAsMP3IsLeftAsItCame)
{
    // The last input has a well-formed tag with a title that would otherwise be repaired: without
    // audio after it the file is still left alone. That is an outcome, not an error, so Error
    // stays 0.
    for (const std::string &Bytes :
         {std::string("<html><body>Файл не найден</body></html>\n"),
          std::string("OggS") + BinaryBody(3000),
          Id3v2(3, {Latin1("TIT2", ToWin1251(Song))}) + "not audio at all"})
    {
        TTagResult Result;
        int Error = -1;
        EXPECT_TRUE(Tagged(Path("page.mp3"), Bytes, Song, Result, Error) == Bytes);
        EXPECT_EQ(Error, 0);
        EXPECT_EQ(Result.Outcome, TTagOutcome::NotMP3);
    }
}

TEST_F(TrackTags, ATitleFromThePlaylistIsOneLineOfText)
{
    TTagResult Result;
    int Error = -1;
    const std::string After =
        Tagged(Path("track.mp3"), Audio(), "  Песня\r\nвторая\x1B[31m  ", Result, Error);
    // Each control character becomes one blank, so "\r\n" leaves two and the escape one, and the
    // ends are trimmed.
    EXPECT_EQ(ReadId3v23(After).Text.at("TIT2"), "Песня  вторая [31m");
    // A title of blanks alone leaves nothing to write, so no empty tag is added.
    Tagged(Path("blank.mp3"), Audio(), " \t ", Result, Error);
    EXPECT_EQ(Result.Outcome, TTagOutcome::Unchanged);
}

// The bytes after the tag move a block at a time: from the end when the
// tag grows, from the start when it shrinks (the library cuts a padding it
// finds too large), so no block is written over before it has moved.
TEST_F(TrackTags, TheAudioOfAFileOfSeveralBlocksMovesWhole)
{
    const std::string Body = AudioFrames(6000); // past two blocks of a mebibyte
    const struct
    {
        const char *Name;
        std::string Tag;
        bool Grows;
    } Cases[] = {
        {"a new tag", "", true},
        {"a tag of much padding", Id3v2(3, {Latin1("TIT2", ToWin1251(Song))}, 200 * 1024), false},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TTagResult Result;
        int Error = -1;
        const std::string After = Tagged(Path("long.mp3"), Case.Tag + Body, Song, Result, Error);
        ASSERT_EQ(Error, 0);
        EXPECT_EQ(Result.Outcome, TTagOutcome::Written);
        // Without this check a Growth of 0 would pass the next one as a shrinking tag.
        EXPECT_NE(Result.Growth, 0);
        EXPECT_EQ(Result.Growth > 0, Case.Grows) << Result.Growth;
        const TReadTag Tag = ReadId3v23(After);
        EXPECT_EQ(Tag.Text.at("TIT2"), Song);
        EXPECT_TRUE(After.substr(Tag.Size) == Body) << "the audio did not move whole";
    }
}

// The same bytes are letters in both code pages: "Песня" is CF E5 F1 ED FF, which Latin-1 reads as
// "Ïåñíÿ". Words made of such letters count as Cyrillic, even beside English words; lone ones, or
// ones scattered among Latin letters, do not.
TEST(TrackTagRules, Windows1251IsToldFromLatin1ByItsWords)
{
    const struct
    {
        // Raw bytes as a Latin-1 frame holds them. Some literals are split after a hex escape
        // because it takes in every hex digit that follows: "\xDFe" would be a single escape.
        std::string Text;
        bool Cyrillic;
    } Cases[] = {
        {ToWin1251("Песня"), true},
        {ToWin1251("Кино - Группа крови"), true},
        {ToWin1251("DJ Смэш - Moscow Never Sleeps"), true},
        {ToWin1251("Ёлка и ёж"), true}, // 0xA8 and 0xB8
        {ToWin1251("Я"), false},        // one letter says nothing: ß in Latin-1
        {"Caf\xE9 cr\xE8me", false},
        {"M\xFC"
         "ller - F\xFCr Elise",
         false},
        {"Stra\xDF"
         "e",
         false},
        {"\xC0 la claire fontaine", false},
        {"H\xE9l\xE8ne \xC0 bient\xF4t", false},
        {"Live 1999", false},
        {"", false},
        {"\xAB"
         "Rock\xBB",
         false}, // quotes of either code page, no letters
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(IsWin1251Cyrillic(Case.Text), Case.Cyrillic) << FromWin1251(Case.Text);
}

// The dash needs a blank on each side and must be the only such dash, of either kind; with two, as
// in "A - B - C", nothing tells where the artist ends. Both halves are trimmed, and an empty half
// gives no split.
TEST(TrackTagRules, ThePlaylistTitleSplitsAtOneDash)
{
    using TPair = std::optional<std::pair<std::string, std::string>>;
    const struct
    {
        std::string Title;
        TPair Halves;
    } Cases[] = {
        {"Исполнитель - Название", TPair({"Исполнитель", "Название"})},
        {"Исполнитель — Название", TPair({"Исполнитель", "Название"})},
        {"  A  -  B ", TPair({"A", "B"})},
        {"A - B - C", std::nullopt},
        {"A - B — C", std::nullopt},
        {"A-B", std::nullopt},
        {"A – B", std::nullopt}, // an en dash is part of a name
        {" - B", std::nullopt},
        {"A - ", std::nullopt},
        {"Название", std::nullopt},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(ArtistAndTitle(Case.Title), Case.Halves) << Case.Title;
}

// The step runs in the targets, before the file has its name.
class TrackTagsDownload : public TDownloadFolderTest
{
protected:
    TDownloadOptions Tagging(bool On)
    {
        TDownloadOptions Options;
        // Without a request Tags stays unset, and the download reports NotAsked.
        if (On)
            Options.Tags = TTagRequest{"Исполнитель - Название"};
        return Options;
    }
};

TEST_F(TrackTagsDownload, ANewFileIsTaggedOnlyWhenAskedAndCountsItsTag)
{
    const std::string Body = Audio();
    // The handler holds Body by reference, so Body is declared before the server and outlives it.
    TScriptedServer Server(
        [&Body](TConnection &Connection)
        {
            Connection.ReadRequest();
            Connection.Send(HTTPReply(200, Body));
        });
    TDownloadResult Plain = DownloadToFile(Server.BaseURL() + "/a.mp3", Path("plain.mp3"),
                                           ShortWaits(), Tagging(false));
    ASSERT_TRUE(Plain.Succeeded());
    EXPECT_EQ(Plain.Tagging, TTagOutcome::NotAsked);
    EXPECT_TRUE(ReadFile(PathOf(Path("plain.mp3"))) == Body);

    // From here on this variable hides the helper function Tagged.
    TDownloadResult Tagged = DownloadToFile(Server.BaseURL() + "/a.mp3", Path("tagged.mp3"),
                                            ShortWaits(), Tagging(true));
    ASSERT_TRUE(Tagged.Succeeded()) << DownloadFailureText(Tagged) << Tagged.ErrorNumber;
    EXPECT_EQ(Tagged.Tagging, TTagOutcome::Written);
    const std::string File = ReadFile(PathOf(Path("tagged.mp3")));
    // BytesWritten counts the file as it ends up, tag included, not the bytes the server sent.
    EXPECT_EQ(Tagged.BytesWritten, static_cast<std::int64_t>(File.size()));
    const TReadTag Tag = ReadId3v23(File);
    EXPECT_EQ(Tag.Text.at("TPE1"), "Исполнитель");
    EXPECT_TRUE(File.substr(Tag.Size) == Body);
    // The listing also proves that no partial file is left behind.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"plain.mp3", "tagged.mp3"}));
}

TEST_F(TrackTagsDownload, APartialFileIsTaggedOnceWholeAndAPageIsSavedAsItCame)
{
    const std::string Body = Audio();
    // The bytes already on disk from an earlier attempt. Body must be longer than this, or there
    // is no rest to send.
    const std::size_t Held = 1000;
    TScriptedServer Server(
        [&Body, Held](TConnection &Connection)
        {
            const std::string Request = Connection.ReadRequest();
            if (Connection.Target() == "/page")
            {
                Connection.Send(HTTPReply(200, "<html>Нет файла</html>"));
                return;
            }
            // The range is inclusive and ends at the last byte: for a body of 5000 bytes it would
            // read "1000-4999/5000".
            const std::string Span = std::to_string(Held) + "-" + std::to_string(Body.size() - 1) +
                                     "/" + std::to_string(Body.size());
            Connection.Send(HTTPReply(206, Body.substr(Held), {"Content-Range: bytes " + Span}));
        });
    ASSERT_TRUE(WriteFile(PathOf(Path("track.mp3.part")), Body.substr(0, Held)));
    TDownloadResult Result =
        ResumeToFile(Server.BaseURL() + "/a.mp3", Path("track.mp3"), ShortWaits(), Tagging(true));
    ASSERT_TRUE(Result.Succeeded()) << DownloadFailureText(Result);
    EXPECT_EQ(Result.Tagging, TTagOutcome::Written);
    const std::string File = ReadFile(PathOf(Path("track.mp3")));
    const TReadTag Tag = ReadId3v23(File);
    EXPECT_EQ(Tag.Text.at("TIT2"), "Название");
    // The audio after the tag is whole and in order, the 1000 held bytes followed by the served
    // rest. A tag put in before the join would have shifted the offset at which the rest belongs.
    EXPECT_TRUE(File.substr(Tag.Size) == Body);
    EXPECT_EQ(Result.BytesWritten, static_cast<std::int64_t>(File.size()));

    TDownloadResult Page =
        DownloadToFile(Server.BaseURL() + "/page", Path("page.mp3"), ShortWaits(), Tagging(true));
    // A file that is not an MP3 does not fail the download; only the tagging outcome tells of it.
    ASSERT_TRUE(Page.Succeeded()) << DownloadFailureText(Page) << Page.ErrorNumber;
    EXPECT_EQ(Page.Tagging, TTagOutcome::NotMP3);
    EXPECT_EQ(ReadFile(PathOf(Path("page.mp3"))), "<html>Нет файла</html>");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"page.mp3", "track.mp3"}));
}
} // namespace
