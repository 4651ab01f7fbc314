// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <array>
#include <optional>

// How the designer canvas reads a block's shared look: colour texts, numbers stored either way,
// and the four border sides with the shapes that draw them.
namespace BlockStyle {

// "#RRGGBB" (opaque) or "#AARRGGBB"; every "#" is dropped first. Any other text (three
// digits included: they are read as a number whose alpha is 0) is transparent.
QRgb parseColor(const QString &text);

// A property read as a number: integers and reals, and texts holding a number (button sizes
// written by hand); anything else is `fallback`.
double number(const MailBlock &block, const char *key, double fallback);
QString text(const MailBlock &block, const char *key, const QString &fallback = {});
bool flag(const MailBlock &block, const char *key, bool fallback);
// A colour property: its text through parseColor; absent or empty text is `fallback`.
QRgb color(const MailBlock &block, const char *key, QRgb fallback = 0);

struct BorderSide
{
    double width = 0;
    QRgb color = 0;
    QString style = QStringLiteral("solid");

    bool visible() const { return width > 0 && qAlpha(color) > 0; }
    bool operator==(const BorderSide &) const = default;
};

// The four sides (top, right, bottom, left) and the corner radius of a block.
struct Borders
{
    std::array<BorderSide, 4> sides;
    double radius = 0;

    static Borders of(const MailBlock &block);
    bool anyVisible() const;
    bool operator==(const Borders &) const = default;
};

// What paints the borders of a box of a given size: either one rounded outline, or each side
// as straight strokes (lines and dashes) or dots along the middle of its band.
struct BorderPlan
{
    struct RoundedStroke
    {
        QRectF rect;
        double radius = 0;
        double width = 0;
        QRgb color = 0;
    };
    struct Stroke
    {
        QLineF line;
        double width = 0;
        QRgb color = 0;
    };
    struct Dot
    {
        QPointF centre;
        double diameter = 0;
        QRgb color = 0;
    };

    std::optional<RoundedStroke> rounded;
    QList<Stroke> strokes;
    QList<Dot> dots;

    bool isEmpty() const { return !rounded && strokes.isEmpty() && dots.isEmpty(); }
    static BorderPlan of(const Borders &borders, const QSizeF &size);
};

}

// What the canvas draws for a property a block lacks: data of the message, as the e-mail has it.
namespace BlockDefaults {
inline constexpr QRgb buttonBackground = 0xFF3B82F6;
inline constexpr QRgb buttonText = 0xFFFFFFFF;
inline constexpr QRgb text = 0xFF333333; // the colour the e-mail gives a text block without its own
}
