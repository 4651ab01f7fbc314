// SPDX-License-Identifier: GPL-3.0-or-later
// The sender and bounce account managers driven through their widgets.
#include "core/accounts/account_checks.h"
#include "core/state/container_fixture.h"
#include "core/foundation/app_exception.h"
#include "core/net/http_client.h"
#include "core/net/smtp_client.h"
#include "core/state/bounce_accounts_notifier.h"
#include "core/state/sender_accounts_notifier.h"
#include "core/services/bounce_processing_service.h"
#include "core/services/sending_service.h"
#include "support/background_fakes.h"
#include "support/pop3_peer.h"
#include "support/smtp_peer.h"
#include "support/test_ca.h"
#include "ui/accounts/account_list_pane.h"
#include "ui/accounts/bounce_account_manager_dialog.h"
#include "ui/accounts/sender_account_manager_dialog.h"
#include "ui/widgets/answering_prompts.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/user_action.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

// Records what the managers ask; each answer is set by the test. A sender test may go to a real
// SMTP server through a sending service of the test's own, a mailbox test to a real POP3 server.
class FakeChecks : public AccountChecks
{
public:
    std::optional<QString> refusal; // thrown by both tests when set
    // Not owned. When null, testSender() ends in success once the recipient is recorded, unless a
    // refusal is set.
    SendingService *sending = nullptr;
    bool realPop3 = false; // log in to the mailbox as the application does, trusting the test CA
    QStringList recipients;
    QList<BounceAccountModel> testedMailboxes;
    QStringList progressTexts{QStringLiteral("Connessione a b@x.it..."), QStringLiteral("Verifica 1 di 2 (b@x.it)")};
    int bounces = 2;
    bool failRun = false;
    std::function<void()> afterProgress; // lets the test look at the manager during the run
    Gate *holdMailboxTest = nullptr;      // a mailbox test waits for it when set

    // The recipient is recorded before the refusal is thrown, so a failing test can still check
    // which address was used.
    QCoro::Task<> testSender(SenderAccountModel account, QString recipient) override
    {
        recipients << recipient;
        if (refusal)
            throw AppException(*refusal);
        if (sending)
            co_await sending->testConnection(account, recipient);
    }
    // The account is recorded before the gate is awaited, so a test can see that the login has
    // begun while it is still held. The refusal comes after the gate, so a held login can also be
    // made to fail late.
    QCoro::Task<> testMailbox(BounceAccountModel account) override
    {
        testedMailboxes << account;
        if (holdMailboxTest)
            co_await holdMailboxTest->wait();
        if (refusal)
            throw AppException(*refusal);
        if (realPop3)
            co_await BounceProcessingService::testConnection(account, std::chrono::seconds(5), TestCa::shared().caFile());
    }
    // Never suspends: each text is reported and afterProgress is called straight after it, while
    // the run is still going on. failRun throws only once the texts have been reported, so a
    // failing run shows its progress first.
    QCoro::Task<int> processBounces(Progress progress) override
    {
        for (const QString &text : progressTexts) {
            progress(text);
            if (afterProgress)
                afterProgress();
        }
        if (failRun)
            throw AppException(QStringLiteral("boom"));
        co_return bounces;
    }
};

// The modal dialog of that name that is open now, or null.
CustomAlertDialog *openDialog(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Hidden top-level widgets are passed over, so a dialog that was closed but not yet
        // deleted does not count as open.
        if (widget->objectName() == name && widget->isVisible())
            return qobject_cast<CustomAlertDialog *>(widget);
    }
    return nullptr;
}

// Waits up to 10 s for the dialog, as it may open only after the event loop has run, then clicks
// the button of that object name. A failed ASSERT leaves only this helper; the calling test goes
// on.
void pressInDialog(const QString &dialog, const QString &button)
{
    CustomAlertDialog *shown = nullptr;
    // The lambda also stores the dialog it finds in shown, which is used once the wait succeeds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = openDialog(dialog)) != nullptr; }, 10000)) << dialog.toStdString();
    auto *pressed = shown->findChild<QPushButton *>(button);
    ASSERT_NE(pressed, nullptr) << button.toStdString();
    QTest::mouseClick(pressed, Qt::LeftButton);
}

