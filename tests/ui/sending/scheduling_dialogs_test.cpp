// SPDX-License-Identifier: GPL-3.0-or-later
// The scheduler's dialogs: choosing when a campaign goes, picking a new moment, the overdue
// campaigns, the failures, the question before closing, and the order the shell shows them in.
#include "ui/widgets/answering_pickers.h"
#include "app/application_shell_dialogs.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/iso_dates.h"
#include "core/foundation/preferences_service.h"
#include "core/services/scheduled_campaigns_service.h"
#include "support/campaign_rows.h"
#include "support/fake_clock.h"
#include "support/task_error.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/shell/main_shell.h"
#include "ui/shell/shell_fixture.h"
#include "ui/sending/scheduling_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens the scheduling dialogs on a real window, presses their buttons and reads what their tasks
// return. Where a dialog needs the time or a picker, SchedulingTools supplies a fake clock and
// prepared answers, so results do not depend on the real date or on a person. A task is started
// first, the dialog is found and answered, and the task is waited for last. The moment is
// deliberately off the hour, with seconds, so that rounding shows: the proposal becomes 16:00 and
// one hour ahead is 15:37.
const QDateTime kNow(QDate(2025, 3, 5), QTime(14, 37, 20));

// Every test has a main window for the dialogs that open on their own, and its own clock.
class SchedulingDialogsTest : public ::testing::Test
{
protected:
    SchedulingDialogsTest()
    {
        window.resize(1000, 700);
        // A child widget is not visible while its window is hidden, and waitForDialog() accepts
        // visible dialogs alone.
        window.show();
        // Functions that take no parent, such as showOverdueCampaignsDialog(), open their dialog
        // on this host.
        AppNotify::setHost(&window);
    }
    // The host is a pointer to a member of this fixture, so it is cleared before that member is
    // destroyed.
    ~SchedulingDialogsTest() override { AppNotify::setHost(nullptr); }

    // Tests change the picker answers after a dialog has been built and read the recorded calls
    // afterwards, so the dialog has to work on these same objects.
    SchedulingTools tools() { return {clock, pickers}; }

    template<typename Dialog>
    Dialog *waitForDialog()
    {
        Dialog *found = nullptr;
        // A missing dialog is the caller's failure: it checks for null.
        (void)QTest::qWaitFor([&] {
            // Hidden dialogs are passed over because one that has been closed can still be a child
            // of the window. If several are visible, the last one in the list is returned.
            for (Dialog *dialog : window.findChildren<Dialog *>())
                if (dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        }, 5000);
        return found;
    }

    // The notifications are kept outside the fixture, so earlier ones can still be in the list.
    // Tests look at the last entry or compare counts.
    QStringList toasts() const
    {
        QStringList texts;
        for (const NotifyItem &item : AppNotify::items())
            texts << item.message;
        return texts;
    }

    // Declared first and so destroyed last, after the clock and the pickers.
    QWidget window;
    FakeClock clock{kNow};
    AnsweringPickers pickers;
};

// The overdue dialog's three answers, recorded; any of them can be made to fail.
class RecordingActions : public OverdueCampaignActions
{
public:
    // As a coroutine, this delivers its exception when the task is awaited, while cancel() and
    // reschedule() throw straight from the call. The dialog has to handle both ways.
    QCoro::Task<bool> startNow(qint64 campaignId) override
    {
        fail();
        started << campaignId;
        co_return startSucceeds;
    }
    void cancel(qint64 campaignId) override
    {
        fail();
        cancelled << campaignId;
    }
    void reschedule(qint64 campaignId, const QDateTime &when) override
    {
        fail();
        rescheduled << std::pair(campaignId, when);
    }
    // Called before anything is recorded, so an answer that fails leaves no entry in the lists.
    void fail()
    {
        if (failing)
            throw AppException(QStringLiteral("database is locked"));
    }

