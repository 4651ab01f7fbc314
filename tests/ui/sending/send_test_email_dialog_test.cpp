// SPDX-License-Identifier: GPL-3.0-or-later
// The test-send dialog: the accounts it offers, the recipient's check, the refusals it shows in
// place of a send, a copy delivered to a real SMTP server as designed, and a send that outlives
// the dialog.
#include "core/database/db_helper.h"
#include "core/foundation/app_exception.h"
#include "core/net/http_client.h"
#include "core/net/smtp_client.h"
#include "core/state/sender_accounts_notifier.h"
#include "core/services/sending_service.h"
#include "core/services/user_identity.h"
#include "support/campaign_rows.h"
#include "support/fake_clock.h"
#include "support/mime_reader.h"
#include "support/smtp_peer.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/sending/send_test_email_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using CampaignRows::Account;

// Hands the dialog a user address chosen by the test. Both coroutines finish without suspending,
// so the lookup needs no account or network.
class Identity : public UserIdentity
{
public:
    QCoro::Task<QString> getTrackingId() override { co_return QString(); }
    QCoro::Task<std::optional<QString>> getEmail() override { co_return email; }
    // Unset by default, which stands for a user with no known address. The dialog then has nothing
    // from here to propose, so the other tests see just the accounts' addresses.
    std::optional<QString> email;
};

// Records the copies it is asked for; a send can fail, or wait for the test's clock.
class RecordingSender : public TestEmailSender
{
public:
    // One request as the sender received it. The fields are copies, so they can still be checked
    // after the dialog that made the request is gone.
    struct Call
    {
        QString html, recipient, subject;
        qint64 accountId;
    };

    // Asks the production rule of SendingService instead of returning a fixed answer, so the kind
    // of the chosen account and the HTML decide the refusal just as they do outside the tests. An
    // empty result lets the send go on.
    std::optional<QString> inlineImagesRefusal(const QString &kind, const QString &html) const override
    {
        if (SendingService::isBlockedForInlineImages(kind, html))
            return SendingService::inlineImagesBlockedMessage();
        return std::nullopt;
    }
    // Records first, then waits, then fails, so a send that ends in an exception still counts as
    // one call. The parameters are taken by value because the coroutine may stay suspended after
    // the dialog has been destroyed, and references into it would dangle.
    QCoro::Task<> sendTestEmail(QString html, QString recipient, SenderAccountModel account, QString subject) override
    {
        calls.append({html, recipient, subject, account.id.value_or(0)});
        // With a clock set, the send stays suspended here until the test advances that clock by
        // one second. Without one the coroutine runs straight to its end.
        if (waitOn)
            co_await waitOn->sleep(std::chrono::seconds(1));
        // An exception_ptr keeps the exact type of what it holds, so one field serves for both
        // AppException and std::runtime_error, and the dialog's own handling of each is exercised.
        if (failure)
            std::rethrow_exception(failure);
    }

    QList<Call> calls;
    std::exception_ptr failure;
    // Not owned. The clock has to live for as long as a send is suspended on it.
    FakeClock *waitOn = nullptr;
};

// Each test inserts account rows, opens a dialog over them, presses Send and reads back either
// what the sender recorded or what the dialog shows. The rows reach the dialog through the
// notifier, so a change made while a dialog is open needs refreshAccounts() before the dialog can
// follow it. Dialogs are local to the test bodies and are therefore destroyed before the members
// they refer to.
class SendTestEmailDialogTest : public ::testing::Test
{
protected:
    SendTestEmailDialogTest()
    {
        // The database is shared by the whole process. Rows left by an earlier test would change
        // the number of accounts offered and which one comes first.
        db().execute(QStringLiteral("DELETE FROM AC01_ACCOUNT_MITTENTI"));
        window.resize(1000, 700);
        window.show();
        AppNotify::setHost(&window);
    }
    // The destructor body runs before the members are destroyed, so the toasts let go of the
    // window while it still exists.
    ~SendTestEmailDialogTest() override { AppNotify::setHost(nullptr); }

    static DbConnection &db() { return DbHelper::instance().database(); }

    // Inserts an account and returns its id. The default, verified = 1, is the state that makes an
    // account eligible; tests pass 0 or 2 for one that is not. The port matters just to the tests
    // that use a real SMTP client.
    qint64 account(const QString &name, const QString &email, int verified = 1, const QString &kind = QStringLiteral("SMTP"),
                   int port = 0)
    {
        return CampaignRows::addAccount(db(), {.kind = kind, .port = port, .verified = verified, .name = name,
                                               .senderEmail = email});
    }