// Replaces the text through key events, as a user would, so the line edit emits textEdited(),
// which setText() does not. The Delete key empties the field first, so an empty text clears it
// too.
void type(QLineEdit *edit, const QString &text)
{
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void clickRow(AccountListPane *list, int row)
{
    QTableView *table = list->table();
    // The click goes to the viewport because visualRect() is given in its coordinates and an item
    // view takes its mouse events there.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
}

// GoogleTest builds a new fixture for each test, so recorded calls and prompt answers do not carry
// over. Expectations on accounts read the providers of the scope, that is the stored state, and
// not what the widgets show.
class AccountManagersTest : public ContainerTest
{
protected:
    // Called anew for each check, so that it gives the list as it is after the latest change. The
    // value is dereferenced without a check, so the list must be loaded by then.
    const QList<SenderAccountModel> &senders() { return *scope.read(senderAccountsProvider).state().value(); }
    const QList<BounceAccountModel> &mailboxes() { return *scope.read(bounceAccountsProvider).state().value(); }

    FakeChecks checks;
    AnsweringPrompts prompts;
};

// Fills the fields with the login that the SMTP peer of the first test accepts. The kind is not
// chosen here, so the form must already show the SMTP fields.
void fillSmtp(SenderAccountManagerView &view, int port)
{
    using F = SenderField;
    type(view.textField(F::Name), QStringLiteral("Newsletter"));
    type(view.textField(F::Email), QStringLiteral("news@shop.example"));
    type(view.textField(F::Server), QStringLiteral("127.0.0.1"));
    type(view.textField(F::Port), QString::number(port));
    type(view.textField(F::First), QStringLiteral("user"));
    type(view.textField(F::Second), QStringLiteral("secret"));
}

}

// Follows one account through its states. In verificato, 0 means not tested, 1 passed and 2
// failed: the first save stores 0, the test against the peer makes it 1, and a changed password
// puts it back to 0. In both managers actions().at(2) starts the test and actions().at(3) saves.
TEST_F(AccountManagersTest, aNewSenderIsSavedTestedAgainstTheSmtpPeerAndMarkedVerified)
{
    SmtpPeer peer({.user = QStringLiteral("user"), .password = QStringLiteral("secret"), .rejectRecipients = {}});
    HttpClient http;
    SendingService sending({}, http, std::make_unique<CurlSmtpClient>());
    // From here testSender() sends a real message through this service to the peer.
    checks.sending = &sending;
    SenderAccountManagerView view(scope, checks, prompts);
    // The view has to be shown, since isVisible() is false for every child of a hidden window and
    // the checks on the delete button would mean nothing.
    view.show();

    QTest::mouseClick(view.actions().at(3), Qt::LeftButton); // save an empty form: nothing written
    EXPECT_TRUE(senders().isEmpty());
    EXPECT_EQ(view.errorLabel(SenderField::Email)->text(), QStringLiteral("Campo obbligatorio"));
    EXPECT_EQ(view.errorLabel(SenderField::Server)->text(), QStringLiteral("Host obbligatorio"));

    fillSmtp(view, peer.port());
    QTest::mouseClick(view.actions().at(3), Qt::LeftButton);
    ASSERT_EQ(senders().size(), 1);
    EXPECT_EQ(senders().first().verificato, 0);
    // A saved sender stays open for editing, unlike a new mailbox, whose form is cleared. The test
    // started next therefore updates this stored row.
    EXPECT_EQ(view.formTitle()->text(), QStringLiteral("Modifica Account"));
    EXPECT_TRUE(view.deleteButton()->isVisible());

    QTest::mouseClick(view.actions().at(2), Qt::LeftButton);
    // Waits for either outcome rather than for 1, so a failed test ends the wait at once and the
    // next line prints its stored reason, instead of using up the 20 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return senders().first().verificato != 0; }, 20000));
    ASSERT_EQ(senders().first().verificato, 1) << senders().first().descErrore.value_or(QString()).toStdString();
    // The outcome comes in a modal dialog, which is closed here before the test goes back to the
    // form.
    pressInDialog(QStringLiteral("messageDialog"), QStringLiteral("okButton"));
    EXPECT_EQ(checks.recipients, QStringList({"news@shop.example"})) << "the test message goes to the sender itself";
    EXPECT_EQ(peer.messages().size(), 1);
    // Column 2 holds the test mark in the sender table; in the mailbox table it is column 1.
    EXPECT_EQ(view.list()->model()->data(view.list()->model()->index(0, 2), AccountTableModel::markRole).toInt(), 1);

    // Edited credentials are saved as not tested.
    type(view.textField(SenderField::Second), QStringLiteral("other"));
    QTest::mouseClick(view.actions().at(3), Qt::LeftButton);
    EXPECT_EQ(senders().first().verificato, 0);
    EXPECT_EQ(senders().first().password, QStringLiteral("other"));
}

