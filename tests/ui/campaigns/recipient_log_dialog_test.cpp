// SPDX-License-Identifier: GPL-3.0-or-later
// The recipient log: chips, search and the empty states over a campaign with every recipient
// state; the journey of one recipient; the export of both reports from the campaign list.
#include "app/application_screens.h"
#include "core/constants/send_states.h"
#include "core/foundation/preferences_service.h"
#include "core/l10n/app_languages.h"
#include "core/l10n/i18n.h"
#include "core/reports/analytics_and_pdf_service.h"
#include "core/services/scheduled_campaigns_service.h"
#include "support/fake_clock.h"
#include "ui/campaigns/campaign_report_export.h"
#include "ui/campaigns/campaigns_view.h"
#include "ui/campaigns/email_journey_dialog.h"
#include "ui/campaigns/recipient_filter_chip.h"
#include "ui/campaigns/recipient_log_delegate.h"
#include "ui/campaigns/recipient_log_dialog.h"
#include "ui/campaigns/recipient_log_model.h"
#include "ui/campaigns/recipient_log_ui_fixture.h"
#include "ui/reports/font_server.h"
#include "ui/widgets/app_notify.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds on the campaign named "Saldi" that the base fixture creates. A test fills that campaign
// with recipients first and opens the log afterwards, because the log takes its counts and listing
// when it loads.
class RecipientLogDialogTest : public RecipientLogUiTest
{
protected:
    // Five rows chosen so that filters and searches overlap. Two are sent, one failed and two stay
    // in the state they were inserted with. "rossi" occurs in anna's surname and in elena's mail
    // domain, so one search can hit a sent and a queued row through different columns. Other tests
    // rely on the order too: anna must come first.
    void addEveryState()
    {
        addRecipient(QStringLiteral("anna@example.test"), {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")},
                                                           {QStringLiteral("IN02_COGNOME"), QStringLiteral("rossi")},
                                                           {QStringLiteral("IN02_LETTO"), 1}});
        // Clicked but without the read mark, so the click is the only trace of this recipient
        // having opened the message.
        addRecipient(QStringLiteral("bruno@example.test"), {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("INVIATO")},
                                                            {QStringLiteral("IN02_CLICCATO"), 1}});
        addRecipient(QStringLiteral("carla@example.test"), {{QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("FALLITO")},
                                                            {QStringLiteral("IN02_DETTAGLIO_ERRORE"), QStringLiteral("550 Mailbox unavailable")}});
        // With no columns given, addRecipient skips its update and the row keeps its initial
        // state, which the log lists as queued.
        addRecipient(QStringLiteral("dario@example.test"));
        addRecipient(QStringLiteral("elena@rossi.example"));
    }

    // Returns with the log already loaded: callers check counts and rows straight away, without
    // running the event loop. The dialog goes on reading through the given source after opening,
    // so the source must be declared before the dialog and outlive it.
    std::unique_ptr<RecipientLogDialog> openLog(CampaignRecipientSource &source)
    {
        auto dialog = std::make_unique<RecipientLogDialog>(
            RecipientLogDialog::Inputs{campaignId, QStringLiteral("Saldi")},
            RecipientLogDialog::Services{source, scope.read(foldersProvider), scope.read(contactsProvider), prompts});
        dialog->load();
        return dialog;
    }

    // Reads the addresses through the model's data, as the grid does, so the result shows the rows
    // in listed order and also makes the model fetch the records behind them.
    static QStringList listed(const RecipientLogDialog &dialog)
    {
        QStringList emails;
        for (int row = 0; row < dialog.model()->rowCount(); ++row)
            emails << dialog.model()->index(row, RecipientLogModel::emailColumn).data().toString();
        return emails;
    }
};

