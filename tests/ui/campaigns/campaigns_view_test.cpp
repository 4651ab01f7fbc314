// SPDX-License-Identifier: GPL-3.0-or-later
// The campaigns screen over the test database, with the send loop, scheduler and tracking server
// played by a recording control and the refresh timer by a fake clock.
#include "core/campaigns/campaign_control.h"
#include "core/constants/send_states.h"
#include "core/database/db_helper.h"
#include "support/campaign_rows.h"
#include "support/fake_clock.h"
#include "ui/campaigns/campaign_cards.h"
#include "ui/campaigns/campaigns_view.h"
#include "ui/campaigns/group_campaigns_dialog.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/dialog_prompts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace CampaignRows;

// Plays the sending side without sending anything. Each request is noted by campaign id in call
// order, and the coroutines finish without suspending. Tests steer it through refused and running,
// and read the lists afterwards to see what the view asked for.
class RecordingControl : public CampaignControl
{
public:
    std::optional<QString> startRefusal(qint64 campaignId) override
    {
        // A text refuses the start and gives the reason; no value lets it go ahead.
        return refused.contains(campaignId) ? std::optional<QString>(QStringLiteral("mittente non valido")) : std::nullopt;
    }
    QCoro::Task<> start(qint64 campaignId) override
    {
        starts << campaignId;
        co_return;
    }
    void requestPause(qint64 campaignId) override { pauses << campaignId; }
    // Only the tests change running: start() adds nothing to it and requestPause() removes
    // nothing. A test can therefore keep a loop alive after its pause was requested.
    bool isRunning(qint64 campaignId) const override { return running.contains(campaignId); }
    QCoro::Task<bool> startWaitingNow(qint64 campaignId) override
    {
        startsNow << campaignId;
        co_return true;
    }
    void cancelWaiting(qint64 campaignId) override { cancels << campaignId; }
    void reschedule(qint64 campaignId, const QDateTime &) override { reschedules << campaignId; }
    QCoro::Task<QStringList> trackingIds() override { co_return ids; }
    QCoro::Task<int> syncReads(qint64 campaignId, QString trackingId, QString) override
    {
        // One entry per call, such as 7:t1 for campaign 7 and tracking id t1, so a test can check
        // both the pairs and their order.
        syncs << QStringLiteral("%1:%2").arg(campaignId).arg(trackingId);
        co_return 0;
    }

    QSet<qint64> refused;
    QSet<qint64> running;
    // Two ids by default, so a sync of all campaigns has to make two calls for each of them.
    QStringList ids{QStringLiteral("t1"), QStringLiteral("t2")};
    QList<qint64> starts, pauses, startsNow, cancels, reschedules;
    QStringList syncs;
};

// Answers every confirmation at once with the value of answer, and keeps the titles of the
// questions in order, so a test can check that the user was asked.
class Prompts : public DialogPrompts
{
public:
    QCoro::Task<bool> confirm(ConfirmDialog::Inputs question, QWidget *) override
    {
        asked << question.title;
        co_return answer;
    }
    bool answer = true;
    QStringList asked;
};

// Gives each test emptied tables, a shown host window and fakes for control, prompts and clock.
// campaign() writes rows straight to the database, open() builds a view over them, run() finishes
// one of the view's coroutines and state() reads the stored result back.
class CampaignsViewTest : public ::testing::Test
{
protected:
    // The clock starts at 9:00 on 5 March 2025, so a campaign scheduled for 10:00 that day lies
    // ahead and one for 08:00 has passed.
    CampaignsViewTest()
        : clock(QDateTime(QDate(2025, 3, 5), QTime(9, 0)))
    {
        // The database is shared by the tests, so their rows are cleared here. Campaigns go first
        // because they refer to the messages and groups deleted after them.
        for (const char *table : {"IN01_INVII", "ME01_MESSAGGI_INVIATI", "GC01_GRUPPI_CAMPAGNE", "AC01_ACCOUNT_MITTENTI"})
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        window.resize(1366, 768);
        window.show();
        AppNotify::setHost(&window);
    }
    // The toast host is static and points to this window. The destructor body runs before the
    // members are destroyed, so the pointer is cleared while the window still exists.
    ~CampaignsViewTest() override { AppNotify::setHost(nullptr); }

    static DbConnection &db() { return DbHelper::instance().database(); }

