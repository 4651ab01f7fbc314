// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/custom_alert_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/dialog_finished.h"

namespace {

constexpr int kShadowMargin = 24; // room around the card for its shadow
constexpr int kRadius = 16;

// Modality for a dialog that a click outside closes: while the dialog is open, no other window
// of the application gets mouse, wheel or key input, as if the dialog were modal, and a press
// outside the dialog closes it (unless the dialog holds such clicks off for now). The dialog's own windows (its popups,
// a question it asks) are inside it; an open popup handles the clicks outside itself.
class OutsideClickGuard : public QObject
{
public:
    explicit OutsideClickGuard(CustomAlertDialog *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isInput(event->type()) || !watched->isWidgetType() || !m_dialog->isVisible())
            return false;
        if (isInsideDialog(static_cast<QWidget *>(watched)) || QApplication::activePopupWidget())
            return false;
        if (event->type() == QEvent::MouseButtonPress && m_dialog->closesOnOutsideClick())
            m_dialog->reject();
        return true;
    }

private:
    static bool isInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::Enter:
        case QEvent::ToolTip:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

    bool isInsideDialog(QWidget *widget) const
    {
        for (QWidget *window = widget->window(); window;
             window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
            if (window == m_dialog)
                return true;
        }
        return false;
    }

    CustomAlertDialog *m_dialog;
};

// The title asks for the width of its text on one line and wraps only where the header has no
// more room: a wrapped QLabel on its own asks for a guessed width of some forty characters, and
// the row's stretch beside it took the rest, so titles broke with room to spare.
class TitleLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        const QMargins frame = contentsMargins();
        const int width = fontMetrics().horizontalAdvance(text()) + frame.left() + frame.right() + 2 * margin() + 1;
        return {width, heightForWidth(width)};
    }
};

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

    m_column = new QVBoxLayout(m_card);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // Header.
    m_header = new QFrame(m_card);
    m_header->setObjectName(QStringLiteral("dialogHeader"));
    m_header->installEventFilter(this);
    m_headerRow = new QHBoxLayout(m_header);
    m_headerRow->setContentsMargins(m_inputs.headerPadding);
    m_headerRow->setSpacing(16);
    m_iconBox = new QLabel(m_header);
    m_iconBox->setObjectName(QStringLiteral("dialogIconBox"));
    m_iconBox->setFixedSize(44, 44);
    m_iconBox->setAlignment(Qt::AlignCenter);
    m_iconBox->setPixmap(m_inputs.icon.pixmap(24, 24));
    m_headerRow->addWidget(m_iconBox, 0, Qt::AlignVCenter);
    m_titles = new QVBoxLayout;
    m_titles->setSpacing(0);
    m_titles->addStretch(1);
    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(12);
    auto *title = new TitleLabel(m_inputs.title, m_header);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: %1px;").arg(m_inputs.titleFontSize));
    // A wrapping label asks for a narrow width of its own: the title keeps to one line while the
    // dialog is wide enough for it (icon, gaps and close button take about 200 pixels).
    QFont titleFont = title->font();
    titleFont.setPixelSize(m_inputs.titleFontSize);
    titleFont.setBold(true);
    title->setMinimumWidth(
        std::min(QFontMetrics(titleFont).horizontalAdvance(m_inputs.title) + 4, m_inputs.maxWidth - 200));
    m_titleRow->addWidget(title, 0);
    m_titleRow->addStretch(1);
    m_titles->addLayout(m_titleRow);
    if (m_inputs.subtitle) {
        m_titles->addSpacing(2);
        auto *subtitle = new QLabel(*m_inputs.subtitle, m_header);
        subtitle->setObjectName(QStringLiteral("dialogSubtitle"));
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setWordWrap(true);
        m_titles->addWidget(subtitle);
    }
    m_titles->addStretch(1);
    m_headerRow->addLayout(m_titles, 1);
    if (m_inputs.showCloseButton)
        addCloseButton();
    m_column->addWidget(m_header);

    // Body: the part that shrinks, and scrolls, when the screen is too short.
    m_body = new QScrollArea(m_card);
    m_body->setObjectName(QStringLiteral("dialogBody"));
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    auto *bodyHolder = new QWidget;
    bodyHolder->setObjectName(QStringLiteral("dialogBodyHolder"));
    m_bodyLayout = new QVBoxLayout(bodyHolder);
    m_bodyLayout->setContentsMargins(m_inputs.contentPadding);
    m_body->setWidget(bodyHolder);
    m_column->addWidget(m_body, 1);

    restyle();
}