// A source in which each call throws, standing for a database whose tables cannot be read. It
// throws std::runtime_error, so an exception the dialog let through would end the test instead of
// leaving an empty list.
class FailingRecipients : public CampaignRecipientSource
{
public:
    QList<CampaignSummary> campaigns() override { throw std::runtime_error("no such table: IN01_INVII"); }
    std::optional<CampaignSummary> campaign(qint64) override { throw std::runtime_error("no such table: IN01_INVII"); }
    QList<RecipientRecord> recipients(qint64) override { throw std::runtime_error("no such table: IN02_CONTATTI_INVIO"); }
    std::array<int, 6> recipientCounts(qint64) override { throw std::runtime_error("no such table: IN02_CONTATTI_INVIO"); }
    QList<qint64> listedRecipientIds(qint64, const QString &, const QString &) override
    {
        throw std::runtime_error("no such table: IN02_CONTATTI_INVIO");
    }
    QList<RecipientRecord> recipientsByIds(const QList<qint64> &) override { throw std::runtime_error("no such table: IN02_CONTATTI_INVIO"); }
    CopyOutcome copyToFolder(const CopyTarget &, const QList<qint64> &, bool) override { throw std::runtime_error("disk I/O error"); }
};

// Follows one dialog through successive filters without resetting it, so every step also depends
// on the chip and the search text left by the step before.
TEST_F(RecipientLogDialogTest, chipsAndSearchNarrowTheListAndTheCopyCountFollows)
{
    addEveryState();
    auto dialog = openLog(store);
    // Watches the model's signals and indexes from here on and aborts at the first inconsistency.
    // It is created before any filter changes, so that the row changes below are checked, and
    // after the dialog, so that it is destroyed before the model.
    QAbstractItemModelTester tester(dialog->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // One count per chip, by chip index. The first covers all five recipients and the last the two
    // queued ones, dario and elena. The counts overlap, since one recipient can fall under several
    // chips, so they add up to more than five.
    const int expected[6] = {5, 2, 2, 1, 1, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<RecipientFilterChip *>(dialog->chip(i))->count(), expected[i]) << i;
    EXPECT_EQ(dialog->copyButton()->text(), QStringLiteral("Aggiungi contatti alla cartella (5)"));

    dialog->chip(5)->click(); // "In Coda"
    // The spaces and capitals check that the search is trimmed and ignores case. Chip and search
    // must both match: the queue holds dario and elena, and only elena's address contains "rossi",
    // which leaves one row and a copy count of 1.
    dialog->searchField()->setText(QStringLiteral("  ROSSI "));
    EXPECT_EQ(listed(*dialog), QStringList{QStringLiteral("elena@rossi.example")});
    EXPECT_EQ(dialog->copyButton()->text(), QStringLiteral("Aggiungi contatti alla cartella (1)"));
    EXPECT_EQ(dialog->filterLabel(), QStringLiteral("In Coda"));
    EXPECT_TRUE(dialog->chip(5)->isChecked());
    EXPECT_FALSE(dialog->chip(0)->isChecked());

    // Changing the chip keeps the search text, so the full list is still narrowed to "rossi": anna
    // by surname, elena by address.
    dialog->chip(0)->click();
    EXPECT_EQ(listed(*dialog), (QStringList{QStringLiteral("anna@example.test"), QStringLiteral("elena@rossi.example")}));
    // The word occurs only in carla's error detail, "550 Mailbox unavailable", so a match proves
    // that the search covers the failure text as well as names and addresses.
    dialog->searchField()->setText(QStringLiteral("mailbox"));
    EXPECT_EQ(listed(*dialog), QStringList{QStringLiteral("carla@example.test")});
    EXPECT_EQ(dialog->model()->index(0, RecipientLogModel::statusColumn).data().toString(), QStringLiteral("FALLITO"));
    EXPECT_EQ(dialog->model()->index(0, RecipientLogModel::outcomeColumn).data().toString(), QStringLiteral("550 Mailbox unavailable"));

    // An empty result from a search has its own wording, different from the text for a campaign
    // without recipients.
    dialog->searchField()->setText(QStringLiteral("nessuno"));
    EXPECT_EQ(dialog->model()->rowCount(), 0);
    EXPECT_EQ(dialog->emptyText()->text(), QStringLiteral("Nessun risultato corrisponde ai criteri di ricerca."));
}

// The stored state is not shown as it is: a queued row gets its own status word, a waiting text as
// outcome and "-" in place of a sending time.
TEST_F(RecipientLogDialogTest, queuedRowsSayTheyWaitAndHaveNoJourney)
{
    addRecipient(QStringLiteral("dario@example.test"), {{QStringLiteral("IN02_NOME"), QStringLiteral("Dario")}});
    auto dialog = openLog(store);
    const QAbstractItemModel *model = dialog->model();
    EXPECT_EQ(model->index(0, RecipientLogModel::statusColumn).data().toString(), QStringLiteral("IN CODA"));
    EXPECT_EQ(model->index(0, RecipientLogModel::outcomeColumn).data().toString(), QStringLiteral("In attesa di invio..."));
    EXPECT_EQ(model->index(0, RecipientLogModel::sentAtColumn).data().toString(), QStringLiteral("-"));
    EXPECT_EQ(model->index(0, RecipientLogModel::nameColumn).data().toString(), QStringLiteral("Dario"));
    // Emits the grid's signal directly, so the dialog need not be shown or laid out. The handler
    // runs within the call, which is why the next line can look for a journey at once.
    dialog->grid()->clicked(model->index(0, RecipientLogModel::journeyColumn));
    EXPECT_EQ(dialog->findChildren<EmailJourneyDialog *>().size(), 0);
}

// A press on a sent row's track opens its journey; a click beside the journey (here on a chip
// of the log behind it) or Escape closes it, and that click does not reach the log.
TEST_F(RecipientLogDialogTest, theJourneyOpensFromTheTrackAndAClickBesideItClosesIt)
{
    addEveryState();
    auto dialog = openLog(store);
    dialog->resize(1100, 700);
    // The clicks below are real mouse events at pixel positions, so the dialog needs a size, must
    // be on screen and must have laid out its rows. The qualified call picks QWidget's own show,
    // whatever the dialog class declares under that name.
    dialog->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTableView *grid = dialog->grid();
    // Clicks the middle of the first row's journey cell and waits until a journey is visible.
    // visualRect gives viewport coordinates, hence the click on the viewport and not on the grid.
    // The QPointer turns null if the journey is deleted, so callers can test it after closing.
    const auto openJourney = [&]() -> QPointer<EmailJourneyDialog> {
        const QRect track = grid->visualRect(dialog->model()->index(0, RecipientLogModel::journeyColumn));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, track.center());
        EmailJourneyDialog *journey = nullptr;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // lambda that returns one. The caller asserts on the pointer instead.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            journey = dialog->findChild<EmailJourneyDialog *>();
            return journey && journey->isVisible();
        }));
        return journey;
    };

    QPointer<EmailJourneyDialog> journey = openJourney();
    ASSERT_TRUE(journey);
    EXPECT_EQ(journey->outcomeTag()->text(), QStringLiteral("Email Letta")) << "the first row, anna, was read";
    // This chip counts a single recipient in this data. If the click got through to the log, the
    // list would shrink from five rows to one and the first chip would lose its check.
    QTest::mouseClick(dialog->chip(3), Qt::LeftButton);
    // Hidden and deleted both count as closed, and the null test must come first because the
    // journey may be gone by the time the condition runs again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !journey || !journey->isVisible(); }));
    EXPECT_TRUE(dialog->chip(0)->isChecked()) << "the click that closed the journey must not change the filter";
    EXPECT_EQ(dialog->model()->rowCount(), 5);
    EXPECT_TRUE(dialog->isVisible());

    // Opening a second journey also proves that the first one left the log usable.
    journey = openJourney();
    ASSERT_TRUE(journey);
    QTest::keyClick(journey, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !journey || !journey->isVisible(); }));
}

