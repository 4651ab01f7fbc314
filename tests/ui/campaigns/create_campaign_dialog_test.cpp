// SPDX-License-Identifier: GPL-3.0-or-later
// The campaign wizard over the test database: its steps and checks, the choices it offers, and
// launches written by the real launcher with the send start recorded.
#include "core/constants/send_states.h"
#include "core/database/db_helper.h"
#include "core/foundation/iso_dates.h"
#include "core/state/sender_accounts_notifier.h"
#include "support/campaign_rows.h"
#include "ui/campaigns/campaign_wizard_parts.h"
#include "ui/campaigns/create_campaign_dialog.h"
#include "ui/widgets/app_notify.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using CampaignRows::RecordingStarter;
using Step = CreateCampaignDialog::Step;
using Mode = CampaignRecipientsMode;

// Walks the wizard through its message, sender and summary steps and reads back the rows a launch
// writes. The fixture seeds a folder and three contacts, and tools() gives the dialog the real
// launcher plus callbacks that answer from the fixture's members and record what was asked. A test
// therefore inserts its accounts before open, which waits for the counts and accounts to load, and
// sets chosenMessage or scheduleAnswer before the step that asks for it. Time is fixed by this
// constant, so scheduled dates can be compared exactly. The last test needs none of this and
// checks the step header alone.
const QDateTime kNow(QDate(2025, 3, 5), QTime(9, 0));

class CreateCampaignDialogTest : public ::testing::Test
{
protected:
    CreateCampaignDialogTest()
    {
        // Campaign rows refer to messages and groups, so they are deleted first; contacts likewise
        // go before the folders deleted below.
        for (const char *table : {"IN01_INVII", "ME01_MESSAGGI_INVIATI", "GC01_GRUPPI_CAMPAGNE", "AC01_ACCOUNT_MITTENTI",
                                  "CO01_CONTATTI"})
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Folders with an id of zero or less are kept.
        db().execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));
        // Must precede the contacts, because addContact files them under this id.
        folder = db().insert(QStringLiteral("CA01_CARTELLE"), {{QStringLiteral("CA01_NOME"), QStringLiteral("Clienti")}});
        // The three contacts give the counts the tests rely on. The whole folder has 2 valid
        // (anna, bruno) and 1 excluded (optout); the selected ones are 1 valid (anna) and 1
        // excluded (optout).
        addContact(QStringLiteral("anna@example.test"), 1, true);
        addContact(QStringLiteral("bruno@example.test"), 1, false);
        addContact(QStringLiteral("optout@example.test"), 0, true);
        message.id = 7;
        message.name = QStringLiteral("Newsletter di marzo");
        // The spaces around the subject let the first test see that the launch stores it trimmed.
        message.subject = QStringLiteral("  Novità  ");
        message.html = QStringLiteral("<p>Ciao {{NOME}}</p>");
        window.resize(1280, 800);
        window.show();
        AppNotify::setHost(&window);
    }
    // The destructor's body runs before the members are destroyed, so the notifier lets go of the
    // window while it still exists.
    ~CreateCampaignDialogTest() override { AppNotify::setHost(nullptr); }

    static DbConnection &db() { return DbHelper::instance().database(); }

    void addContact(const QString &email, int optIn, bool selected)
    {
        db().insert(QStringLiteral("CO01_CONTATTI"), {{QStringLiteral("CO01_EMAIL"), email},
                                                      {QStringLiteral("CO01_ID_CARTELLA_CA01"), folder},
                                                      {QStringLiteral("CO01_OPT_IN"), optIn},
                                                      {QStringLiteral("CO01_SELEZIONATO"), selected ? 1 : 0}});
    }

    // Passing 0 for verified gives an account that the sender step does not offer.
    qint64 account(const QString &name, int verified = 1, const QString &kind = QStringLiteral("SMTP"))
    {
        return CampaignRows::addAccount(db(), {.kind = kind, .verified = verified, .name = name});
    }

    // The callbacks capture the fixture and read its members when they are called, not when the
    // dialog is built. A test can thus change an answer while the dialog is open, but the dialog
    // must not outlive the fixture.
    CreateCampaignDialog::Tools tools()
    {
        return {std::make_shared<CampaignLauncher>(DbHelper::instance(), starter),
                accounts,
                [this](std::optional<qint64> preselected, QWidget *) -> QCoro::Task<std::optional<SavedMessage>> {
                    // Recorded before answering, so a test can check which message the wizard
                    // asked to have preselected.
                    preselections.append(preselected);
                    co_return chosenMessage;
                },
                [this](QWidget *) -> QCoro::Task<std::optional<ScheduleSendResult>> { co_return scheduleAnswer; },
                [this] { schedulerEnabled = true; },
                [] { return kNow; }};
    }

    // An empty folderId opens the wizard with no folder. The window is the Qt parent but the
    // unique_ptr owns the dialog: it is destroyed at the end of the test, before the window, and
    // so leaves the parent's children in time.
    std::unique_ptr<CreateCampaignDialog> open(std::optional<qint64> folderId, std::optional<QString> folderName = {})
    {
        auto dialog = std::make_unique<CreateCampaignDialog>(CampaignAudience{{}, folderId}, folderName, tools(), &window);
        dialog->show();
        // Both loads finish after the dialog is shown, and a step taken earlier would work on
        // missing counts or accounts. A timeout marks the test as failed but lets it go on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isCalculatingRecipients() && !accounts.state().isLoading(); }));
        return dialog;
    }

    // Keeps the event loop turning until the coroutine ends, so the lines after a call see its
    // final effect. It cannot be used where the task waits for an answer that the test itself must
    // give.
    void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    // Message chosen and named, then on to the summary through the sender step.
    void walkToSummary(CreateCampaignDialog &dialog)
    {
        chosenMessage = message;
        run(dialog.openChooseMessageDialog());
        run(dialog.handleContinue());
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(dialog.currentStep(), Step::sender);
        // Nothing is clicked here: the step chooses a sender by itself, which takes a verified
        // account inserted before open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.selectedSenderId().has_value(); }));
        run(dialog.handleContinue());
        ASSERT_EQ(dialog.currentStep(), Step::summary);
    }

    // The constructor empties the table, so this counts the campaigns of the running test.
    int campaigns() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM IN01_INVII")).toInt(); }

    QWidget window;
    SenderAccountsNotifier accounts;
    RecordingStarter starter;
    qint64 folder = 0;
    SavedMessage message;
    std::optional<SavedMessage> chosenMessage;
    // One entry for each time the message dialog was asked for; an empty one means that no message
    // had been chosen yet.
    QList<std::optional<qint64>> preselections;
    // Left empty, it stands for a schedule dialog that was cancelled.
    std::optional<ScheduleSendResult> scheduleAnswer;
    bool schedulerEnabled = false;
};

}

