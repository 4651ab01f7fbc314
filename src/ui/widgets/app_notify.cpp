// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/app_notify.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

namespace {

constexpr int kShadowMargin = 12; // room around a card for its shadow
constexpr int kEdge = 16;         // distance from the window's right and bottom edges
constexpr int kGap = 8;
constexpr int kMinWidth = 280;
constexpr int kMaxWidth = 400;
constexpr Qt::WindowFlags kHostFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                                       | Qt::NoDropShadowWindowHint;

struct State
{
    QList<NotifyItem> items;
    QPointer<QWidget> host;
    QPointer<NotifyHost> entry;
    int nextId = 0;
};

State &state()
{
    static State s;
    return s;
}

void publish(QList<NotifyItem> items)
{
    state().items = std::move(items);
    if (state().entry)
        state().entry->sync(state().items);
}

AppIcons::Glyph glyphFor(NotifyType type)
{
    switch (type) {
    case NotifyType::success:
        return AppIcons::Glyph::checkCircle;
    case NotifyType::error:
        return AppIcons::Glyph::errorCircle;
    case NotifyType::warning:
        return AppIcons::Glyph::warning;
    case NotifyType::info:
        break;
    }
    return AppIcons::Glyph::infoCircle;
}

// The raised rounded card with the accent stripe down its left edge.
class NotifySurface : public QWidget
{
public:
    NotifySurface(QColor accent, QWidget *parent)
        : QWidget(parent)
        , m_accent(accent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(card, AppTheme::color(AppColors::toastSurface));
        p.setClipPath(card);
        p.fillRect(QRect(0, 0, 4, height()), m_accent);
    }

private:
    QColor m_accent;
};

}

QColor AppNotify::accentColor(NotifyType type)
{
    switch (type) {
    case NotifyType::success:
        return AppTheme::color(AppColors::toastSuccess);
    case NotifyType::error:
        return AppTheme::color(AppColors::toastError);
    case NotifyType::warning:
        return AppTheme::color(AppColors::toastWarning);
    case NotifyType::info:
        break;
    }
    return AppTheme::color(AppColors::toastInfo);
}

void AppNotify::setHost(QWidget *window)
{
    State &s = state();
    if (s.host == window)
        return;
    delete s.entry;
    s.items.clear();
    s.host = window;
}

QWidget *AppNotify::host()
{
    return state().host;
}

void AppNotify::success(const QString &message)
{
    show(message, std::nullopt, {}, false, NotifyType::success);
}

void AppNotify::error(const QString &message)
{
    show(message, std::nullopt, {}, false, NotifyType::error);
}

void AppNotify::warning(const QString &message)
{
    show(message, std::nullopt, {}, false, NotifyType::warning);
}

void AppNotify::info(const QString &message, const QString &actionLabel, std::function<void()> onAction)
{
    show(message, actionLabel, std::move(onAction), true, NotifyType::info);
}

void AppNotify::show(const QString &message, const std::optional<QString> &actionLabel,
                     std::function<void()> onAction, bool sticky, NotifyType type)
{
    State &s = state();
    if (!s.host)
        return;
    NotifyItem item;
    item.id = s.nextId++;
    item.message = message;
    item.type = type;
    if (!sticky)
        item.duration = autoClose;
    item.actionLabel = actionLabel;
    item.onAction = std::move(onAction);

    QList<NotifyItem> next = s.items;
    next.append(std::move(item));
    if (next.size() > maxToasts)
        next = next.mid(next.size() - maxToasts);
    if (!s.entry)
        s.entry = new NotifyHost(s.host);
    publish(std::move(next));
}

void AppNotify::_dismiss(int id)
{
    State &s = state();
    QList<NotifyItem> next = s.items;
    next.removeIf([id](const NotifyItem &item) { return item.id == id; });
    publish(std::move(next));
    if (s.items.isEmpty() && s.entry) {
        s.entry->hide();
        s.entry->deleteLater();
        s.entry = nullptr;
    }
}

QList<NotifyItem> AppNotify::items()
{
    return state().items;
}

QWidget *AppNotify::overlay()
{
    return state().entry;
}