TEST_F(AccountManagersTest, aFailedSenderTestIsStoredAndShownOnTheRow)
{
    SenderAccountModel stored{.nomeConfigurazione = QStringLiteral("Promo"), .tipoConnessione = QStringLiteral("BREVO"),
                              .emailMittente = QStringLiteral("promo@shop.example "), .apiKey = QStringLiteral("KEY"),
                              .ritardoInvioMs = 800, .limiteOrario = 50, .verificato = 1};
    scope.read(senderAccountsProvider).addAccount(stored);
    checks.refusal = QStringLiteral("Errore Brevo API: 401 - chiave non valida");
    SenderAccountManagerView view(scope, checks, prompts);
    view.show();
    clickRow(view.list(), 0);
    EXPECT_EQ(view.form().kind(), QStringLiteral("BREVO"));
    EXPECT_EQ(view.textField(SenderField::Server), nullptr) << "Brevo shows no server";
    ASSERT_NE(view.textField(SenderField::First), nullptr);
    // For a kind that works with an API key, the first field holds that key instead of a user
    // name.
    EXPECT_EQ(view.textField(SenderField::First)->text(), QStringLiteral("KEY"));

    QTest::mouseClick(view.actions().at(2), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return senders().first().verificato == 2; }, 10000));
    pressInDialog(QStringLiteral("messageDialog"), QStringLiteral("okButton"));
    EXPECT_EQ(checks.recipients, QStringList({"promo@shop.example"}));
    // The stored text has the prefix "Exception: " before the thrown message; the tooltip checked
    // below shows the message without it.
    EXPECT_EQ(senders().first().descErrore, QStringLiteral("Exception: Errore Brevo API: 401 - chiave non valida"));
    EXPECT_EQ(senders().first().ritardoInvioMs, 800) << "a test keeps the pacing";
    EXPECT_EQ(senders().first().limiteOrario, 50);
    const QModelIndex mark = view.list()->model()->index(0, 2);
    EXPECT_EQ(mark.data(AccountTableModel::markRole).toInt(), 2);
    EXPECT_EQ(mark.data(Qt::ToolTipRole).toString(), QStringLiteral("Errore Brevo API: 401 - chiave non valida"));
}

TEST_F(AccountManagersTest, choosingAKindShowsItsFieldsAndDeletingClearsTheForm)
{
    scope.read(senderAccountsProvider).addAccount({.nomeConfigurazione = QStringLiteral("A"),
                                                   .tipoConnessione = QStringLiteral("SMTP"),
                                                   .emailMittente = QStringLiteral("a@shop.example")});
    SenderAccountManagerView view(scope, checks, prompts);
    view.show();
    QComboBox *kinds = view.choice(SenderField::Kind);
    ASSERT_NE(kinds, nullptr);
    kinds->setCurrentIndex(kinds->findData(QStringLiteral("MAILGUN")));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it itself.
    Q_EMIT kinds->activated(kinds->currentIndex());
    // Lets queued events run before the fields of the new kind are looked up.
    QTest::qWait(0);
    EXPECT_NE(view.choice(SenderField::MailgunRegion), nullptr);
    EXPECT_EQ(view.textField(SenderField::Second), nullptr);
    QComboBox *region = view.choice(SenderField::MailgunRegion);
    region->setCurrentIndex(1);
    Q_EMIT region->activated(1);
    // The Mailgun region travels in the port member of the account: choosing entry 1 gives
    // portaSmtp 1.
    EXPECT_EQ(view.form().toAccount().portaSmtp, 1);

    // Selecting the stored row replaces the unsaved Mailgun entry in the form, so the delete
    // button now refers to this account.
    clickRow(view.list(), 0);
    EXPECT_EQ(view.form().selectedId(), senders().first().id);
    prompts.confirmAnswer = false;
    QTest::mouseClick(view.deleteButton(), Qt::LeftButton);
    // Gives a deletion started in spite of the refusal the chance to run before the list is
    // checked.
    QTest::qWait(0);
    EXPECT_EQ(senders().size(), 1) << "a refused question deletes nothing";
    EXPECT_EQ(view.form().selectedId(), senders().first().id);
    prompts.confirmAnswer = true;
    QTest::mouseClick(view.deleteButton(), Qt::LeftButton);
    // One title for the refused question and one for the accepted one: each click asks again.
    EXPECT_EQ(prompts.confirmed, QStringList({"Conferma Eliminazione", "Conferma Eliminazione"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return senders().isEmpty(); }, 5000));
    EXPECT_EQ(view.form().selectedId(), std::nullopt);
    EXPECT_FALSE(view.deleteButton()->isVisible());
    EXPECT_EQ(view.formTitle()->text(), QStringLiteral("Nuovo Account"));
}

