// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sending/send_test_email_dialog.h"

#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"
#include "core/state/sender_accounts_notifier.h"
#include "core/services/test_email_sender.h"
#include "core/services/user_identity.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/eliding_combo_box.h"
#include "ui/widgets/user_action.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// Drives a dialog with three stacked pages: a spinner, a notice and the form. User actions and the
// accounts notifier change the state, and render() then picks the page from the accounts' state
// and copies the choice, the errors and the sending flag into the widgets. send() checks the
// recipient, the account and the inline images in that order, awaits the sender, then either shows
// the failure on the form or accepts the dialog. The coroutines that go on after an await hold a
// QPointer to the dialog, because it can be closed or destroyed while they wait.
QString colorRule(const QColor &color)
{
    // HexArgb writes the alpha first (#AARRGGBB), the order Qt style sheets read, so a translucent
    // colour keeps its alpha.
    return QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
}

// A label with a glyph in front of it, above a field.
QWidget *captioned(const QString &text, Glyph glyph)
{
    // The row has no parent until the caller adds it to a layout, which then takes it over.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(glyph, AppTheme::color(AppColors::glyph), 16));
    layout->addWidget(icon);
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    layout->addWidget(label, 1);
    return row;
}

QString accountLabel(const SenderAccountModel &account)
{
    QString name = account.displayName();
    if (name.isEmpty())
        name = account.nomeConfigurazione;
    return name + QStringLiteral(" (") + account.emailMittente + QLatin1Char(')');
}

}

