#pragma once
// Where a top-level window goes on the screen. The layout gives the main window a fixed position,
// which a window manager honours as the user's choice even where the window then runs off a
// small screen; these keep that position where the window fits and otherwise move the window
// just as far as it takes to lie inside the screen's available area. The window keeps its size.

#include <QPoint>
#include <QRect>
#include <QWidget>

// The top-left corner for a window whose frame would cover wanted: wanted's own corner where it
// lies inside available, else the nearest corner that keeps the frame inside; a frame larger
// than available keeps available's top or left edge, so that the title bar stays reachable.
QPoint FittedWindowPosition(const QRect& wanted, const QRect& available);

// Moves the top-level window to wanted (the top-left corner of its frame, as QWidget::move
// takes it), fitted into the available area of the screen under wanted (the window's own
// screen where none is). A window that has no frame yet (before it is first shown) is fitted
// again once the window manager has given it one.
void PlaceWindow(QWidget* window, const QPoint& wanted);