TEST_F(AccountManagersTest, keysAndPasswordsAreShownAsDotsUntilAsked)
{
    SenderAccountManagerView view(scope, checks, prompts);
    view.show();
    constexpr auto dots = QLineEdit::Password;
    constexpr auto plain = QLineEdit::Normal;
    // What one kind of account is expected to show; an empty second means that the kind has no
    // second field at all.
    struct Case
    {
        const char *kind;
        QLineEdit::EchoMode first;
        std::optional<QLineEdit::EchoMode> second;
    };
    // SMTP and AMAZON_SES show their first field in plain text, while for the other kinds it is a
    // key and starts as dots. BREVO and MAILGUN have just that one field.
    const Case cases[] = {{"SMTP", plain, dots},       {"AMAZON_SES", plain, dots}, {"BREVO", dots, {}},
                          {"MAILJET", dots, dots},     {"TURBOSMTP", dots, dots},   {"MAILGUN", dots, {}}};
    QComboBox *kinds = view.choice(SenderField::Kind);
    for (const Case &c : cases) {
        // Looked up again on each pass, so the test does not hold on to a combo box that the form
        // may have replaced when the kind changed.
        kinds = view.choice(SenderField::Kind);
        kinds->setCurrentIndex(kinds->findData(QString::fromLatin1(c.kind)));
        Q_EMIT kinds->activated(kinds->currentIndex());
        ASSERT_NE(view.textField(SenderField::First), nullptr) << c.kind;
        EXPECT_EQ(view.textField(SenderField::First)->echoMode(), c.first) << c.kind;
        QLineEdit *second = view.textField(SenderField::Second);
        // Comparing presence first, with an ASSERT, makes the dereference of c.second below valid:
        // it is reached only when both the field and the expected mode exist.
        ASSERT_EQ(second != nullptr, c.second.has_value()) << c.kind;
        if (second) {
            EXPECT_EQ(second->echoMode(), *c.second) << c.kind;
        }
    }

    // The eye of the key shows the key and leaves the other field as it was.
    kinds = view.choice(SenderField::Kind);
    // MAILJET starts with dots in both fields, so an eye that acted on more than its own field
    // would be noticed.
    kinds->setCurrentIndex(kinds->findData(QStringLiteral("MAILJET")));
    Q_EMIT kinds->activated(kinds->currentIndex());
    QLineEdit *key = view.textField(SenderField::First);
    auto *eye = key->findChild<QAction *>(QStringLiteral("passwordToggle"));
    ASSERT_NE(eye, nullptr);
    eye->trigger();
    EXPECT_EQ(key->echoMode(), plain);
    EXPECT_EQ(view.textField(SenderField::Second)->echoMode(), dots);
}

