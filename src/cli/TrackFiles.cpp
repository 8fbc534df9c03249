// Track choice and file names for the terminal program.

#include "cli/TrackFiles.h"

#include "download/FileNames.h"

#include <QFile>

#include <set>

std::vector<QString> TrackFileNames(const std::vector<QString> &Titles)
{
    static const QString Extension = QStringLiteral(".mp3");
    std::vector<QString> Names;
    Names.reserve(Titles.size());
    std::set<QString> Taken;
    for (std::size_t I = 0; I < Titles.size(); ++I)
    {
        const int Number = static_cast<int>(I) + 1;
        QString Name = ProposedFileName(Titles[I], Number);
        if (Taken.count(Name) != 0)
        {
            const QString Stem = FileNameStem(Titles[I], Number);
            for (int N = 2;; ++N)
            {
                // The number stays whole; the title gives way to it.
                Name = FittedFileName(Stem, QStringLiteral(" (%1)%2").arg(N).arg(Extension));
                if (Taken.count(Name) == 0)
                    break;
            }
        }
        Taken.insert(Name);
        Names.push_back(Name);
    }
    return Names;
}

std::optional<std::vector<int>> ChosenTracks(const std::vector<int> &Asked, bool All, int Count)
{
    std::vector<int> Chosen;
    if (All)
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

std::string TrackPath(const std::string &Folder, const QString &FileName)
{
    const std::string Name = QFile::encodeName(FileName).toStdString();
    if (Folder.empty())
        return Name;
    if (Folder.back() == '/')
        return Folder + Name;
    return Folder + "/" + Name;
}