// The campaigns screen as the application builds it: its details panel opens this campaign's
// log and asks where to save each of the two reports.
TEST_F(RecipientLogDialogTest, theCampaignsScreenOpensTheLogAndTheSaveDialogOfEachReport)
{
    addEveryState();
    // A fixed time keeps the scheduler independent of the day the test runs. Clock and starter are
    // declared before the scheduler that uses them, so they are destroyed after it.
    FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    CampaignRows::RecordingStarter starter;
    ScheduledCampaignsService scheduler(DbHelper::instance(), PreferencesService::instance(), starter, clock);
    QWidget window;
    window.resize(1366, 768);
    window.show();
    corvane::ApplicationScreens screens(scope.services(), scheduler, prompts);
    // The view is a child of the window and is also owned here. That works because the unique_ptr
    // is declared after the window: the view is deleted first and leaves its parent's list of
    // children. In the other order the window would delete it and the pointer would delete it
    // again.
    std::unique_ptr<CampaignsView> view(qobject_cast<CampaignsView *>(screens.campaigns(scope, &window)));
    ASSERT_NE(view, nullptr);
    view->resize(1366, 740);
    view->show();
    // The screen loads its campaigns asynchronously, so a card can be tapped only once loading has
    // ended. The selection also arrives later, and the panel's buttons are fetched after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isLoading(); }));
    view->tapCard(campaignId, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->selectedCampaign().has_value(); }));

    QPushButton *logButton = view->panelButtons().recipientLog;
    ASSERT_NE(logButton, nullptr);
    logButton->click();
    QPointer<RecipientLogDialog> log;
    // The log is looked up under the window on each turn of the wait, since it may not exist yet
    // just after the click. Waiting for isLoading as well keeps the row count below from being
    // read too early.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        log = window.findChild<RecipientLogDialog *>();
        return log && !log->isLoading();
    }));
    EXPECT_EQ(log->model()->totalCount(), 5);
    EXPECT_EQ(log->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Dettaglio Invii: Saldi"));
    log->reject();
    // Waits for the dialog object to be deleted, not merely hidden; the QPointer turns null at
    // that moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log; }));

    for (const char *name : {"simpleReportButton", "detailedReportButton"}) {
        // The string_view makes this a comparison of text; comparing two const char pointers would
        // compare addresses. The simple report comes first in the loop, and the order of the
        // suggested names checked below depends on that.
        QPushButton *report = std::string_view(name) == "detailedReportButton" ? view->panelButtons().detailedReport
                                                                                : view->panelButtons().simpleReport;
        ASSERT_NE(report, nullptr) << name;
        report->click();
    }
    // The prompts record each file name proposed to the user, so two entries mean that both
    // exports got as far as asking where to save.
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompts.suggested.size() == 2; }));
    EXPECT_EQ(prompts.suggested, (QStringList{QStringLiteral("report_generico_%1.pdf").arg(campaignId),
                                              QStringLiteral("report_dettagliato_%1.pdf").arg(campaignId)}));
}