void CustomAlertDialog::place(Slot slot, QWidget *view)
{
    switch (slot) {
    case Slot::content:
        if (m_content)
            m_content->deleteLater();
        m_content = view;
        m_bodyLayout->addWidget(view);
        break;
    case Slot::action:
        actionRow()->addWidget(view);
        break;
    case Slot::actionsLeading:
        actionRow()->insertWidget(0, view);
        break;
    case Slot::headerLeading:
        if (m_iconBox) {
            delete m_iconBox;
            m_iconBox = nullptr;
        }
        m_headerRow->insertWidget(0, view, 0, m_inputs.stretchHeader ? Qt::Alignment() : Qt::AlignVCenter);
        break;
    case Slot::headerBottom:
        // Above the closing stretch of the title column.
        m_titles->insertSpacing(m_titles->count() - 1, 10);
        m_titles->insertWidget(m_titles->count() - 1, view);
        break;
    case Slot::titleTrailing:
        m_titleRow->insertWidget(1, view, 0, Qt::AlignVCenter);
        break;
    }
}

// The action bar exists once there is something to put in it: a view at its left end, then
// flexible space, then the actions.
QHBoxLayout *CustomAlertDialog::actionRow()
{
    if (!m_actionBar) {
        m_actionBar = new QFrame(m_card);
        m_actionBar->setObjectName(QStringLiteral("dialogActionBar"));
        auto *row = new QHBoxLayout(m_actionBar);
        row->setContentsMargins(24, 16, 24, 16);
        row->setSpacing(12);
        row->addStretch(1);
        m_column->addWidget(m_actionBar);
    }
    return static_cast<QHBoxLayout *>(m_actionBar->layout());
}

QCoro::Task<int> CustomAlertDialog::run()
{
    if (m_inputs.closesOnOutsideClick) {
        // A modal dialog never hears of a click on the windows it blocks: this one is shown
        // without modality and its guard keeps the other windows' input away instead.
        new OutsideClickGuard(this);
        setModal(false);
        setWindowModality(Qt::NonModal);
        show();
    } else {
        open();
    }
    co_return co_await dialogFinished(this);
}

QColor CustomAlertDialog::resolveHeaderColor(const std::optional<QColor> &requested, const QColor &themeHeader)
{
    if (!requested)
        return themeHeader;
    const QRgb rgb = requested->rgba();
    if (rgb == AppColors::dialogHeader.light || rgb == AppColors::dialogHeader.midnight)
        return themeHeader;
    return *requested;
}

QColor CustomAlertDialog::headerColor() const
{
    return resolveHeaderColor(m_inputs.headerColor, AppTheme::dialogHeaderColor(this));
}

// The frame's look is part of the theme's style sheet; only a header colour of the dialog's own
// is set here.
void CustomAlertDialog::restyle()
{
    const QColor own = resolveHeaderColor(m_inputs.headerColor, QColor());
    const QString sheet = own.isValid() ? QStringLiteral("#dialogHeader { background: %1; }").arg(own.name()) : QString();
    if (sheet != m_sheet) {
        m_sheet = sheet;
        m_header->setStyleSheet(sheet);
    }
    m_body->viewport()->setAutoFillBackground(false);
}