TEST_F(CreateCampaignDialogTest, immediateLaunchFromTheWholeFolderIntoANewGroup)
{
    const qint64 sender = account(QStringLiteral("Principale"));
    account(QStringLiteral("Mai provato"), 0);
    auto dialog = open(folder, QStringLiteral("Clienti"));
    EXPECT_EQ(dialog->counts().of(Mode::wholeFolder), (RecipientCount{2, 1}));
    EXPECT_EQ(dialog->counts().of(Mode::selectedInFolder), (RecipientCount{1, 1}));

    dialog->nameField()->setText(QStringLiteral("Nome scritto prima"));
    walkToSummary(*dialog);
    // The message's name replaces what was typed; only the verified account was offered and chosen.
    EXPECT_EQ(dialog->nameField()->text(), message.name);
    EXPECT_EQ(dialog->selectedSenderId(), sender);
    EXPECT_EQ(dialog->summarySenderName()->text(), QStringLiteral("Principale"));
    const QList<CampaignOptionRow *> rows = dialog->recipientRows();
    EXPECT_EQ(rows[0]->subtitle()->text(), QStringLiteral("Cartella: Clienti"));
    EXPECT_EQ(rows[1]->subtitle()->text(), QStringLiteral("Solo selezionati in \"Clienti\""));
    EXPECT_EQ(rows[0]->badge()->text(), QStringLiteral("2"));
    // The excluded line stands on the chosen row only.
    EXPECT_EQ(rows[0]->note()->text(), QStringLiteral("(1 esclusi: opt-out, Block List o Nuove Rimozioni)"));
    EXPECT_TRUE(rows[1]->note()->text().isEmpty());

    // The last entry is the one that brings up the field for a new group's name.
    dialog->groupChoice()->setCurrentIndex(dialog->groupChoice()->count() - 1);
    // Setting the index does not emit activated, the signal of a user's choice, so it is emitted
    // by hand.
    Q_EMIT dialog->groupChoice()->activated(dialog->groupChoice()->count() - 1);
    ASSERT_TRUE(dialog->groupNameField()->isVisibleTo(dialog.get()));
    dialog->groupNameField()->setText(QStringLiteral("  Primavera  "));
    QTest::mouseClick(dialog->sendNowButton(), Qt::LeftButton);
    // The launch goes on after the click returns, so the test waits until the dialog is both
    // accepted and hidden before reading the database.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->result() == QDialog::Accepted && !dialog->isVisible(); }));

    // These are inner joins: a row comes back only if the campaign points at a stored message and
    // a stored group.
    const DbRow campaign = *db().rawQueryFirst(QStringLiteral(
        "SELECT * FROM IN01_INVII JOIN ME01_MESSAGGI_INVIATI ON ME01_ID = IN01_ID_MESSAGGIO_ME01 "
        "JOIN GC01_GRUPPI_CAMPAGNE ON GC01_ID = IN01_ID_GRUPPO_GC01"));
    EXPECT_EQ(campaign.value(QStringLiteral("IN01_NOME_CAMPAGNA")).toString(), message.name);
    // An immediate launch is stored with this state, while a scheduled one gets inAttesa.
    EXPECT_EQ(campaign.value(QStringLiteral("IN01_STATO")).toString(), CampaignState::programmato);
    EXPECT_EQ(campaign.value(QStringLiteral("ME01_OGGETTO")).toString(), QStringLiteral("Novità"));
    EXPECT_EQ(campaign.value(QStringLiteral("ME01_CORPO_HTML")).toString(), message.html);
    EXPECT_EQ(campaign.value(QStringLiteral("GC01_NOME")).toString(), QStringLiteral("Primavera"));
    const qint64 id = campaign.value(QStringLiteral("IN01_ID")).toLongLong();
    // anna and bruno; optout is in the folder too but is not frozen into the campaign.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = ?"), {id}).toInt(), 2);
    ASSERT_EQ(starter.starts.size(), 1);
    EXPECT_EQ(starter.starts[0], std::make_pair(id, std::optional<qint64>(sender)));
}