// Opening must survive a source that throws: loading ends, the counts are zero and the text is the
// one for a campaign without recipients. With nothing listed, the copy button opens no dialog.
TEST_F(RecipientLogDialogTest, aCampaignThatCannotBeReadShowsNoRecipientsAndTheCopyDoesNothing)
{
    FailingRecipients failing;
    auto dialog = openLog(failing);
    EXPECT_FALSE(dialog->isLoading());
    EXPECT_EQ(dialog->emptyText()->text(), QStringLiteral("Nessun destinatario associato a questa campagna."));
    EXPECT_EQ(static_cast<RecipientFilterChip *>(dialog->chip(0))->count(), 0);
    dialog->copyButton()->click();
    EXPECT_TRUE(dialog->findChildren<QDialog *>().isEmpty());
}

// The stored campaign as it is until the listing or the rows fail to read, as when the file is
// taken away while the log is open.
class BreakingRecipients : public CampaignRecipientStore
{
public:
    using CampaignRecipientStore::CampaignRecipientStore;
    // Only the listing and the rows can be made to fail. The counts still come from the real
    // store, whatever the flag says.
    QList<qint64> listedRecipientIds(qint64 campaignId, const QString &key, const QString &search) override
    {
        if (broken)
            throw std::runtime_error("disk I/O error");
        return CampaignRecipientStore::listedRecipientIds(campaignId, key, search);
    }
    QList<RecipientRecord> recipientsByIds(const QList<qint64> &ids) override
    {
        if (broken)
            throw std::runtime_error("disk I/O error");
        // Counted after the check, so the number covers only reads passed on to the store. One
        // call asks for one page of ids.
        ++pageReads;
        return CampaignRecipientStore::recipientsByIds(ids);
    }
    // Tests flip this while a dialog is open. It starts false so that the opening itself succeeds.
    bool broken = false;
    int pageReads = 0;
};