TEST_F(AccountManagersTest, bounceRunShowsItsProgressAndTheCount)
{
    BounceAccountManagerView view(scope, checks, prompts);
    view.show();
    QStringList seen;
    // Adds " / enabled" when the run button could be pressed during the run. The plain texts
    // expected below thus also prove that it was disabled at each progress step.
    checks.afterProgress = [&] {
        seen << view.statusLabel()->text() + (view.runButton()->isEnabled() ? QStringLiteral(" / enabled") : QString());
    };
    QTest::mouseClick(view.runButton(), Qt::LeftButton);
    // The button becoming enabled again marks the end of a run, whether it succeeded or failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.runButton()->isEnabled(); }, 5000));
    EXPECT_EQ(seen, QStringList({"Connessione a b@x.it...", "Verifica 1 di 2 (b@x.it)"}));
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Completato (2 bounce trovati)"));

    // A single bounce takes the Italian singular: "1 bounce trovato" against "2 bounce trovati".
    checks.bounces = 1;
    QTest::mouseClick(view.runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.runButton()->isEnabled(); }, 5000));
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Completato (1 bounce trovato)"));

    // The thrown "boom" does not reach the label, which shows a general error text in place of the
    // last progress.
    checks.failRun = true;
    QTest::mouseClick(view.runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.runButton()->isEnabled(); }, 5000));
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Errore durante la verifica"));
}

// In its dialog, a long progress text stays on one line beside the run button: the action row
// keeps its height and every button stays whole; the whole text is still the label's.
TEST_F(AccountManagersTest, aLongBounceProgressTextKeepsTheActionRowAsItIs)
{
    const QString longText = QStringLiteral("Errore su bounce-newsletter-lunghissima@negozio-con-un-nome-molto-lungo.example, "
                                            "continuo...");
    checks.progressTexts = {longText};
    runUserAction(showBounceAccountManager(scope, checks, nullptr));
    CustomAlertDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog(QStringLiteral("bounceAccountManagerDialog"))); }, 5000));
    auto *view = dialog->findChild<BounceAccountManagerView *>();
    ASSERT_NE(view, nullptr);
    // The bar is two levels above the button, which sits in a container of its own.
    QWidget *bar = view->runButton()->parentWidget()->parentWidget();
    // Measured before any progress text is set, as the height that the long text must not change.
    const int barHeight = bar->height();
    bool checked = false;
    checks.afterProgress = [&] {
        // A new label text only posts a layout request. Delivering it now brings the geometry up
        // to date, since the fake run does not return to the event loop between its texts; without
        // this the checks could measure the old layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(view->statusLabel()->text(), longText);
        EXPECT_EQ(bar->height(), barHeight);
        // Geometry is relative to the parent widget, so the label's rectangle is shifted by its
        // parent's position before it is compared with the buttons.
        const QRect status = view->statusLabel()->geometry().translated(view->statusLabel()->parentWidget()->pos());
        for (QWidget *action : view->actions()) {
            // Hidden actions are skipped, as their geometry says nothing about what the user sees.
            if (action->isVisible()) {
                EXPECT_GE(action->geometry().left(), status.right()) << action->objectName().toStdString();
                EXPECT_LE(action->geometry().right(), bar->width());
            }
        }
        checked = true;
    };
    QTest::mouseClick(view->runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->runButton()->isEnabled(); }, 5000));
    // Proves that the callback ran; otherwise the test could pass without having compared
    // anything.
    EXPECT_TRUE(checked);
    // Closes the dialog before the test ends, because it uses the scope and the checks, which
    // belong to the fixture.
    dialog->reject();
}