TEST_F(CreateCampaignDialogTest, eachStepChecksWhatItNeedsBeforeMovingOn)
{
    // The sole account is unverified, so the sender step can be reached but has nothing to choose.
    account(QStringLiteral("Mai provato"), 0);
    auto dialog = open(folder, QStringLiteral("Clienti"));

    run(dialog->handleContinue());
    EXPECT_EQ(dialog->currentStep(), Step::message);
    EXPECT_TRUE(dialog->nameError());
    EXPECT_TRUE(dialog->messageError());

    chosenMessage = message;
    run(dialog->openChooseMessageDialog());
    // One choice clears both errors, because the message brings its name along.
    EXPECT_FALSE(dialog->nameError());
    EXPECT_FALSE(dialog->messageError());
    run(dialog->handleContinue());
    ASSERT_EQ(dialog->currentStep(), Step::sender);
    EXPECT_EQ(dialog->senderNotice()->text(),
              QStringLiteral("Nessun account mittente risulta testato con successo (Verificato = 1). Esegui il \"Test "
                             "Connessione\" del tuo account nella finestra di gestione account prima di inviare una "
                             "campagna."));
    run(dialog->handleContinue());
    EXPECT_EQ(dialog->currentStep(), Step::sender);
    EXPECT_EQ(dialog->senderError(), QStringLiteral("Selezionare un mittente"));

    // Back to the message step, then a jump to the summary: only the step being left is checked.
    dialog->handleCancel();
    // Steps count from zero, so 2 is the summary and the sender step is jumped over with no sender
    // chosen.
    dialog->tryGoToStep(2);
    ASSERT_EQ(dialog->currentStep(), Step::summary);
    EXPECT_EQ(dialog->summarySenderName()->text(), QStringLiteral("Nessuno"));
    // The launch checks the skipped step as well: it finds no sender and leads back to that step
    // without writing a campaign.
    run(dialog->launchCampaign());
    EXPECT_EQ(dialog->currentStep(), Step::sender);
    EXPECT_EQ(campaigns(), 0);
    EXPECT_TRUE(dialog->isVisible());
    // A second choice preselects the message chosen before.
    run(dialog->openChooseMessageDialog());
    EXPECT_EQ(preselections, (QList<std::optional<qint64>>{std::nullopt, 7}));
}

