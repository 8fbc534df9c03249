// Keeping a window inside its screen's available area, frame and all.

#include "app/ScreenPlus.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace
{
void PlaceOnScreen(QWidget &Window)
{
    const QRect Frame = Window.frameGeometry();
    QScreen *Screen = QGuiApplication::screenAt(Frame.topLeft());
    if (!Screen)
        Screen = Window.screen();
    if (!Screen)
        return;
    const QPoint Place = PlaceInside(Frame, Screen->availableGeometry());
    if (Place != Frame.topLeft())
        Window.move(Place);
}

// The frame that the window manager puts around a window is known only once
// the window is shown: then the window is placed once more, frame and all.
class TFramePlacer : public QObject
{
public:
    explicit TFramePlacer(QWidget &Window) : QObject(&Window), FWindow(Window) {}

    bool eventFilter(QObject *, QEvent *Event) override
    {
        if ((Event->type() == QEvent::Move || Event->type() == QEvent::Show) &&
            FWindow.isVisible() && FWindow.frameGeometry() != FWindow.geometry())
        {
            FWindow.removeEventFilter(this);
            deleteLater();
            PlaceOnScreen(FWindow);
        }
        return false;
    }

private:
    QWidget &FWindow;
};
} // namespace

QPoint PlaceInside(const QRect &Frame, const QRect &Area)
{
    auto Clamp = [](int Start, int Length, int AreaStart, int AreaLength)
    { return std::max(AreaStart, std::min(Start, AreaStart + AreaLength - Length)); };
    return {Clamp(Frame.x(), Frame.width(), Area.x(), Area.width()),
            Clamp(Frame.y(), Frame.height(), Area.y(), Area.height())};
}

void MoveInsideScreen(QWidget &Window, QPoint Position)
{
    Window.move(Position);
    // Before its first showing a window's frame is not known and counts as none.
    PlaceOnScreen(Window);
    if (!Window.isVisible())
        Window.installEventFilter(new TFramePlacer(Window));
}