    bool failing = false;
    bool startSucceeds = true;
    QList<qint64> started, cancelled;
    QList<std::pair<qint64, QDateTime>> rescheduled;
};

}

TEST_F(SchedulingDialogsTest, theProposalIsTwoHoursAfterTheStartOfTheHour)
{
    // Minutes and seconds are dropped before the two hours are added: 14:37:20 becomes 14:00 and
    // then 16:00. 23:30 gives 01:00 the next day, and 22:59:59 on the last day of the year gives
    // midnight of the new year.
    const struct
    {
        QDateTime now;
        QDateTime proposal;
    } cases[] = {
        {kNow, QDateTime(QDate(2025, 3, 5), QTime(16, 0))},
        {QDateTime(QDate(2025, 3, 5), QTime(23, 30)), QDateTime(QDate(2025, 3, 6), QTime(1, 0))},
        {QDateTime(QDate(2025, 12, 31), QTime(22, 59, 59)), QDateTime(QDate(2026, 1, 1), QTime(0, 0))},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ScheduleSendDialog::proposal(c.now), c.proposal) << c.now.toString().toStdString();
        // The cases are in rising order, so the clock only moves forward.
        clock.advanceTo(c.now);
        // The dialog is never shown: its proposal and button texts are ready once it is
        // constructed.
        ScheduleSendDialog dialog(true, tools());
        EXPECT_EQ(dialog.chosen(), c.proposal);
        EXPECT_EQ(dialog.dateButton()->text(), c.proposal.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(dialog.timeButton()->text(), c.proposal.toString(QStringLiteral("HH:mm")));
    }
}

TEST_F(SchedulingDialogsTest, withTheSchedulerOnThereIsNoWarningAndNothingToSwitchOn)
{
    // The task opens the dialog and then stays pending until it is answered. Waiting for it before
    // the click would block the test.
    auto task = showScheduleSendDialog(&window, true, tools());
    auto *dialog = waitForDialog<ScheduleSendDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->warningBox(), nullptr);
    QTest::mouseClick(dialog->scheduleButton(), Qt::LeftButton);
    const auto result = QCoro::waitFor(std::move(task));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->dateTime, QDateTime(QDate(2025, 3, 5), QTime(16, 0)));
    // The scheduler is already on, so the result must not ask for it to be switched on.
    EXPECT_FALSE(result->enableScheduler);
}

TEST_F(SchedulingDialogsTest, withTheSchedulerOffTheWarningBoxCarriesTheChoiceToSwitchItOn)
{
    // (presses on the box, pressing its check box too, expected choice)
    const struct
    {
        int rowPresses;
        bool pressCheckBox;
        // The choice starts ticked and each press turns it over, on the box or on the check box,
        // so it ends ticked after an even number of presses. One of each makes two and gives true;
        // the check box alone makes one and gives false.
        bool enable;
    } cases[] = {{0, false, true}, {1, false, false}, {2, false, true}, {1, true, true}, {0, true, false}};
    for (const auto &c : cases) {
        ScheduleSendDialog dialog(false, tools(), &window);
        dialog.show();
        ASSERT_NE(dialog.warningBox(), nullptr);
        EXPECT_TRUE(dialog.warningBox()->isVisible());
        EXPECT_TRUE(dialog.enableBox()->isChecked());
        // The point is 8 pixels in from the top right corner, away from the check box, so the
        // press reaches the box itself.
        for (int press = 0; press < c.rowPresses; ++press)
            QTest::mouseClick(dialog.warningBox(), Qt::LeftButton, {}, QPoint(dialog.warningBox()->width() - 8, 8));
        // Pressed near the left edge, where the tick and its label begin, because the widget may
        // be wider than the part that reacts.
        if (c.pressCheckBox)
            QTest::mouseClick(dialog.enableBox(), Qt::LeftButton, {}, QPoint(10, dialog.enableBox()->height() / 2));
        QTest::mouseClick(dialog.scheduleButton(), Qt::LeftButton);
        ASSERT_TRUE(dialog.result().has_value());
        EXPECT_EQ(dialog.result()->enableScheduler, c.enable) << c.rowPresses << " " << c.pressCheckBox;
    }
}

