// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/custom_alert_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

namespace {

constexpr int kShadowMargin = 24; // room around the card for its shadow
constexpr int kRadius = 16;

QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

}

CustomAlertDialog::CustomAlertDialog(Inputs inputs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("customAlertDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setWindowTitle(m_inputs.title);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_card->setFixedWidth(m_inputs.maxWidth);
    outer->addWidget(m_card);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    m_header = new QFrame(m_card);
    m_header->setObjectName(QStringLiteral("dialogHeader"));
    m_header->installEventFilter(this);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(m_inputs.headerPadding);
    headerRow->setSpacing(16);
    if (m_inputs.headerLeading) {
        headerRow->addWidget(m_inputs.headerLeading, 0, m_inputs.stretchHeader ? Qt::Alignment() : Qt::AlignVCenter);
    } else {
        m_iconBox = new QLabel(m_header);
        m_iconBox->setObjectName(QStringLiteral("dialogIconBox"));
        m_iconBox->setFixedSize(44, 44);
        m_iconBox->setAlignment(Qt::AlignCenter);
        m_iconBox->setPixmap(m_inputs.icon.pixmap(24, 24));
        headerRow->addWidget(m_iconBox, 0, Qt::AlignVCenter);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addStretch(1);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto *title = new QLabel(m_inputs.title, m_header);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    titleRow->addWidget(title, 0);
    if (m_inputs.titleTrailing)
        titleRow->addWidget(m_inputs.titleTrailing, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    if (m_inputs.subtitle) {
        titles->addSpacing(2);
        auto *subtitle = new QLabel(*m_inputs.subtitle, m_header);
        subtitle->setObjectName(QStringLiteral("dialogSubtitle"));
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setWordWrap(true);
        titles->addWidget(subtitle);
    }
    if (m_inputs.headerBottom) {
        titles->addSpacing(10);
        titles->addWidget(m_inputs.headerBottom);
    }
    titles->addStretch(1);
    headerRow->addLayout(titles, 1);
    if (m_inputs.showCloseButton) {
        auto *close = new QToolButton(m_header);
        close->setObjectName(QStringLiteral("dialogCloseButton"));
        close->setIcon(AppIcons::icon(AppIcons::Glyph::close, Qt::white, 20));
        close->setIconSize(QSize(20, 20));
        close->setFixedSize(34, 34);
        close->setCursor(Qt::PointingHandCursor);
        close->setToolTip(I18n::tr(QStringLiteral("Chiudi")));
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        headerRow->addWidget(close, 0, m_inputs.stretchHeader ? Qt::AlignTop : Qt::AlignVCenter);
    }
    column->addWidget(m_header);

    // Body: the part that shrinks, and scrolls, when the screen is too short.
    auto *scroll = new QScrollArea(m_card);
    scroll->setObjectName(QStringLiteral("dialogBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    auto *bodyHolder = new QWidget;
    bodyHolder->setObjectName(QStringLiteral("dialogBodyHolder"));
    auto *bodyLayout = new QVBoxLayout(bodyHolder);
    bodyLayout->setContentsMargins(m_inputs.contentPadding);
    if (m_inputs.content)
        bodyLayout->addWidget(m_inputs.content);
    scroll->setWidget(bodyHolder);
    column->addWidget(scroll, 1);

    // Action bar.
    if (!m_inputs.actions.isEmpty() || m_inputs.actionsLeading) {
        m_actionBar = new QFrame(m_card);
        m_actionBar->setObjectName(QStringLiteral("dialogActionBar"));
        auto *row = new QHBoxLayout(m_actionBar);
        row->setContentsMargins(24, 16, 24, 16);
        row->setSpacing(12);
        if (m_inputs.actionsLeading)
            row->addWidget(m_inputs.actionsLeading);
        row->addStretch(1);
        for (QWidget *action : std::as_const(m_inputs.actions))
            row->addWidget(action);
        column->addWidget(m_actionBar);
    }

    restyle();
}

QColor CustomAlertDialog::resolveHeaderColor(const std::optional<QColor> &requested, const QColor &themeHeader)
{
    if (!requested)
        return themeHeader;
    const QRgb rgb = requested->rgba();
    if (rgb == 0xFF0F172A || rgb == 0xFF3B82F6)
        return themeHeader;
    return *requested;
}

QColor CustomAlertDialog::headerColor() const
{
    return resolveHeaderColor(m_inputs.headerColor, AppTheme::dialogHeaderColor(this));
}

void CustomAlertDialog::restyle()
{
    const bool dark = AppTheme::isDark(this);
    const QString sheet =
        QStringLiteral(
            "#dialogCard { background: %1; border-radius: 16px; }"
            "#dialogHeader { background: %2; border-top-left-radius: 16px; border-top-right-radius: 16px;"
            " border-bottom: 1px solid rgba(158,158,158,51); }"
            "#dialogTitle { color: white; font-weight: 700; font-size: %3px; }"
            "#dialogSubtitle { color: rgba(255,255,255,179); font-size: 13px; }"
            "#dialogIconBox { background: rgba(255,255,255,51); border-radius: 10px; }"
            "#dialogCloseButton { background: transparent; border: none; border-radius: 17px; }"
            "#dialogCloseButton:hover { background: rgba(255,255,255,38); }"
            "#dialogBody, #dialogBodyHolder { background: transparent; }"
            "#dialogActionBar { background: %4; border-top: 1px solid rgba(158,158,158,26);"
            " border-bottom-left-radius: 16px; border-bottom-right-radius: 16px; }")
            .arg(AppTheme::cardBackgroundColor(this).name(), headerColor().name())
            .arg(m_inputs.titleFontSize)
            .arg(dark ? rgba(QColor(0, 0, 0, 26)) : QStringLiteral("#FAFAFA"));
    if (sheet != m_sheet) {
        m_sheet = sheet;
        setStyleSheet(sheet);
    }
    if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("dialogBody")))
        scroll->viewport()->setAutoFillBackground(false);
}

QPushButton *CustomAlertDialog::cancelButton(std::function<void()> onPressed, const QWidget *context,
                                             const std::optional<QString> &label)
{
    auto *button = new QPushButton(label.value_or(I18n::tr(QStringLiteral("Annulla"))));
    button->setObjectName(QStringLiteral("cancelButton"));
    button->setCursor(Qt::PointingHandCursor);
    QString background = QStringLiteral("#FFFFFF"), text = QStringLiteral("#1E293B"),
            border = QStringLiteral("rgba(158,158,158,77)"), hover = QStringLiteral("#F1F5F9");
    if (context && AppTheme::isDark(context)) {
        const bool midnight = AppTheme::isMidnight(context);
        background = midnight ? QStringLiteral("#334155") : QStringLiteral("#27272A");
        text = QStringLiteral("#FFFFFF");
        border = midnight ? QStringLiteral("rgba(255,255,255,61)") : QStringLiteral("#3F3F46");
        hover = midnight ? QStringLiteral("#3D4B60") : QStringLiteral("#323236");
    }
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: 8px; padding: 11px 23px; font-weight: 600; }"
                                         "QPushButton:hover { background: %4; }")
                              .arg(background, text, border, hover));
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button, [onPressed] { onPressed(); });
    return button;
}

