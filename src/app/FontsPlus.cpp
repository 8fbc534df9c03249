// Free look-alikes for the fonts the windows are laid out in.

#include "app/FontsPlus.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <QWidget>

void InstallFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Trebuchet MS"),
                               {QStringLiteral("PT Sans"), QStringLiteral("DejaVu Sans")});
}

namespace
{
// The family as this desktop has it: itself, or its first installed
// substitute as the font database spells it (substitutes come lower-cased);
// itself when neither is there, for Qt's own matching.
QString InstalledFamily(const QString &Family, const QStringList &Families)
{
    if (Families.contains(Family, Qt::CaseInsensitive))
        return Family;
    for (const QString &Substitute : QFont::substitutes(Family))
    {
        for (const QString &Known : Families)
        {
            if (Known.compare(Substitute, Qt::CaseInsensitive) == 0)
                return Known;
        }
    }
    return Family;
}
} // namespace

void UseInstalledFamilies(QWidget &Window)
{
    const QStringList Families = QFontDatabase::families();
    QHash<QString, QString> Installed;
    QList<QWidget *> Controls = Window.findChildren<QWidget *>();
    Controls.prepend(&Window);
    for (QWidget *Control : Controls)
    {
        if (!Control->testAttribute(Qt::WA_SetFont))
            continue;
        QFont Font = Control->font();
        const QString Family = Font.family();
        auto Found = Installed.find(Family);
        if (Found == Installed.end())
            Found = Installed.insert(Family, InstalledFamily(Family, Families));
        if (*Found != Family)
        {
            Font.setFamilies({*Found});
            Control->setFont(Font);
        }
    }
}
