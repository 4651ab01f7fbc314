// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/designer/block_style.h"

#include <QSizeF>
#include <algorithm>
#include <cmath>

namespace BlockStyle {

// Reads the loosely typed properties of a mail block and turns its borders into shapes to paint.
// The property readers fall back when a value is missing or has the wrong type; Borders::of uses
// them to fill four sides and a radius, and BorderPlan::of turns those plus a box size into one
// rounded outline or separate strokes and dots. Nothing is kept between calls, so a plan holds
// only for the borders and size it was made from.
QRgb parseColor(const QString &text)
{
    QString digits = text;
    digits.remove(u'#');
    if (digits.isEmpty())
        return 0;
    // Six digits carry no alpha, so full opacity goes in front: "#3B82F6" is read as FF3B82F6.
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    quint32 value = 0;
    for (const QChar c : std::as_const(digits)) {
        const char16_t u = c.unicode();
        quint32 digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return 0;
        value = (value << 4) | digit; // only the low 32 bits count
    }
    return value;
}

double number(const MailBlock &block, const char *key, double fallback)
{
    const OrderedJson *value = block.property(key);
    if (!value)
        return fallback;
    if (value->is_number()) {
        const double n = value->get<double>();
        return std::isfinite(n) ? n : fallback;
    }
    if (value->is_string()) {
        bool ok = false;
        const double n = QString::fromStdString(value->get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(n) ? n : fallback;
    }
    return fallback;
}

QString text(const MailBlock &block, const char *key, const QString &fallback)
{
    const OrderedJson *value = block.property(key);
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : fallback;
}

bool flag(const MailBlock &block, const char *key, bool fallback)
{
    const OrderedJson *value = block.property(key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

// The fallback covers only absent, empty or non-text values; a non-empty text that parseColor
// cannot read gives 0, not the fallback.
QRgb color(const MailBlock &block, const char *key, QRgb fallback)
{
    const QString value = text(block, key);
    return value.isEmpty() ? fallback : parseColor(value);
}

Borders Borders::of(const MailBlock &block)
{
    // This order must match the unpacking of sides in BorderPlan::of; the names also build the
    // keys, such as "borderTopWidth".
    static constexpr std::array<const char *, 4> names{"Top", "Right", "Bottom", "Left"};
    Borders borders;
    for (size_t i = 0; i < names.size(); ++i) {
        const QByteArray prefix = QByteArray("border") + names[i];
        BorderSide &side = borders.sides[i];
        side.width = number(block, (prefix + "Width").constData(), 0);
        side.color = color(block, (prefix + "Color").constData(), 0);
        side.style = text(block, (prefix + "Style").constData(), QStringLiteral("solid"));
    }
    // A button's radius is forced to 0, so its borders take the straight-sides path in
    // BorderPlan::of.
    borders.radius = block.type() == BlockType::button ? 0 : number(block, "borderRadius", 0);
    return borders;
}

bool Borders::anyVisible() const
{
    return std::any_of(sides.begin(), sides.end(), [](const BorderSide &side) { return side.visible(); });
}

namespace {

// Dashes of `dash` length and `gap` spacing from the line's start; the last one is cut at its end.
void addDashes(QList<BorderPlan::Stroke> &out, const QLineF &line, double dash, double gap, const BorderSide &side)
{
    // Needs a positive length and a positive dash plus gap, or the loop would not advance; addSide
    // checks both through visible() and the length. With length 16, dash 6 and gap 6 the dashes
    // run 0 to 6 and 12 to 16.
    const double length = line.length();
    for (double at = 0; at < length; at += dash + gap) {
        const double end = std::min(at + dash, length);
        out.append({QLineF(line.pointAt(at / length), line.pointAt(end / length)), side.width, side.color});
    }
}

void addSide(BorderPlan &plan, const QLineF &line, const BorderSide &side)
{
    if (!side.visible() || line.length() <= 0)
        return;
    const double w = side.width;
    if (side.style == QLatin1String("solid")) {
        plan.strokes.append({line, w, side.color});
    } else if (side.style == QLatin1String("dashed")) {
        // Thin borders keep a dash of at least 5: width 1 gives 5, width 4 gives 8, with gaps of
        // the same size.
        const double dash = std::max(2 * w, 5.0);
        addDashes(plan.strokes, line, dash, dash, side);
    } else if (side.style == QLatin1String("dotted")) {
        // Centres lie 2.5 widths apart from the line's start: width 2 on a length of 12 puts dots
        // at 0, 5 and 10.
        const double length = line.length();
        for (double at = 0; at <= length; at += 2.5 * w)
            plan.dots.append({line.pointAt(at / length), w, side.color});
    } else {
        addDashes(plan.strokes, line, w, 1.5 * w, side);
    }
}

}

BorderPlan BorderPlan::of(const Borders &borders, const QSizeF &size)
{
    BorderPlan plan;
    if (!borders.anyVisible())
        return plan;
    const auto &[top, right, bottom, left] = borders.sides;
    // Equality covers width, colour and style, so one differing side sends the whole box to the
    // straight sides and the radius is then not used.
    const bool uniform = top == right && top == bottom && top == left;
    if (borders.radius > 0 && uniform && top.visible() && top.style == QLatin1String("solid")) {
        // A pen paints half its width on either side of its path, so the path moves inwards by w /
        // 2 and the radius shrinks as much. Width 4 and radius 8 on a 100 by 50 box give a 96 by
        // 46 path with radius 6, whose outer edge still has radius 8.
        const double w = top.width;
        plan.rounded = RoundedStroke{QRectF(QPointF(0, 0), size).adjusted(w / 2, w / 2, -w / 2, -w / 2),
                                     std::max(borders.radius - w / 2, 0.0), w, top.color};
        return plan;
    }
    const double width = size.width();
    const double height = size.height();
    // The lines run clockwise, and each spans the full box edge, so neighbouring sides overlap in
    // the corners.
    addSide(plan, QLineF(0, top.width / 2, width, top.width / 2), top);
    addSide(plan, QLineF(width - right.width / 2, 0, width - right.width / 2, height), right);
    addSide(plan, QLineF(width, height - bottom.width / 2, 0, height - bottom.width / 2), bottom);
    addSide(plan, QLineF(left.width / 2, height, left.width / 2, 0), left);
    return plan;
}

}