QPushButton *CustomAlertDialog::cancelButton(std::function<void()> onPressed, const QWidget *context,
                                             const std::optional<QString> &label)
{
    QPushButton *button = AppButtons::neutral(label.value_or(I18n::tr(QStringLiteral("Annulla"))),
                                              context ? AppButtons::Theme::current : AppButtons::Theme::light);
    button->setObjectName(QStringLiteral("cancelButton"));
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button, [onPressed] { onPressed(); });
    return button;
}

QPushButton *CustomAlertDialog::deleteButton(std::function<void()> onPressed, const QIcon &icon,
                                             const std::optional<QString> &label)
{
    QPushButton *button = AppButtons::danger(label.value_or(I18n::tr(QStringLiteral("Elimina"))), icon);
    button->setObjectName(QStringLiteral("deleteButton"));
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button, [onPressed] { onPressed(); });
    return button;
}

void CustomAlertDialog::addCloseButton()
{
    auto *close = new QToolButton(m_header);
    m_closeButton = close;
    close->setObjectName(QStringLiteral("dialogCloseButton"));
    close->setIcon(AppIcons::icon(AppIcons::Glyph::close, AppTheme::onHeaderColor(), 20));
    close->setIconSize(QSize(20, 20));
    close->setFixedSize(34, 34);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(I18n::tr(QStringLiteral("Chiudi")));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    m_headerRow->addWidget(close, 0, m_inputs.stretchHeader ? Qt::AlignTop : Qt::AlignVCenter);
}

void CustomAlertDialog::setDismissible(bool dismissible)
{
    m_inputs.showCloseButton = dismissible;
    if (dismissible && !m_closeButton)
        addCloseButton();
    if (m_closeButton)
        m_closeButton->setVisible(dismissible);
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
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
    QDialog::changeEvent(event);
}

void CustomAlertDialog::resizeCard(int width)
{
    m_inputs.maxWidth = width;
    m_card->setFixedWidth(width);
    fitToContent();
}

void CustomAlertDialog::showEvent(QShowEvent *event)
{
    fitToContent();
    QDialog::showEvent(event);
    activateWindow();
    // The dialog holds the keyboard from its opening, unless one of its own views asked for the
    // focus first (a name field, say).
    if (!isAncestorOf(focusWidget()))
        setFocus(Qt::PopupFocusReason);
}

void CustomAlertDialog::fitToContent()
{
    // The card is as tall as its content; only when the screen is too short does the body give
    // way (and scroll).
    QWidget *holder = m_body->widget();
    if (QLayout *layout = holder->layout())
        layout->activate();
    const int wanted = holder->hasHeightForWidth() ? holder->heightForWidth(m_inputs.maxWidth) : holder->sizeHint().height();
    int room = wanted;
    if (QScreen *screen = this->screen()) {
        const int chrome = m_header->sizeHint().height() + (m_actionBar ? m_actionBar->sizeHint().height() : 0)
                           + 2 * kShadowMargin;
        room = std::min(wanted, std::max(80, screen->availableGeometry().height() - chrome));
    }
    m_body->setMinimumHeight(room);
    // On a screen too short for the content the body stops at the room left, so the whole
    // dialog stays on screen and only the body scrolls.
    m_body->setMaximumHeight(wanted > room ? room : QWIDGETSIZE_MAX);
    adjustSize();
}

// The shadow is painted around the card rather than made by a graphics effect: an effect
// draws the card through an off-screen picture, where the browser engine's views stay blank,
// and redraws the whole card on every change inside it.
void CustomAlertDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AppTheme::paintShadow(painter, QRectF(m_card->geometry()), kRadius, AppTheme::isDark(this) ? 0.5 : 0.22);
    if (!m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, &CustomAlertDialog::firstShown);
    }
}

bool CustomAlertDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The header stands in for the missing title bar: dragging it moves the dialog. Only mouse
    // events are mouse events: the type is checked before the event is read as one.
    if (watched == m_header) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging)
                move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragOffset);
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