NotifyCard::NotifyCard(const NotifyItem &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_timer(new QTimer(this))
    , m_anim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("notifyCard"));
    setAttribute(Qt::WA_Hover);
    const QColor accent = AppNotify::accentColor(item.type);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    m_surface = new NotifySurface(accent, this);
    outer->addWidget(m_surface);

    auto *row = new QHBoxLayout(m_surface);
    row->setContentsMargins(4 + 14, 12, 8, 12);
    row->setSpacing(12);
    m_icon = new QLabel(m_surface);
    m_icon->setPixmap(AppIcons::pixmap(glyphFor(item.type), accent, 20));
    m_icon->setFixedSize(20, 20);
    row->addWidget(m_icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    m_message = new QLabel(item.message, m_surface);
    m_message->setObjectName(QStringLiteral("notifyMessage"));
    m_message->setTextFormat(Qt::PlainText); // messages carry server errors and names
    m_message->setWordWrap(true);
    m_message->setMinimumHeight(20);
    column->addWidget(m_message);
    if (item.actionLabel) {
        auto *action = new QPushButton(*item.actionLabel, m_surface);
        action->setObjectName(QStringLiteral("notifyAction"));
        action->setCursor(Qt::PointingHandCursor);
        action->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; font-weight: 600;"
                                             " border-radius: 6px; padding: 6px 14px; }"
                                             "QPushButton:hover { background: %2; }")
                                  .arg(accent.name(), accent.darker(112).name(), AppTheme::onHeaderColor().name()));
        connect(action, &QPushButton::clicked, this, [this] {
            if (m_closing)
                return;
            if (m_item.onAction)
                m_item.onAction();
            _close();
        });
        column->addWidget(action, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);

    m_closeButton = new QToolButton(m_surface);
    m_closeButton->setObjectName(QStringLiteral("notifyClose"));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setIconSize(QSize(16, 16));
    m_closeButton->setFixedSize(26, 26);
    connect(m_closeButton, &QToolButton::clicked, this, &NotifyCard::_close);
    row->addWidget(m_closeButton, 0, Qt::AlignTop);

    // As wide as the message needs, within the card's bounds.
    const int chrome = 18 + 20 + 12 + 12 + 26 + 8;
    const int textWidth = m_message->fontMetrics().horizontalAdvance(item.message) + 4;
    setFixedWidth(std::clamp(textWidth + chrome, kMinWidth, kMaxWidth) + 2 * kShadowMargin);
    setFixedHeight(heightForWidth(width()) > 0 ? heightForWidth(width()) : sizeHint().height());
    restyle();

    auto *fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(0);
    setGraphicsEffect(fade);
    m_anim->setDuration(int(AppNotify::animation.count()));
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this, fade](const QVariant &v) {
        m_appearance = v.toReal();
        fade->setOpacity(m_appearance);
        Q_EMIT appearanceChanged();
    });
    connect(m_anim, &QVariantAnimation::finished, this, [this] {
        if (m_closing)
            AppNotify::_dismiss(m_item.id);
    });

    // A coarse timer may fire up to 5 % early; the five seconds are a promise to the user.
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &NotifyCard::_close);
    m_anim->start();
    _startTimer();
}

bool NotifyCard::isCountingDown() const
{
    return m_timer->isActive();
}

void NotifyCard::_startTimer()
{
    m_timer->stop();
    if (m_item.duration)
        m_timer->start(*m_item.duration);
}

void NotifyCard::_close()
{
    if (m_closing || !isVisible())
        return;
    m_closing = true;
    m_timer->stop();
    m_anim->stop();
    m_anim->setStartValue(m_appearance);
    m_anim->setEndValue(0.0);
    m_anim->setEasingCurve(QEasingCurve::InCubic);
    m_anim->start();
}

void NotifyCard::enterEvent(QEnterEvent *event)
{
    m_timer->stop();
    QWidget::enterEvent(event);
}

void NotifyCard::leaveEvent(QEvent *event)
{
    if (!m_closing)
        _startTimer();
    QWidget::leaveEvent(event);
}