    // The caller owns the dialog even though the window is its Qt parent: deleting a child removes
    // it from its parent, so the window does not delete it a second time. The sender is passed by
    // reference and must outlive the dialog.
    std::unique_ptr<SendTestEmailDialog> open(TestEmailSender &through, const QString &subject = QStringLiteral("Novità"),
                                              const QString &html = QStringLiteral("<p>Ciao {{NOME}}</p>"))
    {
        // Loads the rows the test has just inserted. It has to come before the dialog is built,
        // which starts from what the notifier holds.
        accounts.refreshAccounts();
        auto dialog = std::make_unique<SendTestEmailDialog>(SendTestEmailDialog::Inputs{subject, html}, accounts, through,
                                                            identity, &window);
        dialog->show();
        return dialog;
    }

    // Presses Send and runs the event loop until the dialog is no longer sending. A refusal starts
    // no send, so the wait ends at once and the same helper serves for accepted and refused
    // attempts. A timeout marks the test as failed but lets it continue.
    void sendAndSettle(SendTestEmailDialog &dialog)
    {
        QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isSending(); }, 30000));
    }

    QWidget window;
    SenderAccountsNotifier accounts;
    RecordingSender sender;
    Identity identity;
};

}

// Two situations leave the form hidden and each has its own advice: no account at all, and
// accounts of which none has passed its connection test.
TEST_F(SendTestEmailDialogTest, withoutAVerifiedAccountTheBodyAdvisesAndTheButtonDoesNothing)
{
    const QString none = QStringLiteral("Nessun account mittente configurato. Aggiungi e verifica un account nella "
                                        "gestione account prima di effettuare un invio di prova.");
    const QString untested = QStringLiteral(
        "Nessun account mittente risulta testato con successo (Verificato = 1). Esegui il \"Test Connessione\" del tuo "
        "account nella finestra di gestione account prima di procedere con l'invio di prova.");
    // The values 0 and 2 are both present to show that the form asks for exactly 1: a failed test,
    // stored as 2, counts no more than one that was not run.
    account(QStringLiteral("Mai provato"), QStringLiteral("a@corvane.test"), 0);
    account(QStringLiteral("Prova fallita"), QStringLiteral("b@corvane.test"), 2);
    auto dialog = open(sender);
    EXPECT_FALSE(dialog->showsForm());
    EXPECT_EQ(dialog->notice(), untested);
    sendAndSettle(*dialog);
    EXPECT_TRUE(sender.calls.isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    db().execute(QStringLiteral("DELETE FROM AC01_ACCOUNT_MITTENTI"));
    // The dialog is already open here, so the new notice shows that it follows the notifier and
    // does not just read the accounts once at the start.
    accounts.refreshAccounts();
    EXPECT_EQ(dialog->notice(), none);

    // An account verified meanwhile brings the form.
    account(QStringLiteral("Buono"), QStringLiteral("ok@corvane.test"));
    accounts.refreshAccounts();
    EXPECT_TRUE(dialog->showsForm());
}

TEST_F(SendTestEmailDialogTest, theFirstVerifiedAccountIsChosenAndABlankFieldTakesTheChosenSender)
{
    // Inserted ahead of the two good ones, so a list that failed to filter would have three
    // entries and start with this account.
    account(QStringLiteral("Non verificato"), QStringLiteral("zero@corvane.test"), 0);
    const qint64 first = account(QStringLiteral("Primo"), QStringLiteral("primo@corvane.test"));
    const qint64 second = account(QStringLiteral("Secondo"), QStringLiteral("secondo@corvane.test"));
    auto dialog = open(sender);
    ASSERT_TRUE(dialog->showsForm());
    ASSERT_EQ(dialog->accountBox()->count(), 2);
    // The sender's name, and the address it sends from.
    EXPECT_EQ(dialog->accountBox()->itemText(0), QStringLiteral("Corvane News (primo@corvane.test)"));
    EXPECT_EQ(dialog->chosenAccount()->id, first);
    EXPECT_EQ(dialog->recipientField()->text(), QStringLiteral("primo@corvane.test"));

    // Opening the dialog has already filled in the first sender's address. The field must be
    // emptied, because a change of account replaces a blank recipient and leaves other text alone.
    dialog->recipientField()->clear();
    dialog->accountBox()->setCurrentIndex(1);
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex(), so the
    // test emits it to stand in for the pick.
    Q_EMIT dialog->accountBox()->activated(1);
    EXPECT_EQ(dialog->chosenAccount()->id, second);
    EXPECT_EQ(dialog->recipientField()->text(), QStringLiteral("secondo@corvane.test"));

    // A typed address stays when the account changes.
    dialog->recipientField()->setText(QStringLiteral("io@altrove.test"));
    Q_EMIT dialog->accountBox()->activated(0);
    EXPECT_EQ(dialog->recipientField()->text(), QStringLiteral("io@altrove.test"));
}

// An account with a long address keeps the form inside the dialog's card: the drop-down shows
// the label cut short and the fields and the error box end at the card's padding.
TEST_F(SendTestEmailDialogTest, aLongAccountLabelKeepsTheFormInsideTheCard)
{
    account(QStringLiteral("Ufficio"), QStringLiteral("newsletter.marketing.lombardia@azienda-di-esempio-molto-lunga.it"));
    // The failure is there to bring up the error box with a long text, the third of the widgets
    // measured below.
    sender.failure = std::make_exception_ptr(AppException(QStringLiteral("Errore SMTP: il server ha rifiutato il destinatario "
                                                                         "(550 5.1.1 Mailbox unavailable)")));
    auto dialog = open(sender);
    ASSERT_TRUE(dialog->showsForm());
    dialog->recipientField()->setText(QStringLiteral("mario@example.it"));
    sendAndSettle(*dialog);
    ASSERT_TRUE(dialog->errorText().has_value());
    auto *card = dialog->findChild<QFrame *>(QStringLiteral("dialogCard"));
    ASSERT_NE(card, nullptr);
    auto *errorBox = dialog->findChild<QFrame *>(QStringLiteral("testSendErrorBox"));
    for (QWidget *view : {static_cast<QWidget *>(dialog->accountBox()), static_cast<QWidget *>(dialog->recipientField()),
                          static_cast<QWidget *>(errorBox)}) {
        SCOPED_TRACE(view->objectName().toStdString());
        // Maps the widget's right edge into the card's coordinates and compares it with the card's
        // width less 24 pixels of padding. In a card 500 wide, for example, an edge at 476 passes
        // and one at 477 fails.
        EXPECT_LE(view->mapTo(card, QPoint(view->width(), 0)).x(), card->width() - 24);
    }
}

TEST_F(SendTestEmailDialogTest, theUsersOwnAddressFillsABlankFieldWhenThereIsOne)
{
    // No account row is added, so the user's address has no sender's address to compete with. The
    // spaces around it must be gone when it reaches the field.
    identity.email = QStringLiteral("  titolare@corvane.test ");
    auto dialog = open(sender);
    ASSERT_FALSE(dialog->showsForm()); // no account proposes its own address
    // The address comes from a coroutine and may arrive after the dialog is shown, so the test
    // polls for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->recipientField()->text().isEmpty(); }, 3000));
    EXPECT_EQ(dialog->recipientField()->text(), QStringLiteral("titolare@corvane.test"));
}

// Wrong text typed in the field is reported when Send is pressed, and the sender is then not
// called. Accepted text goes out with its outer spaces removed.
TEST_F(SendTestEmailDialogTest, theRecipientIsCheckedOnlyWhenSending)
{
    account(QStringLiteral("Primo"), QStringLiteral("primo@corvane.test"));
    const struct
    {
        QString typed;
        std::optional<QString> fieldError;
        QString sentTo;
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("Inserisci l'email destinatario"), {}},
        {QStringLiteral("mario@localhost"), QStringLiteral("Formato email non valido"), {}},
        {QStringLiteral("mario rossi@example.it"), QStringLiteral("Formato email non valido"), {}},
        {QStringLiteral("@example.it"), QStringLiteral("Formato email non valido"), {}},
        {QStringLiteral(" mario@example.it "), std::nullopt, QStringLiteral("mario@example.it")},
        {QStringLiteral("mario@example.it, e altro"), std::nullopt, QStringLiteral("mario@example.it, e altro")},
        {QStringLiteral("o'neil+news@mail-1.example.IT"), std::nullopt, QStringLiteral("o'neil+news@mail-1.example.IT")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        sender.calls.clear();
        auto dialog = open(sender);
        // Replaces the account's own address, which the dialog proposed on opening.
        dialog->recipientField()->setText(c.typed);
        sendAndSettle(*dialog);
        EXPECT_EQ(dialog->fieldError(), c.fieldError);
        // One call for an accepted address and none for a refused one, so a field error shown next
        // to a send that went out anyway would be caught.
        EXPECT_EQ(sender.calls.size(), c.fieldError ? 0 : 1);
        if (!c.fieldError) {
            EXPECT_EQ(sender.calls[0].recipient, c.sentTo);
        }
    }
}

TEST_F(SendTestEmailDialogTest, aSentCopyClosesTheDialogAndABlankSubjectIsMarkedAsATest)
{
    account(QStringLiteral("Primo"), QStringLiteral("primo@corvane.test"));
    // The subject is trimmed and its placeholder left as it is: "  Novità {{NOME}} " becomes
    // "Novità {{NOME}}". Three spaces trim to nothing, and the test marker takes their place.
    const struct
    {
        QString subject;
        QString sent;
    } cases[] = {{QStringLiteral("  Novità {{NOME}} "), QStringLiteral("Novità {{NOME}}")},
                 {QStringLiteral("   "), QStringLiteral("[Invio di Prova]")}};
    for (const auto &c : cases) {
        sender.calls.clear();
        auto dialog = open(sender, c.subject);
        // The recipient is not touched, so the copy goes to the address proposed for the account,
        // the one the toast names below.
        sendAndSettle(*dialog);
        ASSERT_EQ(sender.calls.size(), 1);
        EXPECT_EQ(sender.calls[0].subject, c.sent);
        EXPECT_EQ(sender.calls[0].html, QStringLiteral("<p>Ciao {{NOME}}</p>"));
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Reads the newest toast, since the one from the previous round of the loop may still be
        // listed.
        EXPECT_EQ(AppNotify::items().constLast().message,
                  QStringLiteral("Email di prova inviata con successo a primo@corvane.test"));
    }
}

TEST_F(SendTestEmailDialogTest, refusalsAndFailuresStayInTheErrorBoxForAnotherTry)
{
    // The kind matters: the rule for embedded pictures looks at it together with the HTML, and
    // this pair is one it blocks.
    account(QStringLiteral("Brevo"), QStringLiteral("brevo@corvane.test"), 1, QStringLiteral("BREVO"));
    const QString withPicture = QStringLiteral("<img src=\"data:image/png;base64,iVBORw0KGgo=\">");
    auto refused = open(sender, QStringLiteral("Foto"), withPicture);
    sendAndSettle(*refused);
    // The refusal is decided before the sender is asked for a copy, so nothing has been recorded
    // although Send was pressed.
    EXPECT_TRUE(sender.calls.isEmpty());
    EXPECT_EQ(refused->errorText(), SendingService::inlineImagesBlockedMessage());
    EXPECT_TRUE(refused->isVisible());

    // These rows fail inside the sender, which the default HTML without a picture allows them to
    // reach. A plain standard exception must show its own text just as an AppException does.
    const struct
    {
        std::exception_ptr error;
        QString shown;
    } cases[] = {
        {std::make_exception_ptr(AppException(QStringLiteral("Autenticazione non riuscita"))),
         QStringLiteral("Autenticazione non riuscita")},
        {std::make_exception_ptr(std::runtime_error("socket closed")), QStringLiteral("socket closed")},
    };
    for (const auto &c : cases) {
        sender.failure = c.error;
        auto dialog = open(sender);
        sendAndSettle(*dialog);
        EXPECT_EQ(dialog->errorText(), c.shown);
        EXPECT_TRUE(dialog->isVisible());
        // The button and the field must be usable again after a failure, or the user could not
        // correct the address and retry.
        EXPECT_TRUE(dialog->sendButton()->isEnabled());
        EXPECT_TRUE(dialog->recipientField()->isEnabled());
        // Picking an account clears the error.
        Q_EMIT dialog->accountBox()->activated(0);
        EXPECT_FALSE(dialog->errorText().has_value());
    }
}

TEST_F(SendTestEmailDialogTest, whileSendingTheControlsAreLockedAndAClosedDialogShowsNoOutcome)
{
    account(QStringLiteral("Primo"), QStringLiteral("primo@corvane.test"));
    FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    sender.waitOn = &clock;
    auto dialog = open(sender);
    // Clicks directly instead of through sendAndSettle(), which would wait for an end that cannot
    // come until the clock moves.
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog->isSending());
    EXPECT_FALSE(dialog->sendButton()->isEnabled());
    EXPECT_EQ(dialog->sendButton()->text(), QStringLiteral("Invio in corso..."));
    EXPECT_FALSE(dialog->accountBox()->isEnabled());
    EXPECT_FALSE(dialog->recipientField()->isEnabled());
    // A second press while sending sends nothing more.
    QCoro::waitFor(dialog->send());
    EXPECT_EQ(sender.calls.size(), 1);

    const qsizetype toasts = AppNotify::items().size();
    // The order is the point of the test: the dialog is closed and destroyed while its send is
    // suspended, and then the clock lets the send finish. The continuation must not touch the dead
    // dialog or add a toast.
    dialog->reject();
    dialog.reset();
    clock.advance(std::chrono::seconds(1));
    // Gives work queued by the resumed send a chance to run before the toasts are counted again.
    QCoreApplication::processEvents();
    EXPECT_EQ(AppNotify::items().size(), toasts);
}

