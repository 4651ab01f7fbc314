// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/busy_spinner.h"

#include <QPainter>
#include <algorithm>
#include <QVariantAnimation>

// Turns a looping 0 to 360 degree animation into repaints: each new value is stored in m_angle and
// schedules a paint, and paintEvent draws the arc from that angle. Showing the widget starts the
// animation and hiding it stops it, so a hidden spinner causes no repaints. Size follows
// m_diameter through sizeHint.
BusySpinner::BusySpinner(QWidget *parent)
    : QWidget(parent)
    , m_rotation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("busySpinner"));
    setFixedSize(sizeHint());
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(1000);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
}

void BusySpinner::setDiameter(int pixels)
{
    m_diameter = pixels;
    setFixedSize(sizeHint());
}

void BusySpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

bool BusySpinner::isSpinning() const
{
    return m_rotation->state() == QAbstractAnimation::Running;
}

void BusySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_rotation->start();
}

void BusySpinner::hideEvent(QHideEvent *event)
{
    m_rotation->stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Integer division: the default diameter of 40 gives a 4 pixel pen, and a diameter below 30
    // gets 2.
    const qreal stroke = std::max(2, m_diameter / 10);
    // The pen is centred on the outline, so without this inset its outer half would be clipped.
    const QRectF arc = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    if (!m_color.isValid()) {
        painter.setPen(QPen(palette().color(QPalette::Mid), stroke));
        painter.drawEllipse(arc);
    }
    QPen head(m_color.isValid() ? m_color : palette().color(QPalette::Highlight), stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(head);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(arc, int(-m_angle * 16), 100 * 16);
}