TEST_F(AccountManagersTest, aBounceMailboxIsTestedAndLosesItsMarkWhenItsServerChanges)
{
    BounceAccountManagerView view(scope, checks, prompts);
    view.show();
    type(view.textField(BounceField::Name), QStringLiteral("Ritorni"));
    type(view.textField(BounceField::Email), QStringLiteral("b@x.it"));
    type(view.textField(BounceField::Host), QStringLiteral("pop.x.it"));
    // The field takes the letter, and the error appears only when the test is asked for. The check
    // comes before the call to testMailbox(), so nothing is recorded.
    type(view.textField(BounceField::Port), QStringLiteral("99a"));
    type(view.textField(BounceField::Username), QStringLiteral("b"));
    // The blanks around the password are dropped on saving: " p " is stored as "p".
    type(view.textField(BounceField::Password), QStringLiteral(" p "));
    QTest::mouseClick(view.actions().at(2), Qt::LeftButton); // test: refused before any connection
    EXPECT_EQ(view.errorLabel(BounceField::Port)->text(), QStringLiteral("Deve essere numerico"));
    EXPECT_TRUE(checks.testedMailboxes.isEmpty());

    type(view.textField(BounceField::Port), QStringLiteral("995"));
    QTest::mouseClick(view.actions().at(3), Qt::LeftButton);
    ASSERT_EQ(mailboxes().size(), 1);
    EXPECT_EQ(mailboxes().first().verificato, 0);
    EXPECT_EQ(mailboxes().first().password, QStringLiteral("p"));
    EXPECT_EQ(view.form().selectedId(), std::nullopt) << "a new mailbox clears the form once saved";

    // The save has cleared the form, so the row must be selected again for the test result to
    // reach the stored mailbox.
    clickRow(view.list(), 0);
    QTest::mouseClick(view.actions().at(2), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailboxes().first().verificato == 1; }, 5000));
    pressInDialog(QStringLiteral("messageDialog"), QStringLiteral("okButton"));

    // Only the server is changed here, and that alone takes the mailbox from 1 back to 0 on
    // saving.
    type(view.textField(BounceField::Host), QStringLiteral("pop2.x.it"));
    QTest::mouseClick(view.actions().at(3), Qt::LeftButton);
    EXPECT_EQ(mailboxes().first().serverImapPop, QStringLiteral("pop2.x.it"));
    EXPECT_EQ(mailboxes().first().verificato, 0) << "an unchecked server is not read";
}

TEST_F(AccountManagersTest, deletingABounceMailboxAsksFirstAndClearsTheForm)
{
    scope.read(bounceAccountsProvider).addAccount({.nomeConfigurazione = QStringLiteral("Ritorni"),
                                                   .email = QStringLiteral("b@x.it"),
                                                   .serverImapPop = QStringLiteral("pop.x.it"),
                                                   .porta = 995});
    BounceAccountManagerView view(scope, checks, prompts);
    view.show();
    EXPECT_FALSE(view.deleteButton()->isVisible()) << "nothing selected, nothing to delete";
    clickRow(view.list(), 0);
    // An ASSERT, because the delete clicks below make sense only with this mailbox selected.
    ASSERT_EQ(view.form().selectedId(), mailboxes().first().id);
    EXPECT_EQ(view.formTitle()->text(), QStringLiteral("Modifica Account"));

    prompts.confirmAnswer = false;
    QTest::mouseClick(view.deleteButton(), Qt::LeftButton);
    // One turn of the event loop, so that a deletion wrongly started would show in the size
    // checked next.
    QTest::qWait(0);
    EXPECT_EQ(mailboxes().size(), 1) << "a refused question deletes nothing";
    EXPECT_EQ(view.form().selectedId(), mailboxes().first().id);

    prompts.confirmAnswer = true;
    QTest::mouseClick(view.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.confirmed, QStringList({"Conferma Eliminazione", "Conferma Eliminazione"}));
    // The list is waited for and the form checked afterwards, since the deletion need not be
    // complete when the click returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailboxes().isEmpty(); }, 5000));
    EXPECT_EQ(view.form().selectedId(), std::nullopt);
    EXPECT_EQ(view.textField(BounceField::Name)->text(), QString());
    EXPECT_FALSE(view.deleteButton()->isVisible());
    EXPECT_EQ(view.formTitle()->text(), QStringLiteral("Nuovo Account Bounce"));
}

