// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <Qt>

class QPainter;
class QWidget;

// The selection boxes of the grids, drawn from the theme's colours: the style's own box
// vanishes on the dark rows of the dark themes, leaving an unticked row with nothing to click.
namespace CheckBoxPainter {

constexpr int size = 16;

// A box of `size` centred vertically in `cell`, `inset` pixels from its leading edge.
QRect boxIn(const QRect &cell, int inset);
// A box of `size` in the middle of `cell`.
QRect centredIn(const QRect &cell);
// Ticked: an accent box with a tick; partly: an accent box with a dash; otherwise an empty box.
void draw(QPainter *painter, const QRect &box, Qt::CheckState state, const QWidget *widget);

}