    // Writes a message, a campaign that uses it and one recipient for each state given, and
    // returns the campaign's id. With no states the campaign has no recipients.
    qint64 campaign(const QString &name, const QString &state, const QString &scheduled,
                    const QList<QString> &recipientStates = {})
    {
        const qint64 id = addCampaign(db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>x</p>")),
                                             .name = name,
                                             .state = state,
                                             .scheduledFor = scheduled});
        const QList<qint64> rows = addNumberedRecipients(db(), id, int(recipientStates.size()));
        // The recipients are created alike and then updated one by one, matching row i with state
        // i. For example {inviato, daInviare} leaves the first recipient sent and the second still
        // to send.
        for (int i = 0; i < rows.size(); ++i)
            db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_STATO_INVIO = ? WHERE IN02_ID = ?"),
                         {recipientStates[i], rows[i]});
        return id;
    }

    // Builds the view over the fakes, shows it and returns it once its first load is over. The
    // caller's pointer deletes the view at the end of the test, before the window that is its
    // parent, so it is not deleted twice.
    std::unique_ptr<CampaignsView> open()
    {
        CampaignsView::Tools tools{std::make_shared<CampaignListStore>(DbHelper::instance()), control, prompts, clock,
                                   [](std::optional<QDateTime>, QWidget *) -> QCoro::Task<std::optional<QDateTime>> {
                                       // Acts like a date picker that the user closed without
                                       // choosing.
                                       co_return std::nullopt;
                                   }};
        // Replaces the campaign editor and notes the id it was opened for. It captures the
        // fixture, which outlives the views the tests open.
        tools.editCampaign = [this](CampaignDetails details, std::function<QCoro::Task<>()>, QWidget *) -> QCoro::Task<> {
            edited << details.row.id;
            co_return;
        };
        auto view = std::make_unique<CampaignsView>(std::move(tools), &window);
        view->resize(1366, 740);
        view->show();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isLoading(); }));
        return view;
    }

    // Keeps the event loop turning until the coroutine has finished, so the lines after a call can
    // check its effects.
    void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    // Reads the state from the database and not from the view, so a check on it proves that the
    // change was written.
    QString state(qint64 id)
    {
        return db().scalar(QStringLiteral("SELECT IN01_STATO FROM IN01_INVII WHERE IN01_ID = ?"), {id}).toString();
    }

    QWidget window;
    FakeClock clock;
    // Shared with the view's tools, so the test can go on reading what was recorded after the
    // tools were moved into the view.
    std::shared_ptr<RecordingControl> control = std::make_shared<RecordingControl>();
    Prompts prompts;
    QList<qint64> edited;
};

}

TEST_F(CampaignsViewTest, groupsComeFirstAndTheRefreshTickFollowsTheDatabaseUnlessATitleIsEdited)
{
    // Opened while the tables are still empty, so the rows written below can reach the view only
    // through a refresh.
    auto view = open();
    EXPECT_TRUE(view->emptyText()->isVisibleTo(view.get()));
    const qint64 single = campaign(QStringLiteral("Singola"), CampaignState::inCorso, QStringLiteral("2025-03-05T08:00:00.000"),
                                   {RecipientState::inviato, RecipientState::daInviare});
    const qint64 grouped = campaign(QStringLiteral("In gruppo"), CampaignState::completato,
                                    QStringLiteral("2025-03-01T08:00:00.000"), {RecipientState::fallito});
    const qint64 groupId = db().insert(QStringLiteral("GC01_GRUPPI_CAMPAGNE"),
                                       {{QStringLiteral("GC01_NOME"), QStringLiteral("Primavera")},
                                        {QStringLiteral("GC01_DATA_CREAZIONE"), QStringLiteral("2025-03-01T08:00:00.000")}});
    // This column alone puts the campaign in the group; the campaign itself was created like the
    // other.
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_ID_GRUPPO_GC01 = ? WHERE IN01_ID = ?"), {groupId, grouped});

    const int before = view->loadsRun();
    // Moving the clock by exactly one period has to run exactly one load, so the count goes from
    // before to before + 1.
    clock.advance(std::chrono::milliseconds(CampaignsView::refreshPeriodMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->loadsRun() == before + 1; }));
    ASSERT_TRUE(view->groupCard(groupId));
    ASSERT_TRUE(view->card(single));
    // The grouped campaign shows only once its group is expanded.
    EXPECT_FALSE(view->card(grouped));
    view->toggleGroup(groupId);
    ASSERT_TRUE(view->card(grouped));
    EXPECT_EQ(view->card(single)->statusGlyph()->toolTip(), QStringLiteral("In corso: L'invio è in esecuzione."));
    QStringList badgeTips;
    for (QFrame *badge : view->card(grouped)->badges())
        badgeTips << badge->toolTip();
    // The badges come in a fixed order: sent, reads, clicks, failed. The campaign's only recipient
    // is in the failed state, hence 0, 0, 0 and 1.
    EXPECT_EQ(badgeTips, (QStringList{QStringLiteral("Inviate: 0"), QStringLiteral("Letture: 0"), QStringLiteral("Click: 0"),
                                      QStringLiteral("Fallite: 1")}));

    // While a title is edited no tick reloads the list.
    view->startEditingTitle(QStringLiteral("list_%1").arg(single));
    db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_STATO_INVIO = 'INVIATO'"));
    const int editing = view->loadsRun();
    // Two full periods pass while the title is open. A reload now could replace the field the user
    // is typing in.
    clock.advance(std::chrono::milliseconds(CampaignsView::refreshPeriodMs * 2));
    // Loads finish through the event loop, so it gets a moment to show one that should not have
    // started.
    QTest::qWait(50);
    EXPECT_EQ(view->loadsRun(), editing);
    // The blanks at both ends are there to be trimmed: the database must end up with the bare
    // word.
    view->titleField()->setText(QStringLiteral("  Rinominata  "));
    run(view->saveTitle());
    EXPECT_FALSE(view->editingTitleKey());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT IN01_NOME_CAMPAGNA FROM IN01_INVII WHERE IN01_ID = ?"), {single}).toString(),
              QStringLiteral("Rinominata"));
    clock.advance(std::chrono::milliseconds(CampaignsView::refreshPeriodMs));
    // More than before, and not exactly one more, because saving the title may have reloaded the
    // list too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->loadsRun() > editing; }));
}

