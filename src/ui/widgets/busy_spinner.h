// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QVariantAnimation;

// An indeterminate progress indicator: an arc turning for as long as the widget is visible.
class BusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BusySpinner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }
    bool isSpinning() const;
    // A smaller spinner drawn in one colour, for inside a button.
    void setDiameter(int pixels);
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_rotation;
    qreal m_angle = 0;
    int m_diameter = 40;
    QColor m_color; // invalid: the palette's highlight on its mid-tone track
};
