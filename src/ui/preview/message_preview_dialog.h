// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QColor>
#include <QVariant>
#include <optional>

class EmailPreviewCard;
class QToolButton;

// The dialog's body: the subject band with the view toggle above the preview card.
class MessagePreviewBody : public QWidget
{
    Q_OBJECT
public:
    MessagePreviewBody(const QString &subject, const QString &html, const std::optional<OrderedJson> &pageProps);

    bool isMobile() const { return m_mobile; }
    void setMobile(bool mobile);
    EmailPreviewCard *card() const { return m_card; }
    // The height the body asks for; it gives way (down to a minimum) on a shorter screen.
    void setPreferredHeight(int height);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

private:
    void restyleToggle();

    int m_preferredHeight = 0;
    QString m_html;
    std::optional<OrderedJson> m_pageProps;
    bool m_mobile = false;
    EmailPreviewCard *m_card = nullptr;
    QToolButton *m_desktop = nullptr;
    QToolButton *m_smartphone = nullptr;
};

// A message as it will be delivered: the subject above an EmailPreviewCard with a
// "Desktop" / "Smartphone" toggle. run() completes with the result of the action pressed, or
// QDialog::Rejected for the close button and Escape.
class MessagePreviewDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Action
    {
        QPushButton *button = nullptr;
        int result = QDialog::Rejected;
    };

    struct Inputs
    {
        QString subject;
        QString html;
        std::optional<OrderedJson> pageProps;
        std::optional<QString> title;
        std::optional<QString> subtitle;
        QList<Action> actions;
    };

    explicit MessagePreviewDialog(Inputs inputs, QWidget *parent = nullptr);

    // A colour from an ARGB integer, a QColor or "#RRGGBB" / "#AARRGGBB" / "transparent" text.
    static std::optional<QColor> parseColor(const QVariant &value);

    bool isMobile() const;
    void setMobile(bool mobile);
    EmailPreviewCard *card() const;

    // The dialog's size for a window of `window` size.
    static QSize sizeFor(const QSize &window);

private:
    static CustomAlertDialog::Inputs frameInputs(const Inputs &inputs, QWidget *parent);

    MessagePreviewBody *m_body = nullptr;
};