TEST_F(CreateCampaignDialogTest, launchWithoutValidRecipientsStaysOnTheSummaryAndWritesNothing)
{
    account(QStringLiteral("Principale"));
    // Done before open, since the counts are read then: the mode for selected contacts starts with
    // no valid recipient.
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_SELEZIONATO = 0"));
    auto dialog = open(folder, QStringLiteral("Clienti"));
    walkToSummary(*dialog);
    dialog->chooseRecipientsMode(Mode::selectedInFolder);
    QTest::mouseClick(dialog->sendNowButton(), Qt::LeftButton);
    // Checked right after the click with no wait, so this refusal has to come from the counts the
    // dialog already holds.
    EXPECT_EQ(dialog->recipientsError(), QStringLiteral("Nessun destinatario (Opt-in richiesto)"));
    EXPECT_TRUE(dialog->summaryError()->isVisibleTo(dialog.get()));
    // Counts are not read again: contacts made valid after opening are frozen at launch time.
    dialog->chooseRecipientsMode(Mode::wholeFolder);
    // Changing the mode clears the error, and the whole folder still counts 2 valid contacts.
    EXPECT_FALSE(dialog->recipientsError());
    // The dialog goes on holding its count of 2, so its own check passes. The refusal then comes
    // from the recipients looked up at launch, which is why the text below differs from the
    // earlier one.
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_OPT_IN = 0"));
    run(dialog->launchCampaign());
    EXPECT_EQ(dialog->recipientsError(),
              QStringLiteral("Nessun destinatario valido per l'invio (controlla Opt-in, Block List e Nuove Rimozioni)"));
    // The flag must drop after a refusal, so that the launch can be tried again.
    EXPECT_FALSE(dialog->isLaunching());
    EXPECT_EQ(campaigns(), 0);
    EXPECT_TRUE(starter.starts.isEmpty());
}

TEST_F(CreateCampaignDialogTest, scheduledLaunchWaitsForTheSchedulerAndSwitchesItOn)
{
    account(QStringLiteral("Principale"));
    auto dialog = open(std::nullopt);
    // Without a folder the rows say so.
    EXPECT_EQ(dialog->recipientRows()[0]->subtitle()->text(), QStringLiteral("Tutti i contatti validi"));
    EXPECT_EQ(dialog->recipientRows()[1]->subtitle()->text(), QStringLiteral("Solo selezionati nella vista corrente"));
    walkToSummary(*dialog);
    QTest::mouseClick(dialog->consentOnlyToggle(), Qt::LeftButton);
    // With true as its second value, the answer also leads the wizard to call the callback that
    // sets schedulerEnabled.
    scheduleAnswer = ScheduleSendResult{kNow.addDays(2), true};
    run(dialog->handleSchedule());
    EXPECT_TRUE(schedulerEnabled);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    const DbRow campaign = *db().rawQueryFirst(QStringLiteral("SELECT * FROM IN01_INVII"));
    EXPECT_EQ(campaign.value(QStringLiteral("IN01_STATO")).toString(), CampaignState::inAttesa);
    // Two days after the fixed time: 5 March 2025 at 9:00 becomes 7 March at 9:00.
    EXPECT_EQ(campaign.value(QStringLiteral("IN01_DATA_PROGRAMMATA")).toString(), IsoDates::toIso(kNow.addDays(2)));
    EXPECT_EQ(campaign.value(QStringLiteral("IN01_TRACKING_SOLO_CONSENSO")).toInt(), 1);
    // The row is only stored as waiting; the launch itself starts no sending.
    EXPECT_TRUE(starter.starts.isEmpty());

    // A cancelled schedule dialog launches nothing.
    auto again = open(std::nullopt);
    walkToSummary(*again);
    scheduleAnswer.reset();
    run(again->handleSchedule());
    // The one campaign is that of the first dialog.
    EXPECT_EQ(campaigns(), 1);
    EXPECT_TRUE(again->isVisible());
}

