#pragma once

// PlaceInside and MoveInsideScreen: windows kept within the screen they open on.

#include <QPoint>
#include <QRect>

class QWidget;

// Where a window of Frame's size goes so that it lies within Area, moved as
// little as may be from Frame's place; one larger than Area keeps its
// top-left corner inside.
QPoint PlaceInside(const QRect &Frame, const QRect &Area);

// Moves the top-level Window to Position, or as near to it as its screen's
// available area lets the whole window lie (a scaled screen can be smaller
// than the designed points).
void MoveInsideScreen(QWidget &Window, QPoint Position);