void NotifyCard::paintEvent(QPaintEvent *)
{
    // The shadow is painted, not a graphics effect: the card's fade already is one, and Qt
    // cannot nest them.
    QPainter p(this);
    AppTheme::paintShadow(p, QRectF(m_surface->geometry()), 10, AppTheme::isDark() ? 0.45 : 0.16);
}

void NotifyCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        restyle();
    QWidget::changeEvent(event);
}

void NotifyCard::restyle()
{
    m_message->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::color(AppColors::toastText).name()));
    m_closeButton->setIcon(AppIcons::icon(AppIcons::Glyph::close, AppTheme::color(AppColors::toastClose), 16));
    m_surface->update();
}

NotifyHost::NotifyHost(QWidget *window)
    : QWidget(window, kHostFlags)
    , m_window(window)
{
    setObjectName(QStringLiteral("notifyHost"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    window->installEventFilter(this);
    attachTo(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window);
}

void NotifyHost::attachTo(QWidget *anchor)
{
    if (m_anchor && m_anchor != m_window)
        m_anchor->removeEventFilter(this);
    m_anchor = anchor;
    if (anchor != m_window)
        anchor->installEventFilter(this);
    if (parentWidget() != anchor)
        setParent(anchor, kHostFlags);
    relayout();
    show();
}

bool NotifyHost::event(QEvent *event)
{
    // A modal dialog opened: move under it, or it would swallow the toasts' clicks and hovers.
    if (event->type() == QEvent::WindowBlocked) {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_anchor)
            QTimer::singleShot(0, this, [this, guard = QPointer<QWidget>(modal)] {
                if (guard && guard->isVisible())
                    attachTo(guard);
            });
    }
    return QWidget::event(event);
}

void NotifyHost::sync(const QList<NotifyItem> &items)
{
    QList<NotifyCard *> next;
    for (const NotifyItem &item : items) {
        auto it = std::find_if(m_cards.begin(), m_cards.end(),
                               [&](NotifyCard *c) { return c->toastId() == item.id; });
        if (it != m_cards.end()) {
            next.append(*it);
            continue;
        }
        auto *card = new NotifyCard(item, this);
        connect(card, &NotifyCard::appearanceChanged, this, &NotifyHost::relayout);
        card->show();
        next.append(card);
    }
    // Cards pushed out of the list go at once, without a closing animation.
    for (NotifyCard *card : std::as_const(m_cards))
        if (!next.contains(card)) {
            card->hide();
            card->deleteLater();
        }
    m_cards = next;
    relayout();
}

bool NotifyHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        relayout();
    // The dialog it hangs from is going away: back to the main window (or the next dialog)
    // before the dialog takes it down with it.
    if (watched == m_anchor && watched != m_window
        && (event->type() == QEvent::Hide || event->type() == QEvent::DeferredDelete)) {
        QWidget *modal = QApplication::activeModalWidget();
        attachTo(modal && modal != watched && modal->isVisible() ? modal : m_window.data());
    }
    return QWidget::eventFilter(watched, event);
}

void NotifyHost::relayout()
{
    QWidget *window = m_window;
    if (!window)
        return;
    int width = 0;
    int height = 0;
    for (NotifyCard *card : std::as_const(m_cards)) {
        width = std::max(width, card->width());
        height += card->height() - 2 * kShadowMargin + kGap;
    }
    height += 2 * kShadowMargin - kGap;
    // The column ends at the window's right edge so that cards slide in from beyond it.
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const int right = origin.x() + window->width();
    const int bottom = origin.y() + window->height() - kEdge + kShadowMargin;
    const int hostWidth = std::max(1, width + kEdge - kShadowMargin + width * 15 / 100);
    setGeometry(right - hostWidth, bottom - height, hostWidth, std::max(1, height));
    const int cardsRight = hostWidth - kEdge + kShadowMargin;
    int y = 0;
    for (NotifyCard *card : std::as_const(m_cards)) {
        const int shift = qRound((1.0 - card->appearance()) * 0.15 * (card->width() - 2 * kShadowMargin));
        card->move(cardsRight - card->width() + shift, y);
        y += card->height() - 2 * kShadowMargin + kGap;
    }
}
