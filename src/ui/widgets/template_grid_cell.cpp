// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/template_grid_cell.h"

#include "core/l10n/i18n.h"
#include "ui/preview/preview_icons.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using PreviewIcons::Glyph;
// Draws one selectable template cell and turns mouse input into signals, leaving the actions to
// whoever connects to them. The picture, background and outline are painted by paintEvent, while
// the name strip, its menu and the zoom button are real child widgets. Hover and selection are
// plain flags that paintEvent reads, so each change to them asks for a repaint. resizeEvent places
// the zoom button and shortens the labels from the full texts kept in their tooltips.
constexpr int footerHeight = 52;
constexpr qreal radius = 12;
constexpr int textInset = 68; // cell border, strip margins and the menu button
}

TemplateGridCell::TemplateGridCell(qint64 id, const QString &name, const QString &category, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
{
    setObjectName(QStringLiteral("templateCell"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    // The picture is painted and has no widget, so the stretch keeps its space free and holds the
    // footer at the bottom.
    column->addStretch(1);
    m_footer = new QWidget;
    m_footer->setObjectName(QStringLiteral("cellFooter"));
    // paintEvent subtracts the same constant to find where the picture ends, so strip and picture
    // must share it.
    m_footer->setFixedHeight(footerHeight);
    auto *strip = new QHBoxLayout(m_footer);
    strip->setContentsMargins(10, 6, 4, 6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = new QLabel(name);
    title->setObjectName(QStringLiteral("cellName"));
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPointSize(13);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    // The tooltip also serves as the store of the full name: resizeEvent shortens the label's text
    // and reads the original back from here.
    title->setToolTip(name);
    texts->addWidget(title);
    auto *sub = new QLabel(category);
    sub->setToolTip(category);
    sub->setObjectName(QStringLiteral("cellCategory"));
    sub->setTextFormat(Qt::PlainText);
    QFont subFont = sub->font();
    subFont.setPointSize(11);
    sub->setFont(subFont);
    sub->setStyleSheet(QStringLiteral("color: #94A3B8;"));
    texts->addWidget(sub);
    strip->addLayout(texts, 1);
    auto *more = new QToolButton;
    more->setObjectName(QStringLiteral("cellMenuButton"));
    more->setIcon(PreviewIcons::icon(Glyph::more, QColor(0x64, 0x74, 0x8B), 18));
    more->setAutoRaise(true);
    // A plain click on the button opens the menu, as the button has no action of its own.
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("cellMenu"));
    menu->addAction(PreviewIcons::icon(Glyph::check, QColor(0x33, 0x41, 0x55)), I18n::tr(QStringLiteral("Usa template")),
                    this, &TemplateGridCell::useRequested);
    menu->addAction(PreviewIcons::icon(Glyph::eye, QColor(0x33, 0x41, 0x55)), I18n::tr(QStringLiteral("Anteprima")),
                    this, &TemplateGridCell::previewRequested);
    menu->addAction(PreviewIcons::icon(Glyph::pencil, QColor(0x33, 0x41, 0x55)), I18n::tr(QStringLiteral("Rinomina")),
                    this, &TemplateGridCell::renameRequested);
    menu->addAction(PreviewIcons::icon(Glyph::trash, QColor(0xDC, 0x26, 0x26)), I18n::tr(QStringLiteral("Elimina")),
                    this, &TemplateGridCell::deleteRequested);
    more->setMenu(menu);
    strip->addWidget(more, 0, Qt::AlignVCenter);
    column->addWidget(m_footer);

    // This button belongs to no layout, because it floats over the painted picture; resizeEvent
    // positions it.
    m_zoom = new QToolButton(this);
    m_zoom->setObjectName(QStringLiteral("cellZoomButton"));
    m_zoom->setIcon(PreviewIcons::icon(Glyph::zoom, Qt::white, 16));
    m_zoom->setToolTip(I18n::tr(QStringLiteral("Anteprima")));
    m_zoom->setFixedSize(30, 30);
    m_zoom->setStyleSheet(QStringLiteral("QToolButton { background: rgba(15,23,42,170); border: none; border-radius: 15px; }"));
    // Hidden until enterEvent shows it, so it appears only on the cell under the pointer.
    m_zoom->setVisible(false);
    connect(m_zoom, &QToolButton::clicked, this, &TemplateGridCell::previewRequested);
}

void TemplateGridCell::setThumbnail(const QImage &image)
{
    m_thumbnail = image;
    update();
}

void TemplateGridCell::setSelected(bool selected)
{
    // Selecting a template calls this on every cell in the grid, so unchanged cells skip the
    // repaint.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TemplateGridCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The one-pixel inset leaves room for the outline, whose pen is centred on the path and would
    // otherwise be cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    p.fillPath(clip, AppTheme::cardBackgroundColor(this));
    p.save();
    p.setClipPath(clip);
    const QRectF picture(box.left(), box.top(), box.width(), box.height() - footerHeight);
    if (!m_thumbnail.isNull()) {
        // Scaled to the cell's width, top edge kept, the rest cut off.
        const qreal scale = picture.width() / m_thumbnail.width();
        // For a cell of 207 by 313 the picture area is 205 by 259. A thumbnail 410 wide gives
        // scale 0.5, so at most 259 / 0.5 = 518 of its rows are used. A shorter thumbnail is used
        // whole and leaves the card background below it.
        const QRectF source(0, 0, m_thumbnail.width(), std::min<qreal>(m_thumbnail.height(), picture.height() / scale));
        p.drawImage(QRectF(picture.topLeft(), QSizeF(picture.width(), source.height() * scale)), m_thumbnail, source);
    } else {
        p.fillRect(picture, AppTheme::subHeaderColor(this));
    }
    p.setPen(QPen(AppTheme::borderColor(this), 1));
    p.drawLine(QPointF(box.left(), picture.bottom()), QPointF(box.right(), picture.bottom()));
    // Drops the clip, which would cut off the outer half of the outline drawn next.
    p.restore();
    QColor outline = AppTheme::borderColor(this);
    qreal width = 1;
    // Selection wins over hover, so a selected cell looks the same with the pointer on it.
    if (m_selected) {
        outline = QColor::fromRgba(0xFF3B82F6);
        width = 2;
    } else if (m_hovered) {
        outline = QColor(0x3B, 0x82, 0xF6, 128);
    }
    p.setPen(QPen(outline, width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, radius, radius);
}

// Acts on the press, not the release. In a double click Qt delivers the second press as a
// double-click event, so clicked() comes once and then doubleClicked().
void TemplateGridCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

void TemplateGridCell::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}

void TemplateGridCell::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    m_zoom->setVisible(true);
    update();
}

void TemplateGridCell::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    m_zoom->setVisible(false);
    update();
}

void TemplateGridCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Ten pixels in from the top right corner; a cell 207 wide puts the button at x = 167.
    m_zoom->move(width() - m_zoom->width() - 10, 10);
    // The texts end with an ellipsis where the strip beside the menu button is too narrow.
    const int room = std::max(40, width() - textInset);
    // A 207-pixel cell leaves 207 - 68 = 139 for the texts. Shortening starts from the tooltip,
    // since text() may already be cut and could not grow back when the cell widens.
    for (auto *label : m_footer->findChildren<QLabel *>())
        label->setText(label->fontMetrics().elidedText(label->toolTip(), Qt::ElideRight, room));
}
