// The windows on the screen they open on: their place within its available
// area, and pictures drawn at the screen's pixel ratio. The suite runs once
// at scale 1 and once more with QT_SCALE_FACTOR=2.

#include "WindowDriver.h"
#include "app/AboutUnit.h"
#include "app/Icons.h"
#include "app/MainUnit.h"
#include "app/ScreenPlus.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace
{
TEST(ScreenPlacement, PlaceInsideMovesOnlyAsFarAsNeeded)
{
    const QRect Area(0, 30, 640, 482); // a panel above, 640 x 512 in all
    const struct
    {
        QRect Frame;
        QPoint Expected;
    } Cases[] = {
        {{384, 256, 100, 100}, {384, 256}}, // fits: stays
        {{384, 256, 465, 280}, {175, 232}}, // off the right and the bottom
        {{-20, 0, 100, 100}, {0, 30}},      // off the left and under the panel
        {{10, 40, 700, 600}, {0, 30}},      // larger than the area: its corner
        {{600, 100, 40, 40}, {600, 100}},   // touching the right edge exactly
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(PlaceInside(Case.Frame, Area), Case.Expected) << Case.Frame.x();
}

QString Scaled(const QString &Path)
{
    if (qApp->devicePixelRatio() <= 1)
        return Path;
    const qsizetype Dot = Path.lastIndexOf(QLatin1Char('.'));
    return Path.left(Dot) + QStringLiteral("@2x") + Path.mid(Dot);
}

QImage Pixels(const QImage &Image)
{
    return Image.convertToFormat(QImage::Format_RGB32);
}

class ScreenTest : public testing::Test
{
protected:
    TFakeDialogs Dialogs;
    TFakeShell Shell;
    TMainForm Form{Dialogs, Shell, "http://127.0.0.1:9"};
};

// The offscreen screen is 800 x 600 points at scale 1 and 400 x 300 at scale
// 2: the main window's designed place (384, 256) lies partly off both.
TEST_F(ScreenTest, BothWindowsOpenInsideTheAvailableArea)
{
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    for (QWidget *Window : {static_cast<QWidget *>(&Form), static_cast<QWidget *>(Form.About())})
    {
        const QRect Frame = Window->frameGeometry();
        EXPECT_EQ(Frame.size(), Window->size());
        EXPECT_EQ(Frame.topLeft(), PlaceInside(QRect(QPoint(Window == &Form ? 384 : 432,
                                                            Window == &Form ? 256 : 365),
                                                     Frame.size()),
                                               Area));
        if (Frame.width() <= Area.width() && Frame.height() <= Area.height())
        {
            EXPECT_TRUE(Area.contains(Frame)) << Window->objectName().toStdString();
        }
    }
}

TEST_F(ScreenTest, PicturesAreDrawnAtTheScreensPixelRatio)
{
    const qreal Ratio = qApp->devicePixelRatio();
    const struct
    {
        const char *Label;
        const char *Picture;
    } Pictures[] = {
        // The JPEGs the pictures come from, read here with Qt's JPEG reader.
        {"InterImageFonPlast", ORVELLA_RESOURCES "/plast.jpg"},
        {"InterImageFace", ORVELLA_RESOURCES "/face.jpg"},
        {"InterImageLogo", ORVELLA_RESOURCES "/logo.jpg"},
        {"IUser", ":/user.png"},
    };
    for (const auto &Picture : Pictures)
    {
        QLabel *Label = Control<QLabel>(Form, Picture.Label);
        ASSERT_NE(Label, nullptr);
        EXPECT_EQ(Label->pixmap().devicePixelRatio(), Ratio) << Picture.Label;
        EXPECT_EQ(Pixels(Label->pixmap().toImage()),
                  Pixels(QImage(Scaled(QString::fromUtf8(Picture.Picture)))))
            << Picture.Label;
    }
    QLabel *AboutUser = Control<QLabel>(*Form.About(), "IUser");
    ASSERT_NE(AboutUser, nullptr);
    EXPECT_EQ(AboutUser->pixmap().devicePixelRatio(), Ratio);

    // What the window puts on the screen: the logo pixel for pixel.
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    const QImage Shown = Pixels(Form.grab().toImage());
    const QImage Logo = Pixels(QImage(Scaled(QStringLiteral(ORVELLA_RESOURCES "/logo.jpg"))));
    EXPECT_EQ(Shown.copy(QRect(QPoint(110, 2) * Ratio, Logo.size())), Logo);
}

TEST_F(ScreenTest, GlyphsAndTrayFramesComeAtTheScreensPixelRatio)
{
    const qreal Ratio = qApp->devicePixelRatio();
    const struct
    {
        const char *Button;
        int Glyph;
    } Buttons[] = {{"ButtonPre", 1},  {"ButtonNext", 2}, {"ButtonSave", 3},
                   {"ButtonOpen", 4}, {"ButtonCopy", 5}, {"ButtonAbout", 7}};
    for (const auto &Button : Buttons)
    {
        QToolButton *Glyphed = Control<QToolButton>(Form, Button.Button);
        ASSERT_NE(Glyphed, nullptr);
        const QPixmap Shown = Glyphed->icon().pixmap(QSize(16, 16), Ratio);
        EXPECT_EQ(Pixels(Shown.toImage()),
                  Pixels(QImage(Scaled(QStringLiteral(":/glyphs/%1.png").arg(Button.Glyph)))))
            << Button.Button;
    }
    QToolButton *Search = Control<QToolButton>(Form, "ButtonSearch");
    ASSERT_NE(Search, nullptr);
    EXPECT_EQ(Pixels(Search->icon().pixmap(QSize(16, 16), Ratio).toImage()),
              Pixels(QImage(Scaled(QStringLiteral(":/search.png")))));
    EXPECT_EQ(Pixels(Form.windowIcon().pixmap(QSize(16, 16), Ratio).toImage()),
              Pixels(QImage(Scaled(QStringLiteral(":/note.png")))));

    const TImageList Tray(QStringLiteral("tray"), 8);
    for (int Frame = 0; Frame < Tray.Count(); ++Frame)
    {
        EXPECT_EQ(Tray.Image(Frame).devicePixelRatio(), Ratio) << Frame;
        EXPECT_EQ(Tray.Image(Frame).deviceIndependentSize(), QSizeF(16, 16)) << Frame;
    }
}
} // namespace