TEST_F(CampaignsViewTest, blankTitleIsRefusedAndEscapeCancels)
{
    const qint64 id = campaign(QStringLiteral("Nome"), CampaignState::completato, QStringLiteral("2025-03-05T08:00:00.000"));
    auto view = open();
    view->startEditingTitle(QStringLiteral("list_%1").arg(id));
    EXPECT_EQ(view->titleField()->text(), QStringLiteral("Nome"));
    // Three blanks leave nothing once trimmed, so the save is refused: the editor stays open and
    // the stored name stays as it was.
    view->titleField()->setText(QStringLiteral("   "));
    run(view->saveTitle());
    EXPECT_TRUE(view->editingTitleKey());
    // The key goes to the view itself and not to the text field.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->editingTitleKey());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT IN01_NOME_CAMPAGNA FROM IN01_INVII")).toString(), QStringLiteral("Nome"));
}

TEST_F(CampaignsViewTest, panelOffersTheActionsOfEachState)
{
    // One state with its recipients and what the panel must offer. A button that is not named in
    // shown must be absent, not merely disabled.
    struct Case
    {
        QString state;
        QList<QString> recipients;
        QStringList shown;
        bool retryEnabled;
        bool editEnabled;
    };
    // Only the completed campaign with a failed recipient allows a retry, and it is also the only
    // one that cannot be edited. The row with the literal pausa expects no resume button although
    // the one with CampaignState::pausa does, so a state must match its constant exactly.
    const Case cases[] = {
        {CampaignState::inAttesa, {}, {"startNowButton", "rescheduleButton", "cancelScheduleButton"}, false, true},
        {CampaignState::inCorso, {RecipientState::daInviare}, {"pauseButton"}, false, true},
        {CampaignState::pausa, {RecipientState::daInviare}, {"resumeButton"}, false, true},
        {QStringLiteral("pausa"), {RecipientState::daInviare}, {}, false, true},
        {CampaignState::programmato, {RecipientState::inviato}, {}, false, true},
        {CampaignState::completato, {RecipientState::fallito}, {}, true, false},
        {CampaignState::annullato, {}, {}, false, true},
    };
    using Buttons = CampaignsView::PanelButtons;
    // Pairs each button's name with a pointer to its member, so one loop can check them all. The
    // members are QPointers, which are null for a button that does not exist.
    const std::pair<QString, QPointer<QPushButton> Buttons::*> optional[] = {
        {QStringLiteral("startNowButton"), &Buttons::startNow},
        {QStringLiteral("rescheduleButton"), &Buttons::reschedule},
        {QStringLiteral("cancelScheduleButton"), &Buttons::cancelSchedule},
        {QStringLiteral("pauseButton"), &Buttons::pause},
        {QStringLiteral("resumeButton"), &Buttons::resume},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.state.toStdString());
        // Leaves the campaign of this case as the only one in the list.
        db().execute(QStringLiteral("DELETE FROM IN01_INVII"));
        const qint64 id = campaign(QStringLiteral("C"), each.state, QStringLiteral("2025-03-05T10:00:00.000"), each.recipients);
        auto view = open();
        view->tapCard(id, false);
        // The tap only starts loading the details, and the panel's buttons are read once they have
        // arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->selectedCampaign().has_value(); }));
        // Compared as two truth values, so a missing button fails and so does one too many.
        for (const auto &[name, button] : optional)
            EXPECT_EQ(view->panelButtons().*button != nullptr, each.shown.contains(name)) << name.toStdString();
        // Retry and edit are present in every state and only their enabled flag varies, so they
        // are used without a null check.
        EXPECT_EQ(view->panelButtons().retry->isEnabled(), each.retryEnabled);
        EXPECT_EQ(view->panelButtons().edit->isEnabled(), each.editEnabled);
    }
}

