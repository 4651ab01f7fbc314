// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shell/resizer_handle.h"

#include <QMouseEvent>

// Turns a left-button drag into a series of horizontal distances. A press records the pointer's
// position, each move reports the difference from the previous one, and a release ends the drag;
// resizing the sidebar and moving this strip are left to the signal's receiver.
ResizerHandle::ResizerHandle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebarResizer"));
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ResizerHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_lastX = event->globalPosition().x();
}

void ResizerHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    // Global positions: the handle itself moves with every report.
    const double x = event->globalPosition().x();
    // A pointer going from 300 to 304 and then 301 reports 4 and then -3.
    const double dx = x - m_lastX;
    m_lastX = x;
    if (dx != 0)
        Q_EMIT dragged(dx);
}

void ResizerHandle::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
