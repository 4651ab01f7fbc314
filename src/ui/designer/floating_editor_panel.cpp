// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/floating_editor_panel.h"

#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

// Places a floating editor panel next to the block being edited and draws its frame. place() is
// pure arithmetic on the block's rectangle and also says on which side the panel ended up;
// setRoundedBelow() takes that side so that the painted corners can match. The close mark sits
// outside the layout and only reports a click.
FloatingPanelPlacement FloatingPanelPlacement::place(const QRectF &anchor, const QSizeF &designer, double canvasTop,
                                                     double panelHeight)
{
    const double width = std::max(anchor.width(), minWidth);
    double left = anchor.left();
    if (left + width > designer.width())
        left = designer.width() - width;
    // Applied after the right-edge limit, so the left column wins when both cannot hold: in a 500
    // px designer a 200 px panel moves to 300, then to 320.
    left = std::max(left, panelColumn);
    FloatingPanelPlacement placement;
    // A block 80 px under the canvas' top gets its panel below, one at exactly 85 px above.
    placement.below = anchor.top() - canvasTop < roomAbove;
    const double top = placement.below ? anchor.bottom() - 2 : anchor.top() + 2 - panelHeight;
    placement.rect = QRectF(left, top, width, panelHeight);
    return placement;
}

FloatingEditorPanel::FloatingEditorPanel(QWidget *content, bool closeMarkLeft, QWidget *parent)
    : QFrame(parent)
    , m_close(new QToolButton(this))
    , m_closeLeft(closeMarkLeft)
{
    setObjectName(QStringLiteral("floatingEditorPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    if (content)
        layout->addWidget(content);
    m_close->setObjectName(QStringLiteral("floatingEditorClose"));
    m_close->setAutoRaise(true);
    m_close->setFixedSize(22, 22);
    m_close->setIcon(AppIcons::icon(AppIcons::Glyph::close, AppTheme::onHeaderColor(), 14));
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 11px; background: %1; }")
                               .arg(AppTheme::css(QColor::fromRgba(AppColors::closeMarkFill))));
    connect(m_close, &QToolButton::clicked, this, &FloatingEditorPanel::closeRequested);
}

void FloatingEditorPanel::setRoundedBelow(bool below)
{
    m_below = below;
    update();
}

void FloatingEditorPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_close->move(m_closeLeft ? 2 : width() - m_close->width() - 2, 2);
    // The content is a sibling widget and could otherwise cover the mark.
    m_close->raise();
}

void FloatingEditorPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double r = 8;
    // Rounded on the side away from the block it is attached to.
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    QPainterPath square;
    // Squares the half that touches the block: the upper half when the panel hangs below it, the
    // lower half otherwise.
    square.addRect(m_below ? box.adjusted(0, 0, 0, -box.height() / 2) : box.adjusted(0, box.height() / 2, 0, 0));
    painter.fillPath(path.united(square), AppTheme::color(AppColors::floatingPanel, this));
}
