#include "FuzzSupport.h"
#include "download/FileNames.h"
#include "text/Win1251.h"

#include <QFile>

namespace
{
void Check(const QString &Title)
{
    const QString Name = ProposedFileName(Title, 1);
    FUZZ_CHECK(Name.endsWith(QStringLiteral(".mp3")));
    FUZZ_CHECK(QFile::encodeName(Name).size() <= MaxFileNameBytes);
    FUZZ_CHECK(!Name.startsWith(QLatin1Char('.')));
    for (QChar C : Name)
    {
        FUZZ_CHECK(C.unicode() >= 0x20 && (C.unicode() < 0x7F || C.unicode() > 0x9F));
        FUZZ_CHECK(QStringLiteral("/\\:*?\"<>|").indexOf(C) < 0);
    }
    // Never a folder of its own, nor one above.
    FUZZ_CHECK(Name != QStringLiteral(".") && Name != QStringLiteral(".."));
}
} // namespace

// A title as the playlist carries it (Windows-1251), and the same bytes as UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const std::string_view Input = Bytes(Data, Size);
    Check(FromWin1251(Input));
    Check(QString::fromUtf8(Input.data(), static_cast<qsizetype>(Input.size())));
    return 0;
}