// The log reads the counts and the listing when it opens and only the rows that come into
// view, a page at a time; scrolling to the end reads the last page, not the ones between.
TEST_F(RecipientLogDialogTest, onlyTheRowsInViewAreRead)
{
    CampaignRows::addNumberedRecipients(db(), campaignId, 1000);
    BreakingRecipients source(DbHelper::instance());
    auto dialog = openLog(source);
    QAbstractItemModelTester tester(dialog->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_LE(source.pageReads, 1) << "at most the first page, which the model tester reads";
    EXPECT_EQ(dialog->model()->rowCount(), 1000);
    // The numbered recipients are all queued, so the last chip counts the whole campaign although
    // hardly any row has been read.
    EXPECT_EQ(static_cast<RecipientFilterChip *>(dialog->chip(5))->count(), 1000);
    EXPECT_EQ(dialog->copyButton()->text(), QStringLiteral("Aggiungi contatti alla cartella (1000)"));

    // The height limits how many rows are in view, and with it how many pages painting asks for.
    dialog->resize(1228, 760);
    dialog->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // repaint draws at once, where update would only schedule it, so the page reads it causes are
    // finished before the count is checked.
    dialog->grid()->viewport()->repaint();
    EXPECT_EQ(source.pageReads, 1);
    dialog->grid()->scrollToBottom();
    dialog->grid()->viewport()->repaint();
    // One page for the top and one for the end. Had the jump read what it passed over, the count
    // would be higher.
    EXPECT_EQ(source.pageReads, 2);
    // Numbering starts at 0, so the last of the 1000 rows is user999. This row was in view after
    // the scroll.
    EXPECT_EQ(dialog->model()->index(999, RecipientLogModel::emailColumn).data().toString(), QStringLiteral("user999@example.test"));
    // The ids of the whole listing are known without reading their rows, which lets the copy cover
    // recipients that were never scrolled into view.
    EXPECT_EQ(dialog->model()->listedIds().size(), 1000);
}

// A chip or a search whose listing cannot be read empties the list and tells the user; a page
// that cannot be read shows empty rows instead of ending the program.
TEST_F(RecipientLogDialogTest, aListingThatFailsToReadEndsInAnErrorToast)
{
    addEveryState();
    QWidget window;
    window.show();
    // Toasts need a host widget, and the host is shared by the whole program, so it must be
    // withdrawn before this local window is destroyed.
    AppNotify::setHost(&window);
    BreakingRecipients source(DbHelper::instance());
    auto dialog = openLog(source);
    source.broken = true;
    // No row has been read so far, so this record has to come from the broken source. The
    // exception ends in an empty record without an address.
    EXPECT_EQ(dialog->model()->listedRecord(0).email, std::nullopt);
    // Taken after the failed page read, so that the difference below measures only what the chip's
    // failed listing adds. The list of toasts is global and may already hold some.
    const int toasts = int(AppNotify::items().size());
    dialog->chip(1)->click();
    EXPECT_EQ(dialog->model()->rowCount(), 0);
    ASSERT_EQ(AppNotify::items().size(), toasts + 1);
    EXPECT_TRUE(AppNotify::items().last().message.contains(QStringLiteral("disk I/O error")));
    // The chosen chip stays checked although its listing failed, so the next successful listing
    // uses it.
    EXPECT_TRUE(dialog->chip(1)->isChecked());
    EXPECT_EQ(static_cast<RecipientFilterChip *>(dialog->chip(0))->count(), 5) << "the counts read at opening stay";

    source.broken = false;
    // A new search reads the listing again and the log recovers. The chip chosen during the
    // failure still applies: "rossi" also matches elena, but she is queued and is left out.
    dialog->searchField()->setText(QStringLiteral("rossi"));
    EXPECT_EQ(listed(*dialog), QStringList{QStringLiteral("anna@example.test")});
    AppNotify::setHost(nullptr);
}

// Whatever the language, the status column is wide enough for the badge of each known state
// to show its words whole.
TEST_F(RecipientLogDialogTest, everyStatusBadgeFitsItsColumnWholeInEveryLanguage)
{
    // The language is global state. It is put back at the end because the other tests compare
    // Italian texts.
    const AppLanguage before = I18n::instance().currentLanguage();
    for (const AppLanguage &language : AppLanguages::all()) {
        SCOPED_TRACE(language.code.toStdString());
        I18n::instance().load(language);
        // A new dialog for each language, built after the language is loaded, so that its columns
        // are measured with the words it will show. No recipients are needed, as only the column
        // width and the font are used.
        auto dialog = openLog(store);
        const int cell = dialog->grid()->columnWidth(RecipientLogModel::statusColumn) - 20;
        for (const QString &state : {RecipientState::inviato, RecipientState::fallito, RecipientState::daInviare}) {
            RecipientRecord record;
            record.stato = state;
            const QString words = RecipientLogModel::statusText(record);
            // shownStatusText gives the words as they would be drawn in that width, so any
            // difference from the full text means they were cut. Both sides become std::string so
            // that a failure prints readable text.
            EXPECT_EQ(RecipientLogDelegate::shownStatusText(record, cell, dialog->grid()->font()).toStdString(), words.toStdString());
        }
    }
    I18n::instance().load(before);
}

// The record alone decides what the journey shows, so the cases are built by hand without a
// database. They cover records whose marks disagree, such as failed but read, or clicked but not
// read.
TEST_F(RecipientLogDialogTest, theJourneyShowsTheStepsEachRecipientReached)
{
    struct Case
    {
        const char *name;
        RecipientRecord record;
        const char *tag;
        // Index 0 is step 1: the dialog numbers its steps from 1, hence the step - 1 in the loop.
        std::array<bool, 4> active;
        // Null means that step 3 must have no date label at all, which is not the same as an empty
        // one.
        const char *readDate;
    };
    // The failure outweighs the read mark: only step 1 is active, and the later steps are reported
    // as unavailable.
    RecipientRecord failed;
    failed.stato = QStringLiteral("FALLITO");
    failed.letto = 1;
    failed.errore = QStringLiteral("550 no such user");
    RecipientRecord delivered;
    delivered.stato = QStringLiteral("INVIATO");
    delivered.data = QStringLiteral("2024-03-05T09:07:03");
    delivered.dataClick = QStringLiteral("2024-03-05T10:00:00"); // a click date alone is not a click here
    // A click implies a read, so steps 3 and 4 are both active although letto is not set. Neither
    // has a date, so a fixed text takes its place.
    RecipientRecord clicked;
    clicked.stato = QStringLiteral("INVIATO");
    clicked.cliccato = 1;
    clicked.countAperture = 2;
    clicked.countClick = 3;
    clicked.primoUrlCliccato = QStringLiteral("https://shop.example/offerta");
    RecipientRecord readOnly;
    readOnly.stato = QStringLiteral("INVIATO");
    readOnly.letto = 1;
    const Case cases[] = {
        {"failed though read", failed, "Invio Fallito", {true, false, false, false}, nullptr},
        {"delivered only", delivered, "Consegnato SMTP", {true, true, false, false}, nullptr},
        {"clicked without a read", clicked, "Link Cliccato", {true, true, true, true}, "Apertura rilevata"},
        {"read without a date", readOnly, "Email Letta", {true, true, true, false}, "Apertura rilevata"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmailJourneyDialog dialog(c.record, QStringLiteral("Saldi"));
        EXPECT_EQ(dialog.outcomeTag()->text(), QString::fromUtf8(c.tag));
        for (int step = 1; step <= 4; ++step)
            EXPECT_EQ(dialog.isStepActive(step), c.active[step - 1]) << step;
        if (c.readDate)
            EXPECT_EQ(dialog.stepDate(3)->text(), QString::fromUtf8(c.readDate));
        else
            EXPECT_EQ(dialog.stepDate(3), nullptr);
    }

    EmailJourneyDialog failedJourney(failed, QStringLiteral("Saldi"));
    EXPECT_EQ(failedJourney.stepStatus(1)->text(), QStringLiteral("FALLITO"));
    EXPECT_EQ(failedJourney.stepDescription(1)->text(),
              QStringLiteral("Tentativo di invio fallito durante la trasmissione: 550 no such user"));
    // This record has letto set to 1, so the step is unavailable because of the failed sending and
    // not for lack of a read.
    EXPECT_EQ(failedJourney.stepStatus(3)->text(), QStringLiteral("NON DISPONIBILE"));
    EXPECT_EQ(failedJourney.stepDate(2), nullptr);

    EmailJourneyDialog clickedJourney(clicked, QStringLiteral("Saldi"));
    EXPECT_EQ(clickedJourney.stepExtraBadge(3)->text(), QStringLiteral("2 aperture"));
    EXPECT_EQ(clickedJourney.stepExtraBadge(4)->text(), QStringLiteral("3 click"));
    EXPECT_EQ(clickedJourney.stepDate(4)->text(), QStringLiteral("Click registrato"));
    // The tooltip carries the whole address that was clicked.
    EXPECT_EQ(clickedJourney.clickedUrl()->toolTip(), QStringLiteral("https://shop.example/offerta"));

    EmailJourneyDialog deliveredJourney(delivered, QStringLiteral("Saldi"));
    // The stored ISO time 2024-03-05T09:07:03 is shown with the day first and the seconds kept.
    EXPECT_EQ(deliveredJourney.stepDate(1)->text(), QStringLiteral("05/03/2024 09:07:03"));
    EXPECT_EQ(deliveredJourney.stepStatus(4)->text(), QStringLiteral("NESSUN CLICK"));
    // With no openings counted there is no badge, rather than one that says zero.
    EXPECT_EQ(deliveredJourney.stepExtraBadge(3), nullptr);
}

// Exports real PDF files, so it builds on the font fixture, which supplies the font service and
// the home folder the file is written to. Thirty recipients give the detailed report rows to
// print.
class ReportExportTest : public FontServerTest
{
protected:
    ReportExportTest()
    {
        window.show();
        AppNotify::setHost(&window);
        DbHelper::instance().database().execute(QStringLiteral("DELETE FROM IN01_INVII"));
        const qint64 message = CampaignRows::addMessage(DbHelper::instance().database(), QStringLiteral("Oggetto"), QStringLiteral("x"));
        CampaignRows::Campaign campaign;
        campaign.messageId = message;
        campaignId = CampaignRows::addCampaign(DbHelper::instance().database(), campaign);
        CampaignRows::addNumberedRecipients(DbHelper::instance().database(), campaignId, 30);
    }
    // The body of a destructor runs before the members are destroyed, so the host is withdrawn
    // while the window still exists.
    ~ReportExportTest() override { AppNotify::setHost(nullptr); }

    QWidget window;
    CampaignRecipientStore store{DbHelper::instance()};
    AnsweringPrompts prompts;
    // Must stay above reports, which is built from a reference to this service: members are
    // initialised from top to bottom and destroyed in reverse.
    std::unique_ptr<PdfFontService> fonts = makeService();
    AnalyticsAndPdfService reports{*fonts};
    qint64 campaignId = 0;
};

TEST_F(ReportExportTest, theChosenNameIsNormalisedAndTheUserIsToldTheReportIsWritten)
{
    // Just one extension is taken off before ".pdf" is settled, and case does not matter:
    // "campagna.PDF.pdf" loses ".pdf", what is left already ends in ".PDF", and the file is
    // written as "campagna.PDF".
    prompts.saveAnswer = home.path() + QStringLiteral("/campagna.PDF.pdf");
    const QString error = taskErrorMessage<AppException>(
        exportCampaignPdfReport(CampaignReportKind::detailed, campaignId, store, reports, prompts, &window));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(prompts.suggested, QStringList{QStringLiteral("report_dettagliato_%1.pdf").arg(campaignId)});
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/campagna.PDF")));
    ASSERT_FALSE(AppNotify::items().isEmpty());
    EXPECT_EQ(AppNotify::items().last().message, QStringLiteral("Report dettagliato esportato con successo in PDF."));

    // No answer stands for a user who cancels the save dialog. The export then ends quietly, with
    // neither an error nor a toast.
    prompts.saveAnswer.reset();
    const int toasts = int(AppNotify::items().size());
    EXPECT_TRUE(taskErrorMessage<AppException>(
                    exportCampaignPdfReport(CampaignReportKind::simple, campaignId, store, reports, prompts, &window))
                    .isEmpty());
    EXPECT_EQ(AppNotify::items().size(), toasts);
}

}
