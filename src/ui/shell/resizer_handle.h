// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// The invisible strip between the sidebar and the rest of the window: the left-right resize
// cursor over it, and every move of a drag reported as its horizontal distance.
class ResizerHandle : public QWidget
{
    Q_OBJECT
public:
    static constexpr int thickness = 6;

    explicit ResizerHandle(QWidget *parent = nullptr);

Q_SIGNALS:
    // Logical pixels since the last report; negative to the left.
    void dragged(double dx);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    double m_lastX = 0;
};