QPushButton *CustomAlertDialog::deleteButton(std::function<void()> onPressed, const QIcon &icon,
                                             const std::optional<QString> &label)
{
    auto *button = new QPushButton(label.value_or(I18n::tr(QStringLiteral("Elimina"))));
    button->setObjectName(QStringLiteral("deleteButton"));
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setIconSize(QSize(16, 16));
    }
    button->setStyleSheet(QStringLiteral("QPushButton { background: #DC2626; color: white; border: 1px solid #DC2626;"
                                         " border-radius: 8px; padding: 11px 23px; font-weight: 700; }"
                                         "QPushButton:hover { background: #C81E1E; border-color: #C81E1E; }"));
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button, [onPressed] { onPressed(); });
    return button;
}

void CustomAlertDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_inputs.showCloseButton) {
            event->accept();
            reject();
        } else {
            event->ignore();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void CustomAlertDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QDialog::changeEvent(event);
}

void CustomAlertDialog::showEvent(QShowEvent *event)
{
    // The card is as tall as its content; only when the screen is too short does the body give
    // way (and scroll).
    if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("dialogBody"))) {
        QWidget *holder = scroll->widget();
        const int wanted = holder->hasHeightForWidth() ? holder->heightForWidth(m_inputs.maxWidth)
                                                       : holder->sizeHint().height();
        int room = wanted;
        if (QScreen *screen = this->screen()) {
            const int chrome = m_header->sizeHint().height() + (m_actionBar ? m_actionBar->sizeHint().height() : 0)
                               + 2 * kShadowMargin;
            room = std::min(wanted, std::max(80, screen->availableGeometry().height() - chrome));
        }
        scroll->setMinimumHeight(room);
        // On a screen too short for the content the body stops at the room left, so the whole
        // dialog stays on screen and only the body scrolls.
        scroll->setMaximumHeight(wanted > room ? room : QWIDGETSIZE_MAX);
        adjustSize();
    }
    QDialog::showEvent(event);
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

// The shadow is painted around the card rather than made by a graphics effect: an effect
// draws the card through an off-screen picture, where the browser engine's views stay blank,
// and redraws the whole card on every change inside it.
void CustomAlertDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AppTheme::paintShadow(painter, QRectF(m_card->geometry()), kRadius, AppTheme::isDark(this) ? 0.5 : 0.22);
}

bool CustomAlertDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The header stands in for the missing title bar: dragging it moves the dialog.
    if (watched == m_header) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging)
                move(mouse->globalPosition().toPoint() - m_dragOffset);
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
