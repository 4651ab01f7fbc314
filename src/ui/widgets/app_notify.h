// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QTimer;
class QVariantAnimation;
class QLabel;
class QToolButton;

enum class NotifyType { success, error, warning, info };

// One toast on screen.
struct NotifyItem
{
    int id = 0;
    QString message;
    NotifyType type = NotifyType::info;
    std::optional<std::chrono::milliseconds> duration; // none: stays until closed
    std::optional<QString> actionLabel;
    std::function<void()> onAction;
};

// Short notices stacked in the bottom-right corner of the main window. Callable from any
// code, with no widget at hand: the toasts go to the window registered with setHost.
class AppNotify
{
public:
    static constexpr std::chrono::milliseconds autoClose{5000};
    static constexpr std::chrono::milliseconds animation{220};
    static constexpr int maxToasts = 5;

    // The window that shows the toasts (the application's main window). Until one is set, or
    // after it is gone, toasts are dropped.
    static void setHost(QWidget *window);
    static QWidget *host();

    static void success(const QString &message);
    static void error(const QString &message);
    static void warning(const QString &message);
    // Stays until closed or until its action is pressed.
    static void info(const QString &message, const QString &actionLabel, std::function<void()> onAction);
    static void show(const QString &message, const std::optional<QString> &actionLabel,
                     std::function<void()> onAction, bool sticky, NotifyType type);

    // Removes a toast once its card has finished closing.
    static void _dismiss(int id);

    // The toasts on screen, oldest first, and the overlay that shows them (null when none).
    static QList<NotifyItem> items();
    static QWidget *overlay();

    static QColor accentColor(NotifyType type);
};

// One toast's card: fades and slides in, counts down unless hovered, fades out on close.
class NotifyCard : public QWidget
{
    Q_OBJECT
public:
    NotifyCard(const NotifyItem &item, QWidget *parent);

    int toastId() const { return m_item.id; }
    bool isCountingDown() const;
    bool isClosing() const { return m_closing; }
    // 0 hidden and shifted right, 1 in place.
    qreal appearance() const { return m_appearance; }

    void _close();

Q_SIGNALS:
    void appearanceChanged();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _startTimer();
    void restyle();

    NotifyItem m_item;
    QTimer *m_timer;
    QVariantAnimation *m_anim;
    QWidget *m_surface;
    QLabel *m_icon;
    QLabel *m_message = nullptr;
    QToolButton *m_closeButton = nullptr;
    qreal m_appearance = 0;
    bool m_closing = false;
};

// The column of cards, pinned 16 points from the right and bottom edges of the host window.
// It is a small window of its own so that it stays above dialogs too; while a modal dialog is
// open it hangs from that dialog, so that modality does not block its buttons.
class NotifyHost : public QWidget
{
    Q_OBJECT
public:
    explicit NotifyHost(QWidget *window);

    void sync(const QList<NotifyItem> &items);
    QList<NotifyCard *> cards() const { return m_cards; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attachTo(QWidget *anchor);
    void relayout();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_anchor;
    QList<NotifyCard *> m_cards;
};
