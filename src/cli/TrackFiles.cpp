// Track choice and file names for the terminal program.

#include "cli/TrackFiles.h"

#include "download/FileNames.h"

#include <QFile>
#include <QStringList>

#include <set>

namespace
{
// A field's text or a template's component as a name part: the window's
// cleaning, so no field can add a folder or hide the file.
QString CleanComponent(const QString &Text, int Number)
{
    return Text.isEmpty() ? QString() : FileNameStem(Text, Number);
}

// Where " (2)" goes: before the last dot, unless the name starts with it.
qsizetype StemEnd(const QString &Name)
{
    const qsizetype Dot = Name.lastIndexOf(u'.');
    return Dot > 0 ? Dot : Name.size();
}

// A component longer than the file system takes loses the end of its stem.
QString FitComponent(const QString &Name)
{
    return FittedFileName(Name.left(StemEnd(Name)), Name.mid(StemEnd(Name)));
}

QString Field(const QString &Name, const TTrackFields &Fields)
{
    if (Name == u"n")
    {
        const int Width = static_cast<int>(QString::number(Fields.Count).size());
        return QStringLiteral("%1").arg(Fields.Number, Width, 10, QChar(u'0'));
    }
    if (Name == u"title")
        return FileNameStem(Fields.Title, Fields.Number);
    if (Name == u"uploader")
        return Fields.Uploader;
    if (Name == u"journal")
        return Fields.Journal;
    return {};
}

bool KnownField(const QString &Name)
{
    return Name == u"n" || Name == u"title" || Name == u"uploader" || Name == u"journal";
}
} // namespace

std::optional<QString> TemplateProblem(const QString &Template)
{
    if (Template.isEmpty())
        return QStringLiteral("пустой шаблон имени");
    if (Template.startsWith(u'/'))
        return QStringLiteral("шаблон должен задавать путь внутри папки -P, без «/» в начале");
    if (Template.endsWith(u'/'))
        return QStringLiteral("шаблон не может кончаться на «/»");
    for (const QString &Part : Template.split(u'/'))
    {
        if (Part == u"." || Part == u"..")
            return QStringLiteral("«%1» в шаблоне выводит за папку -P").arg(Part);
    }
    for (qsizetype I = 0; I < Template.size(); ++I)
    {
        if (Template.at(I) == u'}')
            return QStringLiteral("«}» без «{»");
        if (Template.at(I) != u'{')
            continue;
        const qsizetype Close = Template.indexOf(u'}', I);
        if (Close < 0)
            return QStringLiteral("«{» без «}»");
        const QString Name = Template.mid(I + 1, Close - I - 1);
        if (!KnownField(Name))
        {
            return QStringLiteral("неизвестное поле {%1}; есть {n}, {title}, {uploader}, "
                                  "{journal}")
                .arg(Name);
        }
        I = Close;
    }
    return std::nullopt;
}

std::optional<QString> ExpandTemplate(const QString &Template, const TTrackFields &Fields)
{
    QStringList Components;
    for (const QString &Part : Template.split(u'/', Qt::SkipEmptyParts))
    {
        QString Expanded;
        for (qsizetype I = 0; I < Part.size(); ++I)
        {
            const qsizetype Close = Part.at(I) == u'{' ? Part.indexOf(u'}', I) : -1;
            if (Close < 0)
            {
                Expanded += Part.at(I);
                continue;
            }
            Expanded +=
                CleanComponent(Field(Part.mid(I + 1, Close - I - 1), Fields), Fields.Number);
            I = Close;
        }
        // A field that is empty leaves no empty folder name behind.
        Expanded = Expanded.isEmpty() ? QStringLiteral("_")
                                      : FitComponent(CleanComponent(Expanded, Fields.Number));
        if (Expanded == u"." || Expanded == u"..")
            return std::nullopt;
        Components.push_back(Expanded);
    }
    if (Components.isEmpty())
        return std::nullopt;
    return Components.join(u'/');
}

QString TNameBook::Claim(const QString &Path)
{
    if (!FTaken.contains(Path))
    {
        FTaken.insert(Path);
        return Path;
    }
    const qsizetype Slash = Path.lastIndexOf(u'/');
    const QString Folder = Path.left(Slash + 1);
    const QString Name = Path.mid(Slash + 1);
    const QString Stem = Name.left(StemEnd(Name));
    const QString Tail = Name.mid(StemEnd(Name));
    int &Next = FNext[Path];
    if (Next < 2)
        Next = 2;
    for (;; ++Next)
    {
        // The number stays whole; the name gives way to it.
        const QString Candidate =
            Folder + FittedFileName(Stem, QStringLiteral(" (%1)%2").arg(Next).arg(Tail));
        if (!FTaken.contains(Candidate))
        {
            ++Next;
            FTaken.insert(Candidate);
            return Candidate;
        }
    }
}

std::vector<QString> TrackFileNames(const std::vector<QString> &Titles,
                                    const std::atomic<bool> *CancelFlag)
{
    std::vector<QString> Names;
    Names.reserve(Titles.size());
    TNameBook Book;
    for (const QString &Title : Titles)
    {
        if (CancelFlag != nullptr && Names.size() % 256 == 0 && CancelFlag->load())
            break;
        Names.push_back(Book.Claim(ProposedFileName(Title, static_cast<int>(Names.size()) + 1)));
    }
    return Names;
}

std::optional<std::vector<int>> ChosenTracks(const std::vector<int> &Asked, bool All, int Count)
{
    std::vector<int> Chosen;
    if (All || Asked.empty())
    {
        for (int N = 1; N <= Count; ++N)
            Chosen.push_back(N);
        return Chosen;
    }
    std::set<int> Seen;
    for (int N : Asked)
    {
        if (N < 1 || N > Count)
            return std::nullopt;
        if (Seen.insert(N).second)
            Chosen.push_back(N);
    }
    return Chosen;
}

std::string TrackPath(const std::string &Folder, const QString &RelativePath)
{
    const std::string Name = QFile::encodeName(RelativePath).toStdString();
    if (Folder.empty())
        return Name;
    if (Folder.back() == '/')
        return Folder + Name;
    return Folder + "/" + Name;
}