TEST_F(AccountManagersTest, aMailboxTestEndingAfterTheManagerClosedStillMarksTheMailbox)
{
    scope.read(bounceAccountsProvider).addAccount({.nomeConfigurazione = QStringLiteral("Ritorni"),
                                                   .email = QStringLiteral("b@x.it"),
                                                   .serverImapPop = QStringLiteral("pop.x.it"),
                                                   .porta = 995,
                                                   .username = QStringLiteral("b"),
                                                   .password = QStringLiteral("p")});
    // The fake keeps only a pointer to this gate and its coroutine waits on it, so the gate has to
    // outlive the held login and be opened before the test ends.
    Gate login;
    checks.holdMailboxTest = &login;
    auto view = std::make_unique<BounceAccountManagerView>(scope, checks, prompts);
    view->show();
    clickRow(view->list(), 0);
    QTest::mouseClick(view->actions().at(2), Qt::LeftButton);
    // Checked without waiting: the login has begun by the time the click returns and is now held
    // at the gate. Destroying the view next therefore really happens in the middle of a test.
    ASSERT_EQ(checks.testedMailboxes.size(), 1);
    view.reset(); // closed while the login runs
    login.open();
    // The result has to reach the provider by a path that does not go through the destroyed view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailboxes().first().verificato == 1; }, 5000));
    // Gives a dialog that would open just after the mark is stored time to appear, so that finding
    // none means something.
    QTest::qWait(0);
    EXPECT_EQ(openDialog(QStringLiteral("messageDialog")), nullptr) << "no outcome shown over a closed manager";
}

TEST_F(AccountManagersTest, aBounceMailboxTestAgainstThePop3PeerMarksTheRow)
{
    // The peer knows this one login; the form below is first filled with it and later given a
    // wrong password.
    Pop3Peer peer({{QStringLiteral("bounces"), QStringLiteral("pw")}});
    checks.realPop3 = true;
    BounceAccountManagerView view(scope, checks, prompts);
    view.show();
    type(view.textField(BounceField::Name), QStringLiteral("Ritorni"));
    type(view.textField(BounceField::Email), QStringLiteral("bounces@corvane.test"));
    type(view.textField(BounceField::Host), QStringLiteral("127.0.0.1"));
    // The TLS port matches the secure switch, which is left on. The peer can be verified because
    // the fake passes the test CA file to the connection.
    type(view.textField(BounceField::Port), QString::number(peer.tlsPort()));
    type(view.textField(BounceField::Username), QStringLiteral("bounces"));
    type(view.textField(BounceField::Password), QStringLiteral("pw"));
    EXPECT_TRUE(view.secureSwitch()->isChecked()) << "a new mailbox starts on TLS";

    // Tested before its first save: saved with the test's result.
    QTest::mouseClick(view.actions().at(2), Qt::LeftButton);
    // As long as nothing is saved, the result lives in the form and not in the provider, so the
    // wait looks at testStatus(). Either outcome ends it, and the next line prints the error if it
    // is not 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.form().testStatus() != 0; }, 10000));
    EXPECT_EQ(view.form().testStatus(), 1) << view.form().testError().value_or(QString()).toStdString();
    pressInDialog(QStringLiteral("messageDialog"), QStringLiteral("okButton"));
    EXPECT_TRUE(mailboxes().isEmpty()) << "a test of an unsaved mailbox writes nothing";
    QTest::mouseClick(view.actions().at(3), Qt::LeftButton);
    ASSERT_EQ(mailboxes().size(), 1);
    // The save takes over the status held by the form: 1 here, where a mailbox saved untested gets
    // 0.
    EXPECT_EQ(mailboxes().first().verificato, 1);

    // A refused login on the selected mailbox is stored with its reason and marks the row.
    clickRow(view.list(), 0);
    type(view.textField(BounceField::Password), QStringLiteral("wrong"));
    QTest::mouseClick(view.actions().at(2), Qt::LeftButton);
    // Here the mailbox is stored and selected, so the result is written to the provider without a
    // save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailboxes().first().verificato == 2; }, 10000));
    pressInDialog(QStringLiteral("messageDialog"), QStringLiteral("okButton"));
    EXPECT_EQ(mailboxes().first().password, QStringLiteral("wrong")) << "a test stores the form it tested";
    const QString reason = mailboxes().first().descErrore.value_or(QString());
    // The reason names PASS, the POP3 command that carries the password, which shows that the
    // login was refused there and not while connecting.
    EXPECT_TRUE(reason.contains(QLatin1String("PASS"))) << reason.toStdString();
    const QModelIndex mark = view.list()->model()->index(0, 1);
    EXPECT_EQ(mark.data(AccountTableModel::markRole).toInt(), 2);
    // Tooltip and stored reason differ only by the exception prefix, as in the sender table.
    EXPECT_EQ(mark.data(Qt::ToolTipRole).toString(), AppException::stripPrefix(reason));
}