TEST_F(SendTestEmailDialogTest, theCopyArrivesAsDesignedWithoutTrackingOrUnsubscribeHeaders)
{
    // Takes the message on a local port, so the copy passes through the real service and SMTP
    // client and is checked in the form in which it was delivered.
    SmtpPeer peer({});
    account(QStringLiteral("Locale"), QStringLiteral("news@corvane.test"), 1, QStringLiteral("SMTP"), peer.port());
    SendingOptions options;
    // Tracking is fully configured on purpose. Without these values the absence of the tracking
    // host in the received HTML would prove nothing.
    options.tracking = {QStringLiteral("https://tracking.corvane.test"), QStringLiteral("w"), QStringLiteral("n"),
                        QStringLiteral("t")};
    options.smtpConnectTimeoutMs = 3000;
    options.smtpTimeoutMs = 15000;
    HttpClient http;
    SendingService service(options, http, std::make_unique<CurlSmtpClient>());
    const QString html = QStringLiteral("<html><body><p>Ciao {{NOME}} da {{CITTA}}</p>"
                                        "<a href=\"https://shop.example.com/\">Negozio</a> "
                                        "<a href=\"{{UNSUBSCRIBE_URL}}\">Disiscriviti</a></body></html>");
    auto dialog = open(service, QStringLiteral("Prova per {{NOME}}"), html);
    dialog->recipientField()->setText(QStringLiteral("dest@example.test"));
    sendAndSettle(*dialog);
    // Stops here if the send failed and prints the dialog's error, since the checks below need a
    // delivered message.
    ASSERT_EQ(dialog->result(), QDialog::Accepted) << dialog->errorText().value_or(QString()).toStdString();

    ASSERT_EQ(peer.messages().size(), 1);
    const ParsedMail mail = parseMail(peer.messages()[0].bytes);
    EXPECT_EQ(mail.subject, QStringLiteral("Prova per {{NOME}}"));
    EXPECT_EQ(mail.to, QStringLiteral("dest@example.test"));
    // A null value means that the header is absent, not merely empty.
    EXPECT_TRUE(mail.header(QStringLiteral("List-Unsubscribe")).isNull());
    EXPECT_TRUE(mail.header(QStringLiteral("List-Unsubscribe-Post")).isNull());
    const ParsedMail::Part *part = mail.part(QStringLiteral("text/html"));
    ASSERT_NE(part, nullptr);
    const QString received = QString::fromUtf8(part->content);
    // The placeholders arrive unfilled and both links keep their targets: a test copy shows the
    // design itself, not the version made for one contact.
    EXPECT_TRUE(received.contains(QStringLiteral("Ciao {{NOME}} da {{CITTA}}")));
    EXPECT_TRUE(received.contains(QStringLiteral("href=\"https://shop.example.com/\"")));
    EXPECT_TRUE(received.contains(QStringLiteral("href=\"{{UNSUBSCRIBE_URL}}\"")));
    EXPECT_FALSE(received.contains(QStringLiteral("tracking.corvane.test")));
}

TEST_F(SendTestEmailDialogTest, anUnreachableServerIsReportedWithoutThePrefix)
{
    // A port nobody listens on: the transport tries three times, then gives up.
    account(QStringLiteral("Spento"), QStringLiteral("news@corvane.test"), 1, QStringLiteral("SMTP"), 1);
    SendingOptions options;
    // Keeps each connection attempt short, so that the repeated tries fit into the 30 seconds
    // sendAndSettle() allows.
    options.smtpConnectTimeoutMs = 2000;
    HttpClient http;
    SendingService service(options, http, std::make_unique<CurlSmtpClient>());
    auto dialog = open(service);
    sendAndSettle(*dialog);
    EXPECT_TRUE(dialog->isVisible());
    const QString shown = dialog->errorText().value_or(QString());
    // Checks the start of the text, so anything placed in front of the message would fail. The
    // address is the one the row helper gives an account by default, as no host is passed above.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Impossibile raggiungere il server SMTP \"127.0.0.1\""))) << shown.toStdString();
}
