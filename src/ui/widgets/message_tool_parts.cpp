// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/message_tool_parts.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/busy_spinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <algorithm>

namespace MessageToolParts {

// Builds and styles small widgets through free functions, and adds a label that cuts its text to a
// number of lines. Colours and borders are set through style sheets written on the widget itself,
// so each styling call replaces the sheet set before it. The box and button helpers come in pairs:
// one call creates the widget and another changes its look later. The eliding label keeps the full
// text apart from the shown one and works out the shown one again on every resize.
QLabel *glyph(AppIcons::Glyph glyph, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(glyph, color, size));
    label->setFixedSize(size, size);
    return label;
}

QLabel *text(const QString &content, QFont::Weight weight, qreal sizeDelta, bool wrap)
{
    auto *label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    QFont font = resized(label->font(), sizeDelta);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// A QFont is sized either in pixels or in points, and pixelSize() is -1 when points are in use, so
// the branch keeps the unit the font came with. Points become pixels at 96 dpi: 13 px plus 2
// points is 13 + 2.67, rounded to 16 px. Both branches stop at 1, because Qt rejects sizes of zero
// or less.
QFont resized(QFont font, qreal points)
{
    if (points == 0)
        return font;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() + points * 96.0 / 72.0)));
    else
        font.setPointSizeF(std::max(1.0, font.pointSizeF() + points));
    return font;
}

void setTextColor(QLabel *label, const QColor &color)
{
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
}

QColor tint(const QColor &color, int alpha)
{
    QColor tinted = color;
    tinted.setAlpha(alpha);
    return tinted;
}

void restyleBox(QFrame *box, const QColor &fill, const QColor &border, int borderWidth, int radius)
{
    // The selector names the box, so the fill and border do not spread to child frames; a QLabel
    // is a QFrame too. The box must therefore have its object name before this runs.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; border-radius: %5px; }")
                           .arg(box->objectName(), fill.name(QColor::HexArgb))
                           .arg(borderWidth)
                           .arg(border.name(QColor::HexArgb))
                           .arg(radius));
}

QFrame *box(const QString &name, const QColor &fill, const QColor &border, int borderWidth, int radius)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    restyleBox(frame, fill, border, borderWidth, radius);
    return frame;
}

void styleTab(QPushButton *tab, bool chosen, const QColor &accent, const QWidget *context, int radius)
{
    if (chosen) {
        // Both uses of %1 take the accent, so the border merges with the fill and the tab keeps
        // the same size as an outlined one.
        tab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: 700; border: 1px "
                                          "solid %1; border-radius: %2px; padding: 0 12px; }")
                               .arg(accent.name())
                               .arg(radius));
        return;
    }
    tab->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                                      "border-radius: %3px; padding: 0 12px; } QPushButton:hover { border-color: %4; }")
                           .arg(AppTheme::color(AppColors::neutralText, context).name(QColor::HexArgb),
                                AppTheme::borderColor(context).name(QColor::HexArgb))
                           .arg(radius)
                           .arg(accent.name()));
}

BusySpinner *buttonSpinner(QPushButton *button, const QColor &color)
{
    // The layout sits on the button itself, over its painted label. The stretch at the end holds
    // the spinner at the left edge, 14 px in.
    auto *inside = new QHBoxLayout(button);
    inside->setContentsMargins(14, 0, 0, 0);
    auto *spinner = new BusySpinner(button);
    spinner->setDiameter(16);
    spinner->setColor(color);
    spinner->hide();
    inside->addWidget(spinner, 0, Qt::AlignVCenter);
    inside->addStretch(1);
    return spinner;
}

void setButtonBusy(QPushButton *button, BusySpinner *spinner, bool busy, const QIcon &idleIcon)
{
    // The spinner covers 14 to 30 px from the left, within the 40 px of padding. Going idle clears
    // the button's whole style sheet, so the button must not depend on one of its own.
    button->setIcon(busy ? QIcon() : idleIcon);
    // The spinner stands where the icon was; the label moves right to make room.
    button->setStyleSheet(busy ? QStringLiteral("QPushButton { padding-left: 40px; }") : QString());
    spinner->setVisible(busy);
}

ElidedText::ElidedText(int lines, QWidget *parent)
    : QLabel(parent)
    , m_lines(lines)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // With the horizontal size hint ignored, the layout sets the width and the text is fitted to
    // it, not the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedText::setFullText(const QString &text)
{
    m_text = text;
    relayout();
}

QSize ElidedText::minimumSizeHint() const
{
    // A zero minimum width lets the label shrink below its current text; otherwise the lines
    // already shown would keep it from getting narrower.
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedText::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void ElidedText::relayout()
{
    // Before the first layout there may be no usable width, so 480 px stands in until a resize
    // brings the real one.
    const int width = contentsRect().width() > 0 ? contentsRect().width() : 480;
    const QFontMetrics metrics(font());
    QString flowing = m_text;
    // QTextLayout lays out a single paragraph and breaks at line separators, not at '\n'. One
    // character replaces one, so positions in the text stay the same.
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font());
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < m_lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool last = lines.size() == m_lines - 1;
        const bool more = line.textStart() + line.textLength() < flowing.size();
        // When text remains after the last allowed line, everything from that line's start is
        // taken and then elided. With two lines of 40 characters and 100 in all, the second line
        // starts at 40 and ends at 80 < 100, so characters 40 to 99 go to elidedText.
        QString shown = flowing.mid(line.textStart(), last && more ? -1 : line.textLength());
        shown.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines.append(last && more ? metrics.elidedText(shown.simplified(), Qt::ElideRight, width) : shown.trimmed());
    }
    layout.endLayout();
    const QString shown = lines.join(QLatin1Char('\n'));
    // Setting the text can change the geometry and lead to another resize, so an unchanged result
    // is not set again.
    if (shown != text())
        setText(shown);
}

}
