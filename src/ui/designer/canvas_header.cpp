// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/canvas_header.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace {

// Builds the row of canvas controls and turns clicks into signals for the owner. It does not
// decide what is enabled or checked: render sets that from the values it is given. The controls
// sit in an inner row widget that resizeEvent sizes by hand, and restyle makes their icons at
// construction and again when the palette or style changes.
QToolButton *historyButton(const QString &name, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    return button;
}

}

CanvasHeader::CanvasHeader(QWidget *parent)
    : QWidget(parent)
    , m_row(new QWidget(this))
    , m_undo(historyButton(QStringLiteral("undoButton"), I18n::tr(QStringLiteral("Annulla"))))
    , m_redo(historyButton(QStringLiteral("redoButton"), I18n::tr(QStringLiteral("Ripristina"))))
    , m_widths{AppButtons::chip(QStringLiteral("600px")), AppButtons::chip(QStringLiteral("650px")),
               AppButtons::chip(QStringLiteral("100%"))}
    , m_desktop(AppButtons::chip(QString()))
    , m_phone(AppButtons::chip(QString()))
{
    setObjectName(QStringLiteral("canvasHeader"));
    setFixedHeight(rowHeight);
    // The layout belongs to the inner row, not the header, so the controls' total width does not
    // become the header's minimum. It also takes ownership of the buttons, which historyButton
    // creates without a parent.
    auto *layout = new QHBoxLayout(m_row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(6);
    layout->addWidget(m_undo);
    layout->addWidget(m_redo);
    // Takes up the spare width, which pushes the chips to the right end.
    layout->addStretch(1);
    for (int mode = 0; mode < 3; ++mode) {
        m_widths[mode]->setObjectName(QStringLiteral("widthChip%1").arg(mode));
        layout->addWidget(m_widths[mode]);
        connect(m_widths[mode], &QPushButton::clicked, this, [this, mode] { Q_EMIT widthModeChosen(mode); });
    }
    layout->addSpacing(8);
    m_desktop->setObjectName(QStringLiteral("desktopChip"));
    m_phone->setObjectName(QStringLiteral("phoneChip"));
    layout->addWidget(m_desktop);
    layout->addWidget(m_phone);
    connect(m_undo, &QToolButton::clicked, this, &CanvasHeader::undoRequested);
    connect(m_redo, &QToolButton::clicked, this, &CanvasHeader::redoRequested);
    connect(m_desktop, &QPushButton::clicked, this, [this] { Q_EMIT mobilePreviewChosen(false); });
    connect(m_phone, &QPushButton::clicked, this, [this] { Q_EMIT mobilePreviewChosen(true); });
    restyle();
}

// setChecked does not emit clicked, so this cannot set off the header's own signals. A width mode
// outside 0 to 2 leaves all three width chips unchecked.
void CanvasHeader::render(bool canUndo, bool canRedo, int widthMode, bool mobilePreview)
{
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);
    for (int mode = 0; mode < 3; ++mode)
        m_widths[mode]->setChecked(mode == widthMode);
    m_desktop->setChecked(!mobilePreview);
    m_phone->setChecked(mobilePreview);
}

// With controls that need 500 px and a header of 400, the row stays 500 wide and its last 100 are
// hidden.
void CanvasHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Never narrower than its controls: what does not fit is cut at the right.
    m_row->setGeometry(0, 0, std::max(width(), m_row->sizeHint().width()), height());
}

void CanvasHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
    QWidget::changeEvent(event);
}

// The colour is drawn into the icons, so a theme change has to make them again.
void CanvasHeader::restyle()
{
    const QColor glyph = AppTheme::color(AppColors::glyph, this);
    m_undo->setIcon(AppIcons::icon(AppIcons::Glyph::undo, glyph, 20));
    m_redo->setIcon(AppIcons::icon(AppIcons::Glyph::redo, glyph, 20));
    m_desktop->setIcon(AppIcons::icon(AppIcons::Glyph::desktop, glyph, 18));
    m_phone->setIcon(AppIcons::icon(AppIcons::Glyph::smartphone, glyph, 18));
}
