// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QList>
#include <optional>

class BusySpinner;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QStackedWidget;
class SenderAccountsNotifier;
class TestEmailSender;
class UserIdentity;

// Sends one real copy of the message being designed to any address, through a sender account
// whose connection test passed, so the user sees how a mail client shows it. The copy is the
// HTML as it is: no placeholder resolved, no tracking, no unsubscribe link or header. Failures
// stay in the dialog's error box for another try. Closes accepted once a copy went out.
class SendTestEmailDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString subject;
        QString html;
    };

    SendTestEmailDialog(Inputs inputs, SenderAccountsNotifier &accounts, TestEmailSender &sender,
                        UserIdentity &identity, QWidget *parent = nullptr);

    // Opens the dialog over `parent`'s window; true when a copy was sent.
    static QCoro::Task<bool> ask(Inputs inputs, SenderAccountsNotifier &accounts, TestEmailSender &sender,
                                 UserIdentity &identity, QWidget *parent);

    // The send button's action.
    QCoro::Task<> send();

    bool isSending() const { return m_sending; }
    std::optional<QString> errorText() const { return m_error; }
    std::optional<QString> fieldError() const { return m_fieldError; }
    std::optional<SenderAccountModel> chosenAccount() const;
    // The accounts on offer in the drop-down, in the list's order.
    QList<SenderAccountModel> verifiedAccounts() const;
    // What the body shows in place of the form: a spinner, the load error or the advice.
    bool showsForm() const;
    QString notice() const;

    QComboBox *accountBox() const { return m_accountBox; }
    QLineEdit *recipientField() const { return m_recipient; }
    QPushButton *sendButton() const { return m_sendButton; }
    BusySpinner *loadingSpinner() const { return m_loadingSpinner; }

    static bool isAddress(const QString &text);

protected:
    void firstShown() override;

private:
    void render();
    void renderForm(const QList<SenderAccountModel> &verified);
    void showPage(QWidget *page);
    static QString shownError(const std::exception_ptr &error);

    Inputs m_inputs;
    SenderAccountsNotifier &m_accounts;
    TestEmailSender &m_sender;
    UserIdentity &m_identity;
    std::optional<qint64> m_chosenId;
    bool m_sending = false;
    std::optional<QString> m_error;
    std::optional<QString> m_fieldError;
    QList<qint64> m_offeredIds; // the drop-down's accounts, to rebuild it only when they change

    QStackedWidget *m_pages = nullptr;
    QWidget *m_loadingPage = nullptr;
    BusySpinner *m_loadingSpinner = nullptr;
    QWidget *m_noticePage = nullptr;
    QLabel *m_noticeIcon = nullptr;
    QLabel *m_notice = nullptr;
    QWidget *m_formPage = nullptr;
    QComboBox *m_accountBox = nullptr;
    QLineEdit *m_recipient = nullptr;
    QLabel *m_fieldErrorLabel = nullptr;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_sendButton = nullptr;
    BusySpinner *m_sendSpinner = nullptr;
};
