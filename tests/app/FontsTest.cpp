// The window's fonts: a missing family is asked for as the look-alike Qt
// would have drawn it in.

#include "FakeDialogs.h"
#include "FakeShell.h"
#include "app/FontsPlus.h"
#include "app/MainUnit.h"
#include "support/QtPrinters.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

TEST(FontsTest, AMissingFamilyBecomesItsInstalledStandInAndNothingElseChanges)
{
    QFont::insertSubstitutions(
        QStringLiteral("Orvella Missing"),
        {QStringLiteral("Orvella Also Missing"), QStringLiteral("DejaVu Sans")});
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
    QWidget Window;
    QFont Missing(QStringLiteral("Orvella Missing"), 10);
    Missing.setBold(true);
    Window.setFont(Missing);
    auto *Inherits = new QLabel(&Window);
    auto *Own = new QLabel(&Window);
    Own->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 7));
    auto *Unknown = new QLabel(&Window);
    Unknown->setFont(QFont(QStringLiteral("Orvella Nowhere"), 9));
    const QString UnknownDrawnIn = QFontInfo(Unknown->font()).family();

    UseInstalledFamilies(Window);
    EXPECT_EQ(Window.font().family(), "DejaVu Sans");
    EXPECT_EQ(Window.font().pointSize(), 10);
    EXPECT_TRUE(Window.font().bold());
    EXPECT_FALSE(Inherits->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(Inherits->font().family(), "DejaVu Sans");
    EXPECT_EQ(Own->font().family(), "DejaVu Sans Mono");
    EXPECT_EQ(Own->font().pointSize(), 7);
    // No stand-in named: left to Qt's own matching, drawn as before.
    EXPECT_EQ(Unknown->font().family(), "Orvella Nowhere");
    EXPECT_EQ(QFontInfo(Unknown->font()).family(), UnknownDrawnIn);
}

TEST(FontsTest, TheMainWindowsTextIsDrawnInTheFamiliesOfItsLayout)
{
    TFakeDialogs Dialogs;
    TFakeShell Shell;
    TMainForm Form(Dialogs, Shell, "http://diary.example.org");
    for (const char *Name :
         {"LFileName", "LUserName", "InterLabelInfo", "ButtonAbout", "EditLink", "ButtonSave"})
    {
        const QWidget *Control = Form.findChild<QWidget *>(QString::fromLatin1(Name));
        ASSERT_NE(Control, nullptr) << Name;
        const bool Trebuchet = std::string(Name) != "EditLink" && std::string(Name) != "ButtonSave";
        const QFont Laid(QString::fromLatin1(Trebuchet ? "Trebuchet MS" : "Tahoma"));
        EXPECT_EQ(QFontInfo(Control->font()).family(), QFontInfo(Laid).family()) << Name;
    }
}