TEST_F(CampaignsViewTest, pauseResumeAndRetryWriteTheStateAndDriveTheLoop)
{
    const qint64 id = campaign(QStringLiteral("C"), CampaignState::inCorso, QStringLiteral("2025-03-05T10:00:00.000"),
                               {RecipientState::inviato, RecipientState::daInviare});
    auto view = open();
    view->tapCard(id, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->selectedCampaign().has_value(); }));
    // Marks the send loop as alive. The recording control does not end it when a pause is
    // requested, which sets up the overlap tested below.
    control->running.insert(id);
    run(view->pauseCampaign());
    EXPECT_EQ(state(id), CampaignState::pausa);
    EXPECT_EQ(control->pauses, QList<qint64>{id});
    ASSERT_TRUE(view->panelButtons().resume);

    // Resume pressed while the loop has not yet honoured the pause: the start follows its stop.
    run(view->resumeCampaign());
    // The new state is written at once, but the start is held back as long as isRunning() is true.
    // Starting now would put a second loop beside the one that is still stopping.
    EXPECT_EQ(state(id), CampaignState::programmato);
    EXPECT_TRUE(control->starts.isEmpty());
    control->running.remove(id);
    // The view looks again after a short delay measured on the fake clock, so time has to be moved
    // for it to notice that the loop has ended.
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->starts == QList<qint64>{id}; }));

    // An unverified sender is refused before anything is written or started.
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = 'SOSPESO'"));
    // The state was changed directly in the database, so the view must load it again before it can
    // act on it.
    run(view->loadCampaigns(true));
    control->refused.insert(id);
    run(view->resumeCampaign());
    // The stored state is unchanged and the count below is still the 1 from the earlier resume, so
    // the refusal came before both steps.
    EXPECT_EQ(state(id), CampaignState::sospeso);
    EXPECT_EQ(control->starts.size(), 1);

    control->refused.clear();
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = 'COMPLETATO'"));
    // Turns the recipient that was still waiting into a failed one; the other stays sent. This is
    // where the 1 in the retry button's text comes from.
    db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_STATO_INVIO = 'FALLITO' WHERE IN02_STATO_INVIO = 'DA_INVIARE'"));
    run(view->loadCampaigns(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->selectedCampaign()->figures.totalFailed == 1; }));
    EXPECT_EQ(view->panelButtons().retry->text(), QStringLiteral("Ritenta solo Falliti (1)"));
    run(view->retryFailedContacts());
    EXPECT_EQ(state(id), CampaignState::programmato);
    // One start from the resume and one from the retry. No loop is running now, so this one needs
    // no clock step.
    EXPECT_EQ(control->starts.size(), 2);
    // The failed recipient is back in the queue, and the one already sent is not queued again.
    EXPECT_EQ(view->selectedCampaign()->figures.totalQueued, 1);
}

TEST_F(CampaignsViewTest, deletingASendingCampaignStopsItsLoopAndRemovesItsRows)
{
    const qint64 id = campaign(QStringLiteral("C"), CampaignState::inCorso, QStringLiteral("2025-03-05T10:00:00.000"),
                               {RecipientState::daInviare});
    auto view = open();
    view->tapCard(id, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->selectedCampaign().has_value(); }));
    // The first attempt is declined and must leave the campaign in place.
    prompts.answer = false;
    run(view->deleteCampaign());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IN01_INVII")).toInt(), 1);
    prompts.answer = true;
    run(view->deleteCampaign());
    // Both attempts asked, the declined one included.
    EXPECT_EQ(prompts.asked, (QStringList{QStringLiteral("Elimina Campagna"), QStringLiteral("Elimina Campagna")}));
    // A single pause request, so the declined attempt sent none. It was made although running is
    // empty here, so it does not depend on isRunning().
    EXPECT_EQ(control->pauses, QList<qint64>{id});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IN01_INVII")).toInt(), 0);
    // The recipients must go with their campaign, or rows would be left that belong to nothing.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IN02_CONTATTI_INVIO")).toInt(), 0);
    EXPECT_FALSE(view->selectedCampaign());
    EXPECT_TRUE(view->emptyText()->isVisibleTo(view.get()));
}