TEST_F(CreateCampaignDialogTest, inlinePicturesWithABrevoAccountAreRefusedBeforeAnythingIsWritten)
{
    account(QStringLiteral("Brevo"), 1, QStringLiteral("Brevo"));
    // A picture carried inside the HTML as a data URI, which the launch refuses for this kind of
    // account.
    message.html = QStringLiteral("<img src=\"data:image/png;base64,AAAA\">");
    auto dialog = open(folder, QStringLiteral("Clienti"));
    walkToSummary(*dialog);
    // The task is kept instead of passed to run, which would block: the launch waits for an alert
    // that the test has to close. A QCoro task starts at once, so the alert can appear while the
    // test turns the event loop below.
    auto launching = dialog->launchCampaign();
    CustomAlertDialog *refusal = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The alert is not reachable through the wizard, so it is looked for among the top-level
        // widgets. The wizard itself is ruled out by its pointer.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *open = qobject_cast<CustomAlertDialog *>(top); open && open != dialog.get() && open->isVisible())
                refusal = open;
        return refusal != nullptr;
    }));
    ASSERT_NE(refusal, nullptr);
    // The wizard has already moved to the sender step while the alert is still open.
    EXPECT_EQ(dialog->currentStep(), Step::sender);
    refusal->accept();
    // The launch can finish only after the alert is accepted; waiting here lets it end before the
    // dialog is destroyed.
    QCoro::waitFor(std::move(launching));
    EXPECT_EQ(campaigns(), 0);
    EXPECT_TRUE(dialog->isVisible());
}


// The onward arrow of "Avanti" points the way the screen reads: right, and left right to left.
// Its head is what the glyph draws away from its middle line.
TEST_F(CreateCampaignDialogTest, theOnwardArrowPointsTheWayTheScreenReads)
{
    auto dialog = open(folder);
    // Averages the x of the solid pixels more than 2 rows from the middle and subtracts the middle
    // x. In an image of 18 by 18 both middles are 8.5, so rows 0 to 6 and 11 to 17 count, which
    // leaves out the shaft. A mean x of 12 gives 3.5, a head to the right; a negative result is a
    // head to the left.
    const auto headOffset = [&] {
        // Read from the button on each call, since the icon must change with the layout direction.
        const QImage arrow = dialog->continueButton()->icon().pixmap(QSize(18, 18)).toImage();
        const qreal middleX = (arrow.width() - 1) / 2.0, middleY = (arrow.height() - 1) / 2.0;
        qreal sum = 0;
        int count = 0;
        for (int y = 0; y < arrow.height(); ++y)
            for (int x = 0; x < arrow.width(); ++x)
                if (std::abs(y - middleY) > 2 && arrow.pixelColor(x, y).alpha() > 128) {
                    sum += x;
                    ++count;
                }
        EXPECT_GT(count, 0) << "the head is drawn";
        // With no pixel found this avoids dividing by zero, and 0 fails the checks on either side.
        return count ? sum / count - middleX : 0.0;
    };
    EXPECT_GT(headOffset(), 2);
    dialog->setLayoutDirection(Qt::RightToLeft);
    EXPECT_LT(headOffset(), -2);
    // Turning back shows that the icon follows every change here, not just the first.
    dialog->setLayoutDirection(Qt::LeftToRight);
    EXPECT_GT(headOffset(), 2);
}

// A label longer than the steps' least width (German's) gets a step as wide as it is in bold, and
// right to left the first step stands at the right, where a tap on it lands.
TEST(CampaignStepHeaderTest, stepsFitTheirLabelsAndRunRightToLeft)
{
    const QString longest = QStringLiteral("Zusammenfassung der Kampagne");
    CampaignStepHeader header({QStringLiteral("A"), QStringLiteral("B"), longest});
    QFont bold = header.font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(longest);
    // The steps share one width, so the longest label sets it for all three.
    EXPECT_GE(header.minimumSizeHint().width(), 3 * needed);
    // The header is in no layout, so it has to be given its size before the areas are measured.
    header.resize(header.sizeHint());
    EXPECT_GE(header.stepArea(2).width(), needed);
    EXPECT_LT(header.stepArea(0).left(), header.stepArea(2).left());

    header.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(header.stepArea(0).left(), header.stepArea(2).left());
    // The last step begins exactly at the left edge, so the mirrored steps leave no gap there.
    EXPECT_EQ(header.stepArea(2).left(), 0);
    QSignalSpy tapped(&header, &CampaignStepHeader::stepTapped);
    // Five pixels from the right edge lies in the first step right to left; left to right the same
    // point would be in the last one.
    QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(header.width() - 5, header.height() / 2));
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.at(0).at(0).toInt(), 0);
}