// Builds every widget once. Texts, icons and visibility that depend on state are left to render(),
// which the constructor calls last, when all the pointers it uses are set.
SendTestEmailDialog::SendTestEmailDialog(Inputs inputs, SenderAccountsNotifier &accounts, TestEmailSender &sender,
                                         UserIdentity &identity, QWidget *parent)
    : CustomAlertDialog(
          [] {
              // The base class needs its inputs before any member of this class exists, so a
              // lambda called on the spot fills them in.
              CustomAlertDialog::Inputs frame;
              frame.icon = AppIcons::icon(Glyph::flask, AppTheme::onHeaderColor(), 24);
              frame.title = I18n::tr(QStringLiteral("Invio di Prova"));
              frame.subtitle = I18n::tr(QStringLiteral("Invia un'anteprima reale della newsletter per verificare il "
                                                       "rendering visivo e i contenuti."));
              frame.maxWidth = 480;
              return frame;
          }(),
          parent)
    , m_inputs(std::move(inputs))
    , m_accounts(accounts)
    , m_sender(sender)
    , m_identity(identity)
{
    setObjectName(QStringLiteral("sendTestEmailDialog"));
    m_pages = setContent(new QStackedWidget);

    m_loadingPage = new QWidget;
    m_loadingSpinner = new BusySpinner;
    (new QVBoxLayout(m_loadingPage))->addWidget(m_loadingSpinner, 0, Qt::AlignCenter);
    m_pages->addWidget(m_loadingPage);

    m_noticePage = new QWidget;
    auto *noticeRow = new QHBoxLayout(m_noticePage);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(12);
    m_noticeIcon = new QLabel;
    m_noticeIcon->setPixmap(AppIcons::pixmap(Glyph::warning, AppTheme::color(AppColors::toastWarning), 28));
    noticeRow->addWidget(m_noticeIcon, 0, Qt::AlignTop);
    m_notice = new QLabel;
    m_notice->setObjectName(QStringLiteral("testSendNotice"));
    // The notice can carry the message of a load error; as plain text, any markup in it is shown
    // and not interpreted.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    noticeRow->addWidget(m_notice, 1);
    m_pages->addWidget(m_noticePage);

    m_formPage = new QWidget;
    auto *form = new QVBoxLayout(m_formPage);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(6);
    form->addWidget(captioned(I18n::tr(QStringLiteral("Account di Invio (Verificato)")), Glyph::manageAccounts));
    // An account's label (name and address) can be longer than the dialog is wide.
    m_accountBox = new ElidingComboBox;
    m_accountBox->setObjectName(QStringLiteral("testSendAccount"));
    m_accountBox->setMinimumHeight(40);
    form->addWidget(m_accountBox);
    form->addSpacing(12);
    form->addWidget(captioned(I18n::tr(QStringLiteral("Email Destinatario")), Glyph::mail));
    m_recipient = new QLineEdit;
    m_recipient->setObjectName(QStringLiteral("testSendRecipient"));
    m_recipient->setPlaceholderText(QStringLiteral("nome@esempio.it"));
    m_recipient->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_recipient->addAction(AppIcons::icon(Glyph::mail, AppTheme::color(AppColors::hint), 16), QLineEdit::LeadingPosition);
    m_recipient->setMinimumHeight(40);
    form->addWidget(m_recipient);
    m_fieldErrorLabel = new QLabel;
    m_fieldErrorLabel->setObjectName(QStringLiteral("testSendFieldError"));
    m_fieldErrorLabel->setTextFormat(Qt::PlainText);
    m_fieldErrorLabel->setStyleSheet(colorRule(AppTheme::color(AppColors::danger)));
    form->addWidget(m_fieldErrorLabel);

    m_errorBox = new QFrame;
    m_errorBox->setObjectName(QStringLiteral("testSendErrorBox"));
    QColor tint = AppTheme::color(AppColors::danger);
    // Alpha out of 255: 0x1F is 31, about 12 % for the background, and 0x66 below is 102, or 40 %
    // for the border.
    tint.setAlpha(0x1F);
    QColor edge = AppTheme::color(AppColors::danger);
    edge.setAlpha(0x66);
    // The selector names the box itself. A QLabel is a QFrame too, so a bare QFrame rule would
    // also draw the border around the icon and the text inside.
    m_errorBox->setStyleSheet(QStringLiteral("QFrame#testSendErrorBox { background: %1; border: 1px solid %2; "
                                             "border-radius: 8px; }")
                                  .arg(tint.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    auto *errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(12, 10, 12, 10);
    errorRow->setSpacing(10);
    auto *errorIcon = new QLabel;
    errorIcon->setPixmap(AppIcons::pixmap(Glyph::errorCircle, AppTheme::color(AppColors::danger), 20));
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("testSendError"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    // Lets the user select and copy the error text.
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorLabel->setStyleSheet(colorRule(AppTheme::color(AppColors::danger)));
    errorRow->addWidget(m_errorLabel, 1);
    form->addSpacing(8);
    form->addWidget(m_errorBox);
    m_pages->addWidget(m_formPage);

    // Created without a label: render() sets the text and the icon, which change while a send
    // runs.
    m_sendButton = addAction(AppButtons::accent(QString()));
    m_sendButton->setObjectName(QStringLiteral("testSendButton"));
    m_sendButton->setMinimumWidth(170);
    // While sending, the button shows a small spinner in front of its label.
    auto *inside = new QHBoxLayout(m_sendButton);
    // 14 px of margin and the 16 px spinner end at 30 px; the 40 px padding that render() sets
    // while sending starts the label clear of them. Change these numbers together.
    inside->setContentsMargins(14, 0, 0, 0);
    m_sendSpinner = new BusySpinner(m_sendButton);
    m_sendSpinner->setDiameter(16);
    // The spinner shows only while the button is disabled, hence the colour of disabled text.
    m_sendSpinner->setColor(AppTheme::color(AppColors::disabledFilledText));
    inside->addWidget(m_sendSpinner, 0, Qt::AlignVCenter);
    inside->addStretch(1);

    connect(m_sendButton, &QPushButton::clicked, this, [this] { runUserAction(send()); });
    connect(m_recipient, &QLineEdit::returnPressed, this, [this] { runUserAction(send()); });
    // activated comes only from the user's choice, not from setCurrentIndex(), so the render()
    // below cannot set off this handler again. The error box is cleared because it spoke of the
    // previous attempt; the recipient's own error stays, since another account does not change it.
    connect(m_accountBox, &QComboBox::activated, this, [this](int index) {
        m_chosenId = m_accountBox->itemData(index).toLongLong();
        m_error.reset();
        render();
    });
    // With the dialog as the receiver, the connection ends when the dialog is destroyed, even if
    // the notifier lives on.
    connect(&m_accounts, &Notifier::changed, this, &SendTestEmailDialog::render);
    render();
}

QCoro::Task<bool> SendTestEmailDialog::ask(Inputs inputs, SenderAccountsNotifier &accounts, TestEmailSender &sender,
                                           UserIdentity &identity, QWidget *parent)
{
    DialogHandle dialog(
        new SendTestEmailDialog(std::move(inputs), accounts, sender, identity, parent ? parent->window() : nullptr));
    // True only when send() accepted the dialog. If the user closes it during a send, the answer
    // is false although the copy may still go out.
    co_return co_await dialog->run() == QDialog::Accepted;
}

void SendTestEmailDialog::firstShown()
{
    // The accounts may have been verified since the list was read.
    m_accounts.refreshAccounts();
    // The lambda captures nothing on purpose. It is a temporary that is gone once the call
    // returns, while the coroutine may still be waiting; parameters live in the coroutine's own
    // frame, captures would not.
    runUserAction([](QPointer<SendTestEmailDialog> self, UserIdentity &identity) -> QCoro::Task<> {
        const std::optional<QString> email = co_await identity.getEmail();
        // After the await the dialog may be destroyed or closed, so `self` is tested before any
        // member is used.
        if (!self || !self->isVisible() || !email || email->trimmed().isEmpty())
            co_return;
        // Text already there wins, whether the user typed it or renderForm() put in the account's
        // address while the identity was being read.
        if (self->m_recipient->text().trimmed().isEmpty())
            self->m_recipient->setText(email->trimmed());
    }(this, m_identity));
}

bool SendTestEmailDialog::isAddress(const QString &text)
{
    // Anchored at the start only: text after a valid address is accepted.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[a-zA-Z0-9.a-zA-Z0-9.!#$%&'*+-/=?^_`{|}~]+@[a-zA-Z0-9\-]+\.[a-zA-Z]+)"));
    return pattern.match(text).hasMatch();
}

QList<SenderAccountModel> SendTestEmailDialog::verifiedAccounts() const
{
    QList<SenderAccountModel> verified;
    // The pointer is null while the state holds no list, so an empty result means either no list
    // yet or no verified account. render() tells the two apart.
    if (const QList<SenderAccountModel> *accounts = m_accounts.state().value())
        for (const SenderAccountModel &account : *accounts)
            if (account.verificato == 1)
                verified.append(account);
    return verified;
}

std::optional<SenderAccountModel> SendTestEmailDialog::chosenAccount() const
{
    // Looked up afresh on each call, so an account that was removed or is no longer verified stops
    // being the choice. The test of m_chosenId keeps an unset choice from matching an account
    // without an id.
    for (const SenderAccountModel &account : verifiedAccounts())
        if (m_chosenId && account.id == m_chosenId)
            return account;
    return std::nullopt;
}

bool SendTestEmailDialog::showsForm() const
{
    // send() relies on this to do nothing while the spinner or the notice is on show.
    return m_pages->currentWidget() == m_formPage;
}

QString SendTestEmailDialog::notice() const
{
    // The label keeps its last text when another page comes up, so the page on show decides and
    // not the label.
    return m_pages->currentWidget() == m_noticePage ? m_notice->text() : QString();
}

void SendTestEmailDialog::showPage(QWidget *page)
{
    // Only the page on show takes room: the dialog is as tall as what it shows.
    for (int index = 0; index < m_pages->count(); ++index) {
        QWidget *each = m_pages->widget(index);
        // A stack asks for the height of its tallest page, but a page whose vertical policy is
        // Ignored counts as zero. Without this the short notice would stand in a dialog as tall as
        // the form.
        each->setSizePolicy(QSizePolicy::Preferred, each == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    m_pages->setCurrentWidget(page);
    // Tells the layouts above the stack that its size hint changed, before fitToContent() runs.
    m_pages->updateGeometry();
    if (isVisible())
        fitToContent();
}

// Safe to repeat at any time, as it only reads the state and writes the widgets. The button is
// updated before the early returns, so it is right on each page. On the spinner and notice pages
// it stays enabled, and a click there ends at the first test of send().
void SendTestEmailDialog::render()
{
    const auto &state = m_accounts.state();
    const bool offersForm = state.hasValue() && !verifiedAccounts().isEmpty();
    m_sendButton->setEnabled(!m_sending);
    m_sendButton->setText(m_sending ? I18n::tr(QStringLiteral("Invio in corso..."))
                                    : I18n::tr(QStringLiteral("Invia")));
    m_sendButton->setIcon(m_sending ? QIcon() : AppIcons::icon(Glyph::send, AppTheme::onHeaderColor(), 16));
    // The spinner takes the icon's place, left of the label.
    m_sendButton->setStyleSheet(m_sending ? QStringLiteral("QPushButton { padding-left: 40px; }") : QString());
    m_sendSpinner->setVisible(m_sending);
    // Tested first: while the state is loading the spinner shows, even if an older list is still
    // held. The form's fields keep their contents behind it.
    if (state.isLoading()) {
        showPage(m_loadingPage);
        return;
    }
    if (const AsyncError *error = state.error()) {
        m_noticeIcon->hide();
        m_notice->setStyleSheet(colorRule(AppTheme::color(AppColors::danger)));
        m_notice->setText(I18n::tr(QStringLiteral("Errore nel caricamento degli account: {error}"),
                                   {{QStringLiteral("error"), error->message}}));
        showPage(m_noticePage);
        return;
    }
    const QList<SenderAccountModel> verified = verifiedAccounts();
    // Loading and error are ruled out by now, and the code below counts on the state holding a
    // list when it dereferences value(). An empty list asks the user to add an account; a list
    // without a verified one asks for the connection test.
    if (!offersForm) {
        m_noticeIcon->show();
        // Takes off the red that an earlier load error may have left on the same label.
        m_notice->setStyleSheet(QString());
        m_notice->setText(
            state.value()->isEmpty()
                ? I18n::tr(QStringLiteral("Nessun account mittente configurato. Aggiungi e verifica un account nella "
                                          "gestione account prima di effettuare un invio di prova."))
                : I18n::tr(QStringLiteral("Nessun account mittente risulta testato con successo (Verificato = 1). "
                                          "Esegui il \"Test Connessione\" del tuo account nella finestra di gestione "
                                          "account prima di procedere con l'invio di prova.")));
        showPage(m_noticePage);
        return;
    }
    renderForm(verified);
    showPage(m_formPage);
}

// `verified` must not be empty, because its first entry is the fallback choice; render() calls
// this only after checking that.
void SendTestEmailDialog::renderForm(const QList<SenderAccountModel> &verified)
{
    // The user's choice survives a refresh of the list as long as that account is still verified.
    if (!chosenAccount())
        m_chosenId = verified.first().id;
    // Only an empty field is filled, so switching to another account leaves a typed recipient
    // alone.
    if (m_recipient->text().trimmed().isEmpty())
        m_recipient->setText(chosenAccount()->emailMittente);

    QList<qint64> ids;
    for (const SenderAccountModel &account : verified)
        ids.append(account.id.value_or(0));
    // render() also runs for errors and for the start and end of a send. Comparing the ids in
    // order avoids clearing the drop-down each time.
    if (ids != m_offeredIds) {
        m_offeredIds = ids;
        m_accountBox->clear();
        const QIcon check = AppIcons::icon(Glyph::checkCircle, AppTheme::color(AppColors::confirm), 16);
        for (const SenderAccountModel &account : verified)
            m_accountBox->addItem(check, accountLabel(account), qlonglong(account.id.value_or(0)));
    }
    // Rows were added in the order of m_offeredIds, so the position of an id is its row: with ids
    // 4 and 9 and 9 chosen, row 1. This also restores the selection that clear() dropped.
    m_accountBox->setCurrentIndex(m_offeredIds.indexOf(m_chosenId.value_or(0)));
    // Locked while sending, so the form keeps showing the account and the address the running send
    // uses.
    m_accountBox->setEnabled(!m_sending);
    m_recipient->setEnabled(!m_sending);
    m_fieldErrorLabel->setText(m_fieldError.value_or(QString()));
    m_fieldErrorLabel->setVisible(m_fieldError.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
}

QString SendTestEmailDialog::shownError(const std::exception_ptr &error)
{
    // The transports' errors are ours and carry their own text: only the prefix goes.
    return AppException::stripPrefix(AppException::textOf(error));
}

QCoro::Task<> SendTestEmailDialog::send()
{
    // Return in the recipient field and the button both lead here; the flag lets only one send run
    // at a time.
    if (m_sending || !showsForm())
        co_return;
    const QString recipient = m_recipient->text().trimmed();
    if (recipient.isEmpty())
        m_fieldError = I18n::tr(QStringLiteral("Inserisci l'email destinatario"));
    else if (!isAddress(recipient))
        m_fieldError = I18n::tr(QStringLiteral("Formato email non valido"));
    else
        m_fieldError.reset();
    // Each refused input renders its error and leaves before m_sending is set, so the form stays
    // usable.
    if (m_fieldError) {
        render();
        co_return;
    }
    // A copy in the coroutine's frame: a refresh of the accounts during the await does not change
    // the account being used.
    const std::optional<SenderAccountModel> account = chosenAccount();
    if (!account) {
        m_error = I18n::tr(QStringLiteral("Seleziona un account mittente valido."));
        render();
        co_return;
    }
    // Depends on both the account's connection type and the HTML, so it can only be asked once an
    // account is settled, and before anything is sent.
    if (const auto refusal = m_sender.inlineImagesRefusal(account->tipoConnessione, m_inputs.html)) {
        m_error = *refusal;
        render();
        co_return;
    }
    // Set before the first await, so no second click can get past the test at the top.
    m_sending = true;
    m_error.reset();
    render();
    // A blank subject is replaced by a fixed one; otherwise the message's own subject goes out
    // trimmed.
    const QString subject = m_inputs.subject.trimmed().isEmpty() ? I18n::tr(QStringLiteral("[Invio di Prova]"))
                                                                  : m_inputs.subject.trimmed();
    // Closing the dialog leaves the send running; its outcome is then shown nowhere.
    QPointer<SendTestEmailDialog> self(this);
    // The exception is kept and handled after the check on `self`, so success and failure both
    // pass that check before a member is touched.
    std::exception_ptr failure;
    try {
        co_await m_sender.sendTestEmail(m_inputs.html, recipient, *account, subject);
    } catch (...) {
        failure = std::current_exception();
    }
    // A destroyed dialog leaves `self` null and a closed one is not visible. In the first case
    // `this` is dangling, so nothing below may move above this line.
    if (!self || !self->isVisible())
        co_return;
    m_sending = false;
    // The dialog stays open with its fields enabled again and the recipient intact, ready for
    // another try.
    if (failure) {
        m_error = shownError(failure);
        render();
        co_return;
    }
    // Closes the dialog first; the message after it uses only the local `recipient` and no member.
    accept();
    AppNotify::success(I18n::tr(QStringLiteral("Email di prova inviata con successo a {email}"),
                                {{QStringLiteral("email"), recipient}}));
}