TEST_F(CampaignsViewTest, multiSelectionGroupsAndSyncRunsOncePerTrackingId)
{
    // A is scheduled a day later than B, and the sync order expected below has A first.
    const qint64 a = campaign(QStringLiteral("A"), CampaignState::completato, QStringLiteral("2025-03-05T10:00:00.000"));
    const qint64 b = campaign(QStringLiteral("B"), CampaignState::completato, QStringLiteral("2025-03-04T10:00:00.000"));
    auto view = open();
    view->tapCard(a, true);
    // One campaign is not enough to form a group.
    EXPECT_FALSE(view->groupButton()->isEnabled());
    view->tapCard(b, true);
    EXPECT_TRUE(view->groupButton()->isEnabled());
    EXPECT_EQ(view->groupButton()->text(), QStringLiteral("Raggruppa (2)"));
    // A tap without the multi-selection flag drops the whole selection, including B, which was not
    // tapped.
    view->tapCard(a, false);
    EXPECT_TRUE(view->selectedCampaignIds().isEmpty());

    run(view->syncAllCampaignsStats());
    // Two campaigns and two tracking ids make four calls, taken campaign by campaign with the ids
    // in the order they were given.
    EXPECT_EQ(control->syncs, (QStringList{QStringLiteral("%1:t1").arg(a), QStringLiteral("%1:t2").arg(a),
                                          QStringLiteral("%1:t1").arg(b), QStringLiteral("%1:t2").arg(b)}));
    EXPECT_FALSE(view->isSyncingAll());
}

// A card's title narrower than its name keeps to one line ending in an ellipsis, with the whole
// name in its tooltip; wide enough, it shows the name whole. A panel's title wraps instead.
TEST(CampaignTitleTest, aLongCardTitleEndsInAnEllipsis)
{
    const QString name = QStringLiteral("Campagne promozionali della stagione primavera estate duemilaventicinque");
    CampaignTitle card(QStringLiteral("group:1"), false, true);
    card.setName(name);
    card.resize(160, 30);
    card.show();
    // The text is shortened to the width the label really has, so the window must be on screen
    // before it is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // 0x2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(card.label()->text().endsWith(QChar(0x2026))) << card.label()->text().toStdString();
    EXPECT_FALSE(card.label()->text().contains(u'\n'));
    EXPECT_LT(card.label()->text().size(), name.size());
    EXPECT_EQ(card.label()->toolTip(), name);
    card.resize(1200, 30);
    // The full name has to come back, so the title must keep it and shorten it afresh on each
    // resize, not cut the text already shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card.label()->text() == name; }));

    CampaignTitle panel(QStringLiteral("campaign:1"), true, false);
    panel.setName(name);
    EXPECT_EQ(panel.label()->text(), name);
}

// A long group name among the choices must not widen the drop-down, and with it the new group's
// field, past the dialog's own edge, where both would be cut.
TEST(GroupCampaignsDialogTest, aLongGroupNameKeepsBothFieldsInsideTheDialog)
{
    const QList<CampaignGroupRow> groups{
        {1, QStringLiteral("Campagne promozionali della stagione primavera estate duemilaventicinque"),
         QStringLiteral("2025-03-01T09:00:00.000")}};
    // The callback returns no id. It is not needed here, as the test only measures the layout.
    GroupCampaignsDialog dialog(2, groups, [](std::optional<qint64>, QString) { return std::optional<qint64>(); });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The button serves as the ruler: its right end marks how far the dialog's content may reach.
    const auto *go = dialog.findChild<QPushButton *>(QStringLiteral("groupButton"));
    ASSERT_TRUE(go);
    // Mapped to the dialog's coordinates, because the button and the fields may sit in different
    // parents and their own x values could not be compared.
    const int edge = go->mapTo(&dialog, QPoint(go->width(), 0)).x();
    // The casts give both fields the common type that the braced list needs.
    for (QWidget *field : {static_cast<QWidget *>(dialog.groupChoice()), static_cast<QWidget *>(dialog.nameField())}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_LE(field->mapTo(&dialog, QPoint(field->width(), 0)).x(), edge);
    }
}