TEST_F(SchedulingDialogsTest, aMomentPastKeepsTheDialogOpenUntilANewDateOrTimeIsPicked)
{
    ScheduleSendDialog dialog(true, tools(), &window);
    dialog.show();
    // 14:00 is before the clock's 14:37:20 on the same day, so the moment is already past.
    pickers.timeAnswer = QTime(14, 0);
    QCoro::waitFor(dialog.pickTime());
    ASSERT_EQ(pickers.timeCalls.size(), 1);
    EXPECT_EQ(pickers.timeCalls[0].help, QStringLiteral("Ora di invio"));
    EXPECT_EQ(pickers.timeCalls[0].initial, QTime(16, 0));
    // Picking a time replaces the time alone; the proposed day stays.
    EXPECT_EQ(dialog.chosen(), QDateTime(QDate(2025, 3, 5), QTime(14, 0)));

    QTest::mouseClick(dialog.scheduleButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // The refused press leaves no result behind, so a caller cannot receive the past moment.
    EXPECT_FALSE(dialog.result().has_value());
    EXPECT_EQ(dialog.errorText(), QStringLiteral("Scegli una data e un'ora future."));
    EXPECT_TRUE(dialog.errorLabel()->isVisible());
    // The header has no close button, and Escape does nothing.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());

    // Moving the day to the 6th puts the same 14:00 ahead of the clock, so the time does not have
    // to be picked again.
    pickers.dateAnswer = QDate(2025, 3, 6);
    QCoro::waitFor(dialog.pickDate());
    ASSERT_EQ(pickers.dateCalls.size(), 1);
    EXPECT_EQ(pickers.dateCalls[0].help, QStringLiteral("Data di invio"));
    EXPECT_EQ(pickers.dateCalls[0].first, QDate(2025, 3, 5));
    // Dates can be picked from today up to the same day two years later.
    EXPECT_EQ(pickers.dateCalls[0].last, QDate(2027, 3, 5));
    EXPECT_EQ(pickers.dateCalls[0].initial, QDate(2025, 3, 5));
    // The pick itself removes the message, before the button is pressed again.
    EXPECT_FALSE(dialog.errorText().has_value());
    EXPECT_FALSE(dialog.errorLabel()->isVisible());

    // A cancelled picker changes nothing.
    pickers.dateAnswer.reset();
    QCoro::waitFor(dialog.pickDate());
    EXPECT_EQ(dialog.chosen(), QDateTime(QDate(2025, 3, 6), QTime(14, 0)));

    QTest::mouseClick(dialog.scheduleButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(dialog.result()->dateTime, QDateTime(QDate(2025, 3, 6), QTime(14, 0)));
    // The clock stands at 20 seconds past the minute, and none of that may reach the chosen
    // moment.
    EXPECT_EQ(dialog.result()->dateTime.time().second(), 0);

    // "Annulla" gives nothing.
    auto task = showScheduleSendDialog(&window, true, tools());
    // The first dialog is hidden by now, so the search finds the new one.
    auto *second = waitForDialog<ScheduleSendDialog>();
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(QCoro::waitFor(std::move(task)).has_value());
}

TEST_F(SchedulingDialogsTest, pickingANewMomentGivesOnlyOneAhead)
{
    // This is 15:37:20, where the pickers start when there is no proposal or when it is not ahead
    // of the clock.
    const QDateTime inAnHour = kNow.addSecs(3600);
    const QDateTime tomorrow(QDate(2025, 3, 6), QTime(10, 15));
    // A proposal equal to the present counts as past, so its pickers start an hour ahead. Picking
    // 14:37 is refused too: it means 14:37:00, which is 20 seconds before the clock.
    const struct
    {
        const char *name;
        std::optional<QDateTime> proposal;
        std::optional<QDate> day;
        std::optional<QTime> time;
        QDateTime pickersStartAt;
        std::optional<QDateTime> result;
        bool warned;
    } cases[] = {
        {"no proposal", std::nullopt, QDate(2025, 3, 6), QTime(9, 5), inAnHour, QDateTime(QDate(2025, 3, 6), QTime(9, 5)), false},
        {"proposal past", kNow.addSecs(-60), QDate(2025, 3, 5), QTime(18, 0), inAnHour, QDateTime(QDate(2025, 3, 5), QTime(18, 0)), false},
        {"proposal now", kNow, QDate(2025, 3, 5), QTime(18, 0), inAnHour, QDateTime(QDate(2025, 3, 5), QTime(18, 0)), false},
        {"proposal ahead", tomorrow, QDate(2025, 3, 7), QTime(8, 0), tomorrow, QDateTime(QDate(2025, 3, 7), QTime(8, 0)), false},
        {"date cancelled", tomorrow, std::nullopt, QTime(8, 0), tomorrow, std::nullopt, false},
        {"time cancelled", tomorrow, QDate(2025, 3, 7), std::nullopt, tomorrow, std::nullopt, false},
        {"this very minute", tomorrow, QDate(2025, 3, 5), QTime(14, 37), tomorrow, std::nullopt, true},
        {"earlier today", tomorrow, QDate(2025, 3, 5), QTime(9, 0), tomorrow, std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // New pickers for each case, so the counts of calls below start from zero.
        AnsweringPickers answering;
        answering.dateAnswer = c.day;
        answering.timeAnswer = c.time;
        // Notifications from earlier cases stay in the list, so a warning shows as growth and not
        // as a fixed number.
        const qsizetype toastsBefore = AppNotify::items().size();
        const auto result = QCoro::waitFor(pickScheduleDateTime(&window, c.proposal, {clock, answering}));
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(answering.dateCalls.size(), 1);
        EXPECT_EQ(answering.dateCalls[0].initial, c.pickersStartAt.date());
        EXPECT_EQ(answering.dateCalls[0].first, kNow.date());
        EXPECT_EQ(answering.dateCalls[0].last, QDate(2027, 3, 5));
        // A cancelled date ends the choice at once, and the time picker is not opened.
        EXPECT_EQ(answering.timeCalls.size(), c.day ? 1 : 0);
        if (c.day) {
            // The hour and minute only: seconds would make the picked moment odd.
            const QTime start = c.pickersStartAt.time();
            EXPECT_EQ(answering.timeCalls[0].initial, QTime(start.hour(), start.minute()));
        }
        // Cancelling is silent; the user is warned when the picked moment is not ahead.
        EXPECT_EQ(AppNotify::items().size() > toastsBefore, c.warned);
        if (c.warned) {
            EXPECT_EQ(AppNotify::items().constLast().message, QStringLiteral("Scegli una data e un'ora future."));
        }
    }
}

TEST_F(SchedulingDialogsTest, aCallerThatWentAwayDuringTheDatePickerGetsNothing)
{
    QWidget caller(&window);
    caller.show();
    pickers.dateAnswer = QDate(2025, 3, 6);
    pickers.timeAnswer = QTime(9, 0);
    // The caller is hidden while the date picker is open, as happens when its page is left. It
    // still exists, so the test is about visibility and not about a destroyed widget.
    pickers.whileDatePickerOpen = [&] { caller.hide(); };
    EXPECT_FALSE(QCoro::waitFor(pickScheduleDateTime(&caller, std::nullopt, tools())).has_value());
    // Both answers were ready, so an empty list shows that the caller is checked between the two
    // pickers.
    EXPECT_TRUE(pickers.timeCalls.isEmpty());
}

TEST_F(SchedulingDialogsTest, overdueCardsGoAsTheyAreHandledAndTheLastClosesTheDialog)
{
    // The last campaign has an empty name, so its card must work without one. The hour 9:07 shows
    // that the date line pads with zeros.
    const QList<OverdueCampaign> campaigns = {
        {11, QStringLiteral("Saldi di primavera"), QDateTime(QDate(2025, 3, 5), QTime(9, 7))},
        {12, QStringLiteral("Newsletter marzo"), QDateTime(QDate(2025, 3, 4), QTime(18, 0))},
        {13, QString(), QDateTime(QDate(2025, 3, 1), QTime(8, 30))},
    };
    RecordingActions actions;
    auto task = showOverdueCampaignsDialog(campaigns, actions, tools());
    auto *dialog = waitForDialog<OverdueCampaignsDialog>();
    ASSERT_NE(dialog, nullptr);
    QStringList lines;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        lines << label->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("Programmata per il 05/03/2025 09:07")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Saldi di primavera")));

    QTest::mouseClick(dialog->button(11, OverdueCampaignsDialog::Action::sendNow), Qt::LeftButton);
    // Starting a campaign is asynchronous, so its card goes while the event loop runs and not
    // during the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->remaining().size() == 2; }, 5000));
    EXPECT_EQ(actions.started, QList<qint64>{11});
    // The button leaves with its card, so a handled campaign cannot be answered twice.
    EXPECT_EQ(dialog->button(11, OverdueCampaignsDialog::Action::sendNow), nullptr);

    // A cancelled time picker keeps the card; a picked moment reschedules it.
    pickers.dateAnswer = QDate(2025, 3, 6);
    QCoro::waitFor(dialog->handle(12, OverdueCampaignsDialog::Action::reschedule));
    EXPECT_EQ(dialog->remaining().size(), 2);
    EXPECT_TRUE(actions.rescheduled.isEmpty());
    ASSERT_EQ(pickers.dateCalls.size(), 1);
    // The pickers start from the clock and not from the campaign's own date, which is already
    // past.
    EXPECT_EQ(pickers.dateCalls[0].initial, QDate(2025, 3, 5)); // now plus one hour
    EXPECT_EQ(pickers.timeCalls[0].initial, QTime(15, 37));
    pickers.timeAnswer = QTime(9, 30);
    // The date answer from the first try is still in place, so adding a time is enough to complete
    // the moment.
    QCoro::waitFor(dialog->handle(12, OverdueCampaignsDialog::Action::reschedule));
    ASSERT_EQ(actions.rescheduled.size(), 1);
    EXPECT_EQ(actions.rescheduled[0], std::pair(qint64(12), QDateTime(QDate(2025, 3, 6), QTime(9, 30))));
    EXPECT_EQ(dialog->remaining().size(), 1);
    EXPECT_TRUE(dialog->isVisible());

    QTest::mouseClick(dialog->button(13, OverdueCampaignsDialog::Action::cancel), Qt::LeftButton);
    // Nothing here closes the dialog: the task can finish because removing the last card does it.
    QCoro::waitFor(std::move(task));
    EXPECT_EQ(actions.cancelled, QList<qint64>{13});
}

TEST_F(SchedulingDialogsTest, aFailedAnswerKeepsTheCardAndTellsTheUser)
{
    RecordingActions actions;
    actions.failing = true;
    OverdueCampaignsDialog dialog({{21, QStringLiteral("Promo"), kNow.addDays(-1)}}, actions, tools(), &window);
    dialog.show();
    // Both actions use the same card, which works because a failure leaves it in place. The first
    // throws from the call itself, the second through its task.
    for (const auto action : {OverdueCampaignsDialog::Action::cancel, OverdueCampaignsDialog::Action::sendNow}) {
        // The pointer is kept across the failure, so the later check is on the same button and not
        // on one from a rebuilt card.
        QPushButton *button = dialog.button(21, action);
        const qsizetype before = AppNotify::items().size();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return AppNotify::items().size() > before; }, 5000));
        // The text of the exception is placed after the translated opening words, so the user sees
        // the cause.
        EXPECT_EQ(toasts().constLast(), QStringLiteral("Operazione non riuscita: database is locked"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.remaining().size(), 1);
        EXPECT_TRUE(button->isEnabled()) << "the card is usable again";
    }
}

TEST_F(SchedulingDialogsTest, failuresAreListedWithTheirReasons)
{
    const QList<ScheduledFailure> failures = {{QStringLiteral("Promo"), ScheduledFailureReason::senderInvalid},
                                              {QStringLiteral("Foto"), ScheduledFailureReason::inlineImages}};
    auto task = showScheduledFailuresDialog(failures);
    auto *dialog = waitForDialog<ScheduledFailuresDialog>();
    ASSERT_NE(dialog, nullptr);
    // The messages appear in the order of the list and with the wording that ScheduledFailure
    // itself gives.
    EXPECT_EQ(dialog->messages(), (QStringList{failures[0].message(), failures[1].message()}));
    EXPECT_TRUE(failures[0].message().contains(QStringLiteral("«Promo»")));
    // Escape is accepted here, unlike in the schedule and close dialogs, because there is no
    // decision to make.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCoro::waitFor(std::move(task)); // closed by Escape
}

TEST_F(SchedulingDialogsTest, theCloseQuestionCountsTheWaitingCampaignsAndOnlyItsRedButtonCloses)
{
    // One waiting campaign takes the singular wording and more take the plural. The last column
    // alternates so that both buttons are tried.
    const struct
    {
        int waiting;
        QString text;
        bool closeAnyway;
    } cases[] = {
        {1, QStringLiteral("Hai 1 campagna programmata in attesa. Se chiudi l'applicazione la campagna non verrà "
                           "inviata: l'app deve restare aperta all'ora di invio."), true},
        {2, QStringLiteral("Hai 2 campagne programmate in attesa. Se chiudi l'applicazione le campagne non verranno "
                           "inviate: l'app deve restare aperta all'ora di invio."), false},
        {12, QStringLiteral("Hai 12 campagne programmate in attesa. Se chiudi l'applicazione le campagne non "
                            "verranno inviate: l'app deve restare aperta all'ora di invio."), true},
    };
    for (const auto &c : cases) {
        auto task = confirmCloseWithScheduledCampaigns(c.waiting);
        auto *dialog = waitForDialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(c.text));
        EXPECT_TRUE(texts.contains(QStringLiteral("Campagne programmate in attesa")));
        EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Resta nell'app"));
        EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Chiudi comunque"));
        // Without a close button in the header, and with Escape ignored, the question has to be
        // answered with one of its two buttons.
        EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("dialogCloseButton")), nullptr);
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(c.closeAnyway ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        // The task gives true for the confirming button and false for staying in the application.
        EXPECT_EQ(QCoro::waitFor(std::move(task)), c.closeAnyway);
    }
}

