// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// A filter chip of the recipient log: its label and, in a small pill, how many rows it
// counts. The chosen chip is tinted with its colour, with a thicker border and a bold label.
class RecipientFilterChip : public QPushButton
{
    Q_OBJECT
public:
    RecipientFilterChip(const QString &label, QRgb color, QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    QString m_label;
    QRgb m_color;
    int m_count = 0;
};
