#include "app/ScreenPlus.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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
    QScreen *Screen = QGuiApplication::screenAt(Position);
    if (!Screen)
        Screen = Window.screen();
    if (!Screen)
        return;
    // Before its first showing a window's frame is not known and counts as none.
    const QRect Frame = Window.frameGeometry();
    const QPoint Place = PlaceInside(Frame, Screen->availableGeometry());
    if (Place != Frame.topLeft())
        Window.move(Place);
}