TEST_F(SchedulingDialogsTest, withoutAMainWindowNothingOpensAndClosingIsAllowed)
{
    // The window itself still exists, so the search at the end can look through it for dialogs
    // opened by mistake.
    AppNotify::setHost(nullptr);
    RecordingActions actions;
    // With nowhere to put the question the answer is true, so the application can still close.
    // Each of these tasks has to finish without a user, or the wait would not end.
    EXPECT_TRUE(QCoro::waitFor(confirmCloseWithScheduledCampaigns(3)));
    QCoro::waitFor(showOverdueCampaignsDialog({{1, QStringLiteral("A"), kNow}}, actions, tools()));
    QCoro::waitFor(showScheduledFailuresDialog({{QStringLiteral("A"), ScheduledFailureReason::senderInvalid}}));
    EXPECT_TRUE(window.findChildren<CustomAlertDialog *>().isEmpty());
}

TEST_F(SchedulingDialogsTest, theShellShowsFailuresFirstThenOverdueCampaignsOneDialogAtATime)
{
    // Preferences and the campaign table are shared by the process, so they are emptied before the
    // test and again after it.
    PreferencesService::instance().clear();
    ShellFixture fixture;
    StartedScope scope;
    corvane::ApplicationShellDialogs dialogs(scope, fixture.scheduler);
    ShellContext context = fixture.contextWith(dialogs);
    using namespace CampaignRows;
    DbConnection &db = DbHelper::instance().database();
    db.execute(QStringLiteral("DELETE FROM IN01_INVII"));
    // The fixture's clock drives this scheduler, so the dates are counted from it and not from the
    // clock of this test class.
    const QDateTime now = fixture.clock.now();
    const qint64 message = addMessage(db, QStringLiteral("Oggetto"), QStringLiteral("<p>Ciao</p>"));
    // Sixty seconds late and with no account to send from: this campaign is meant to be reported
    // as a failure.
    addCampaign(db, {.messageId = message, .accountId = std::nullopt, .name = QStringLiteral("Senza mittente"),
                     .state = QStringLiteral("IN_ATTESA"), .scheduledFor = IsoDates::toIso(now.addSecs(-60), 0)});
    // This one has no account either, but it is two days late, so it is listed as overdue and not
    // sent.
    const qint64 overdue = addCampaign(db, {.messageId = message, .accountId = std::nullopt,
                                            .name = QStringLiteral("Scaduta"), .state = QStringLiteral("IN_ATTESA"),
                                            .scheduledFor = IsoDates::toIso(now.addDays(-2), 0)});

    // Building the shell starts the scheduler, which the next check confirms.
    auto shell = std::make_unique<MainShell>(scope, context);
    EXPECT_TRUE(fixture.scheduler.isRunning());
    // The check is run directly, so the test does not wait for a timer.
    QCoro::waitFor(fixture.scheduler.checkNow());

    auto *failures = waitForDialog<ScheduledFailuresDialog>();
    ASSERT_NE(failures, nullptr);
    // The shell marks that a dialog of the scheduler is open, which is what holds the next one
    // back.
    EXPECT_TRUE(shell->isSchedulerDialogOpen());
    EXPECT_EQ(failures->messages().size(), 1);
    // A dialog that exists but is hidden would be allowed; what must not happen is two on the
    // screen.
    for (const OverdueCampaignsDialog *other : window.findChildren<OverdueCampaignsDialog *>())
        EXPECT_FALSE(other->isVisible()) << "one dialog at a time";
    // A second report while a dialog is open waits for it.
    Q_EMIT fixture.scheduler.changed();
    // Closing the failures lets the shell move on to the overdue campaigns, with no further check
    // by the scheduler.
    failures->reject();

    auto *overdueDialog = waitForDialog<OverdueCampaignsDialog>();
    ASSERT_NE(overdueDialog, nullptr);
    ASSERT_EQ(overdueDialog->remaining().size(), 1);
    EXPECT_EQ(overdueDialog->remaining()[0].campaignId, overdue);
    overdueDialog->reject();
    // The shell goes on after the dialog has closed, once the event loop runs, so its mark is
    // waited for and not read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell->isSchedulerDialogOpen(); }, 5000));
    // Both lists are empty although the overdue dialog was dismissed without an answer: showing a
    // report is enough to use it up.
    EXPECT_TRUE(fixture.scheduler.pendingFailures().isEmpty());
    EXPECT_TRUE(fixture.scheduler.pendingOverdue().isEmpty());

    // The shell going stops the scheduler.
    shell.reset();
    // The scheduler belongs to the fixture and outlives the shell, so it would go on running if
    // the shell did not stop it.
    EXPECT_FALSE(fixture.scheduler.isRunning());
    db.execute(QStringLiteral("DELETE FROM IN01_INVII"));
    PreferencesService::instance().clear();
}
