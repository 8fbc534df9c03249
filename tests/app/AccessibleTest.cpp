// What assistive technology gets from the windows, read in-process through
// Qt's accessibility interfaces: the links as pressable links that do what a
// click does, and the decorating pictures left out.

#include "ModalDriver.h"
#include "OrvellaConfig.h"
#include "WindowDriver.h"
#include "app/AboutUnit.h"
#include "app/ShellPlus.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace
{
QAccessibleInterface *Accessible(QObject *Object)
{
    return QAccessible::queryAccessibleInterface(Object);
}

bool Press(QObject *Object)
{
    QAccessibleActionInterface *Actions = Accessible(Object)->actionInterface();
    if (!Actions || !Actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    Actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

QStringList ChildNames(QWidget *Window)
{
    QStringList Names;
    QAccessibleInterface *Interface = Accessible(Window);
    for (int Index = 0; Index < Interface->childCount(); ++Index)
    {
        QAccessibleInterface *Child = Interface->child(Index);
        EXPECT_EQ(Interface->indexOfChild(Child), Index);
        Names << Child->object()->objectName();
    }
    return Names;
}

class AccessibleTest : public TWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Open(RouteTable(
            {{"/d", HTTPReply(200, "x click;dnevnik_5\" y\r\n")},
             {"/playlist.php?journalid=5",
              HTTPReply(
                  200,
                  "<track artist=\"[uploader]\" title=\"T\" file=\"http://h/1.mp3\"/>\r\n")}})));
        ASSERT_NO_FATAL_FAILURE(Search(Server->BaseURL() + "/d"));
    }
};

TEST_F(AccessibleTest, TheUploaderIsALinkThatPressingOpens)
{
    QLabel *Uploader = Get<QLabel>("LUserName");
    ASSERT_EQ(Accessible(Uploader)->role(), QAccessible::Link);
    EXPECT_EQ(Accessible(Uploader)->text(QAccessible::Name), QStringLiteral("uploader"));
    ASSERT_TRUE(Press(Uploader));
    ASSERT_EQ(Shell.Opened.size(), 1);
    EXPECT_EQ(Shell.Opened[0].toStdString(), Server->BaseURL() + "/showjournal.php?nick=uploader");

    // A label that is no link stays a label with nothing to press.
    QLabel *Title = Get<QLabel>("LFileName");
    EXPECT_EQ(Accessible(Title)->role(), QAccessible::StaticText);
    EXPECT_FALSE(Press(Title));
    EXPECT_EQ(Shell.Opened.size(), 1);
}

TEST_F(AccessibleTest, TheAboutLinksPressLikeClicksAndTheModalWindowGuardsTheMainOne)
{
    TAboutForm *About = Form->About();
    bool Pressed = false;
    WhenModal<TAboutForm>(
        [&](TAboutForm *)
        {
            for (const char *Name : {"Label1", "Label6"})
            {
                QLabel *Link = About->findChild<QLabel *>(Name);
                EXPECT_EQ(Accessible(Link)->role(), QAccessible::Link) << Name;
                EXPECT_EQ(Accessible(Link)->text(QAccessible::Name), Link->text());
                Pressed = Press(Link);
            }
            // While the About window is shown, the main window takes nothing.
            Press(Get<QLabel>("LUserName"));
            EXPECT_TRUE(About->isVisible());
            About->close();
        });
    Click("ButtonAbout");
    EXPECT_TRUE(Pressed);
    ASSERT_EQ(Shell.Opened.size(), 2);
    EXPECT_EQ(Shell.Opened[0], *AddressForShell(Orvella::ContactPage));
    EXPECT_EQ(Shell.Opened[1], QByteArray("mailto:") + Orvella::ContactEmail);
}

TEST_F(AccessibleTest, DecoratingPicturesAreLeftOut)
{
    const QStringList Main = ChildNames(Form.get());
    for (const char *Decoration : {"InterImageFonPlast", "InterImageFace", "IUser"})
        EXPECT_FALSE(Main.contains(QLatin1String(Decoration))) << Decoration;
    // The logo has words of its own to say.
    EXPECT_TRUE(Main.contains(QStringLiteral("InterImageLogo")));
    EXPECT_TRUE(Main.contains(QStringLiteral("LUserName")));
    EXPECT_TRUE(Main.contains(QStringLiteral("ButtonSearch")));
    EXPECT_EQ(Accessible(Form.get())->role(), QAccessible::Window);

    const QStringList About = ChildNames(Form->About());
    EXPECT_FALSE(About.contains(QStringLiteral("IUser")));
    EXPECT_TRUE(About.contains(QStringLiteral("Label1")));
    EXPECT_EQ(Accessible(Form->About())->role(), QAccessible::Dialog);
}
} // namespace
