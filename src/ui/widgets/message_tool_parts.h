// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/theme/app_icons.h"

#include <QColor>
#include <QLabel>
#include <QString>

class BusySpinner;
class QFrame;
class QPushButton;

// Small views the message tools' dialogs share: glyphs, plain-text labels (service replies are
// outside text and never markup), tinted boxes and a spinner inside a button.
namespace MessageToolParts {

QLabel *glyph(AppIcons::Glyph glyph, const QColor &color, int size);
// A plain-text label; `weight` and a point-size change are optional.
QLabel *text(const QString &text, QFont::Weight weight = QFont::Normal, qreal sizeDelta = 0, bool wrap = true);
void setTextColor(QLabel *label, const QColor &color);
// `font` made larger (or smaller) by `points`, whether it is sized in points or in pixels as the
// application's font is.
QFont resized(QFont font, qreal points);
// `color` with the given alpha (0-255).
QColor tint(const QColor &color, int alpha);
// A rounded box named `name`, filled with `fill` and bordered with `border`.
QFrame *box(const QString &name, const QColor &fill, const QColor &border, int borderWidth = 1, int radius = 10);
void restyleBox(QFrame *box, const QColor &fill, const QColor &border, int borderWidth = 1, int radius = 10);
// A small spinner at the left of the button's label, shown only while busy (it takes the
// icon's place).
// A tab of the dialogs' own tab rows: filled with `accent` when chosen, otherwise outlined on the
// bare surface with the theme's text colour (the application's buttons carry light text).
void styleTab(QPushButton *tab, bool chosen, const QColor &accent, const QWidget *context, int radius);
BusySpinner *buttonSpinner(QPushButton *button, const QColor &color);
void setButtonBusy(QPushButton *button, BusySpinner *spinner, bool busy, const QIcon &idleIcon);

// A text of at most `lines` lines at the label's width, the last one cut with an ellipsis.
class ElidedText : public QLabel
{
public:
    explicit ElidedText(int lines, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    const QString &fullText() const { return m_text; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QString m_text;
    int m_lines;
};

}
