// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <optional>

class QWidget;

// The application's colour picker: 20 base colours and, for the chosen base, 100 shades from
// almost white to almost black. A shade closes it with that opaque colour, "Azzera colore"
// with the transparent colour (read as "no colour"), "Chiudi", the close button or Escape
// with nothing.
namespace ColorPickerDialog {

// Opens the picker over `context`'s window, starting from `initialColor`.
QCoro::Task<std::optional<QColor>> pick(QWidget *context, std::optional<QColor> initialColor);

const QList<QColor> &baseColors();
// The 100 shades of a base, lightest first, at the base's hue and saturation.
QList<QColor> _generateShades(const QColor &base);
// The base whose shades the picker opens on for a chosen colour.
QColor _matchInitialBaseColor(const QColor &selected);
// Relative luminance (WCAG 2.0).
double luminance(const QColor &color);

}
