// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/contact_verification.h"
#include "core/contacts/disposable_domains_service.h"
#include "core/database/daos/contact_dao.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/preferences_service.h"
#include "core/net/http_client.h"
#include "core/state/contacts_notifier.h"
#include "core/services/app_services.h"
#include "support/fake_clock.h"
#include "support/http_peer.h"
#include "ui/contacts/list_verification_dialog.h"
#include "ui/contacts/verification_results_model.h"
#include "ui/theme/app_theme.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <mutex>

namespace {

namespace Names = VerificationNames;

// A DNS-over-HTTPS service: good.it and every dN.it receive mail, gone.it does not exist,
// nomx.it has no mail server. Counts the MX questions per name.
class DnsZone
{
public:
    // While this is set, answer() returns before it reads the name, so questions sent to a dead
    // service do not show up in the MX counts. The handler reads it at each request, so a test can
    // switch it after the peer has started.
    bool down = false;

    HttpPeer::Reply answer(const HttpPeer::Recorded &request)
    {
        if (down)
            return {503, "down"};
        const QUrlQuery query(QString::fromStdString(request.query));
        const QString name = query.queryItemValue(QStringLiteral("name"));
        const QString type = query.queryItemValue(QStringLiteral("type"));
        // Only MX questions are counted, and they are counted before the reply is chosen, so a
        // name that does not exist is recorded too.
        if (type == QLatin1String("MX")) {
            const std::lock_guard lock(m_mutex);
            ++m_mxQuestions[name.toStdString()];
        }
        // Status 3 is the DNS code for a name that does not exist. A question of another type gets
        // it for every name, good.it included, so the MX reply alone decides how a domain is
        // judged.
        if (type != QLatin1String("MX") || name == QLatin1String("gone.it"))
            return {200, R"({"Status":3})"};
        // Status 0 without an Answer means the name exists but has no mail server. The first test
        // expects the mx tag from this reply and the dns tag from status 3.
        if (name == QLatin1String("nomx.it"))
            return {200, R"({"Status":0})"};
        return {200, R"({"Status":0,"Answer":[{"type":15,"data":"10 mx."}]})"};
    }

    // Returns a copy made under the lock, so a caller can keep it as a snapshot and compare it
    // with the counts after a later run.
    std::map<std::string, int> mxQuestions()
    {
        const std::lock_guard lock(m_mutex);
        return m_mxQuestions;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_mxQuestions;
};

// Runs the real dialog and verification against a local HTTP peer, an emptied contact table and a
// clock that the test moves. A test adds rows, passes contacts() to open(), then calls
// runToTheEnd() and reads the widgets or the database. The dialog is a local of the test body, so
// it is destroyed before the services it was built on.
class ListVerificationDialogTest : public ::testing::Test
{
protected:
    ListVerificationDialogTest()
    {
        // The connection is closed before the file is removed, so that the next db() call opens a
        // new database instead of going on with the old one. The DELETE then leaves the contact
        // table empty whatever the new database starts with.
        DbHelper::instance().close();
        QFile::remove(AppPathService::getDatabasePath());
        db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
        AppServices::current().preferences().clear();
        // The handler looks at zone at the time of each request, so changes a test makes to it
        // later take effect without setting the handler again.
        peer.setHandler([this](const HttpPeer::Recorded &request) { return zone.answer(request); });
    }
    ~ListVerificationDialogTest() override { DbHelper::instance().close(); }

    static DbConnection &db() { return DbHelper::instance().database(); }

    qint64 add(const QString &email, qint64 folder = 0)
    {
        ContactModel contact;
        contact.email = email;
        // Folder 0 stands for no folder and is stored as an empty optional, not as the number 0.
        contact.idCartella = folder ? std::optional<qint64>(folder) : std::nullopt;
        return ContactDao().insertContact(contact);
    }

    // The order by id fixes which of two equal addresses comes first: the duplicate tests expect
    // the later row to be flagged and the earlier one to pass.
    QList<ContactModel> contacts()
    {
        return readModels<ContactModel>(db(), QStringLiteral("SELECT * FROM CO01_CONTATTI ORDER BY CO01_ID"));
    }

    // An id without a row gives a default contact, so a lost row fails the comparison in the test
    // instead of crashing it.
    ContactModel byId(qint64 id)
    {
        return readModels<ContactModel>(db(), QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID = ?"), {id}).value(0);
    }

    std::unique_ptr<ListVerificationDialog> open(QList<ContactModel> list)
    {
        DnsVerificationService::Options dns;
        // Both resolvers are the same local peer, so setting zone.down silences the primary and
        // the secondary together.
        dns.primary = peer.url();
        dns.secondary = peer.url();
        dns.requestTimeoutMs = 2000;
        // The system lookup finishes at once without asking the machine's own resolver. Otherwise
        // the results could depend on the network the test runs in.
        dns.systemLookup = [](QString, int) -> QCoro::Task<> { co_return; };
        auto *run = new ContactVerification(std::move(list), {scope.read(contactsProvider), disposable, http, dns, clock});
        auto dialog = std::make_unique<ListVerificationDialog>(run);
        // The dialog has to be shown, because isVisible() is false for every child of a hidden
        // window and the button checks would mean nothing.
        dialog->show();
        return dialog;
    }

    // Presses the run button and lets the run go on (the fake clock moves through its pauses)
    // until it stops.
    void runToTheEnd(ListVerificationDialog &dialog)
    {
        dialog.runButton()->click();
        // qWaitFor handles events between two calls of the predicate, so real replies from the
        // peer arrive while each call jumps the fake clock to the next timer. The pauses of the
        // run therefore cost no real time. A timeout ends only this helper; the calling test goes
        // on to its own checks.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (clock.pendingTimers() > 0)
                clock.advanceTo(clock.nextDue());
            // This is also true after a stop, so the callers look at isCompleted() to tell a
            // finished run from an interrupted one.
            return !dialog.verification().isVerifying();
        }));
    }

    // The key is the address exactly as stored, with its spaces and capitals. A contact flagged
    // twice would collapse into one key, which is why the first test compares the number of
    // entries as well.
    static QMap<QString, QString> tagsByEmail(const ContactVerification &run)
    {
        QMap<QString, QString> tags;
        for (const InvalidContactEntry &entry : run.entries())
            tags.insert(entry.contact.email, entry.tag);
        return tags;
    }

    ProviderScope scope;
    HttpPeer peer;
    DnsZone zone;
    HttpClient http;
    DisposableDomainsService disposable{DbHelper::instance(), AppServices::current().preferences()};
    FakeClock clock{QDateTime(QDate(2026, 11, 17), QTime(10, 0))};
};

}

TEST_F(ListVerificationDialogTest, aWholeRunFlagsEachContactOnceUnderTheFirstPhaseThatCatchesIt)
{
    db().execute(QStringLiteral("INSERT INTO BL01_DOMINI (BL01_DOMINIO) VALUES ('mailinator.com'), ('trash.org')"));
    const qint64 prefixed = add(QStringLiteral("20mario@gmail.com"));
    add(QStringLiteral("12345@good.it"));
    add(QStringLiteral("anna@Mailinator.com"));
    add(QStringLiteral("20luca@mailinator.com"));
    add(QStringLiteral("piero@good.it"));
    // The leading space and the capitals check that duplicates are compared without regard to
    // either, while the entry keeps the address as it was stored.
    add(QStringLiteral(" PIERO@good.it"));
    add(QStringLiteral("Giulia.Verdi@GMIAL.com"));
    add(QStringLiteral("bad..dots@good.it"));
    add(QStringLiteral("noreply@good.it"));
    add(QStringLiteral("ok@good.it"));
    add(QStringLiteral("lost@gone.it"));
    add(QStringLiteral("nomail@nomx.it"));
    add(QStringLiteral("20200@good.it"));
    auto dialog = open(contacts());

    EXPECT_EQ(dialog->runButton()->text(), QStringLiteral("Esegui Verifica"));
    EXPECT_EQ(dialog->emptyText()->text(), QStringLiteral("Clicca \"Esegui Verifica\" per iniziare"));
    EXPECT_TRUE(dialog->description()->text().contains(QStringLiteral("(tra 121.568)")));
    // The description first shows a fixed figure and gets the real count of the domain table
    // later. Waiting for the 2 inserted rows makes sure the service has seen them before the run
    // starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->description()->text().contains(QStringLiteral("(tra 2)")); }));

    runToTheEnd(*dialog);
    const ContactVerification &run = dialog->verification();
    const QMap<QString, QString> expected{
        {QStringLiteral("20mario@gmail.com"), Names::prefix20},     {QStringLiteral("12345@good.it"), Names::digitsOnly},
        {QStringLiteral("anna@Mailinator.com"), Names::disposable}, {QStringLiteral("20luca@mailinator.com"), Names::disposable},
        {QStringLiteral(" PIERO@good.it"), Names::duplicate},       {QStringLiteral("Giulia.Verdi@GMIAL.com"), Names::typo},
        {QStringLiteral("bad..dots@good.it"), Names::syntax},       {QStringLiteral("noreply@good.it"), Names::noReplyTag},
        {QStringLiteral("lost@gone.it"), Names::dns},               {QStringLiteral("nomail@nomx.it"), Names::mx},
        {QStringLiteral("20200@good.it"), Names::digitsOnly},
    };
    EXPECT_EQ(tagsByEmail(run), expected);
    EXPECT_EQ(run.entries().size(), expected.size());
    EXPECT_TRUE(run.isCompleted());
    EXPECT_EQ(dialog->phaseBadge()->text(), QStringLiteral("COMPLETATO"));
    EXPECT_EQ(dialog->processedText()->text(), QStringLiteral("Verificati 13 su 13"));
    EXPECT_EQ(dialog->progress()->value(), dialog->progress()->maximum());
    // Nine checks match the nine different tags in the expected map, where disposable and
    // digitsOnly each appear twice.
    EXPECT_EQ(run.completedChecks().size(), 9);
    EXPECT_EQ(dialog->invalidCount()->text(), QStringLiteral("Non validi: 11"));
    EXPECT_TRUE(dialog->runButton()->isHidden());
    EXPECT_EQ(dialog->duplicatesButton()->text(), QStringLiteral("Elimina 1 Duplicati"));
    EXPECT_EQ(dialog->typoButton()->text(), QStringLiteral("Correggi 1 Typo"));
    EXPECT_EQ(dialog->prefixButton()->text(), QStringLiteral("Correggi 1 con 20"));
    // The block list takes nine of the eleven entries, so this count must not be read as the
    // number of invalid contacts.
    EXPECT_EQ(dialog->blockButton()->text(), QStringLiteral("Sposta 9 in Block List"));
    EXPECT_EQ(dialog->grid()->model()->rowCount(), 11);
    for (const InvalidContactEntry &entry : run.entries()) {
        if (entry.tag == Names::typo) {
            // Only the domain is corrected; the capitals of the local part survive.
            EXPECT_EQ(entry.suggestion, QStringLiteral("Giulia.Verdi@gmail.com"));
        } else if (entry.tag == Names::prefix20) {
            EXPECT_EQ(entry.suggestion, QStringLiteral("mario@gmail.com"));
        }
    }

    // The buttons count selected entries only; the invalid count stays the whole list.
    auto *model = dialog->results();
    // The entries start selected, so clearing the first one leaves the header box in its partial
    // state.
    model->setData(model->index(0, VerificationResultsModel::selectColumn), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(dialog->invalidCount()->text(), QStringLiteral("Non validi: 11"));
    EXPECT_EQ(model->selectionState(), Qt::PartiallyChecked);

    // The block list takes exactly what its label counts: the "20" address stays where it is.
    const int counted = run.selectedBlockable();
    // The count is taken before this click and after the box was cleared, because the click acts
    // on the current selection and closes the dialog.
    dialog->blockButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    int blocked = 0;
    // The contacts are read again from the database. A contact without a folder has an empty
    // optional, which never equals the folder id and adds 0.
    for (const ContactModel &contact : contacts())
        blocked += contact.idCartella == DbHelper::blockListFolderId;
    EXPECT_EQ(blocked, counted);
    EXPECT_NE(byId(prefixed).idCartella, DbHelper::blockListFolderId);
}

TEST_F(ListVerificationDialogTest, theFixesRewriteAndTrashTheSelectedEntries)
{
    const qint64 prefixed = add(QStringLiteral("20mario@example.it"));
    const qint64 typo = add(QStringLiteral("Giulia@GMIAL.com"));
    add(QStringLiteral("piero@good.it"));
    const qint64 copy = add(QStringLiteral("piero@good.it"));
    const qint64 secondTypo = add(QStringLiteral("carlo@hotmial.com"));
    auto dialog = open(contacts());
    runToTheEnd(*dialog);
    ASSERT_EQ(dialog->verification().entries().size(), 4);

    // Leave the second typo unselected: it is neither rewritten nor dropped.
    for (int row = 0; row < dialog->results()->rowCount(); ++row) {
        // The model's rows and entries() are in the same order, so the row number serves for both.
        if (dialog->verification().entries()[row].contact.id == secondTypo)
            dialog->results()->setData(dialog->results()->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
    }
    dialog->prefixButton()->click();
    dialog->typoButton()->click();
    dialog->duplicatesButton()->click();
    // Unlike the block list button, the fixes leave the dialog open so that they can be used one
    // after another.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(byId(prefixed).email, QStringLiteral("mario@example.it"));
    EXPECT_EQ(byId(typo).email, QStringLiteral("Giulia@gmail.com"));
    EXPECT_EQ(byId(secondTypo).email, QStringLiteral("carlo@hotmial.com"));
    // A trashed duplicate keeps its row and only changes folder, so it can still be found by id.
    EXPECT_EQ(byId(copy).idCartella, DbHelper::trashFolderId);
    ASSERT_EQ(dialog->verification().entries().size(), 1);
    EXPECT_EQ(dialog->verification().entries().first().contact.id, secondTypo);
    // With no prefixed entry left the button goes away. The typo button stays, disabled, because a
    // typo is still listed but not selected.
    EXPECT_FALSE(dialog->prefixButton()->isVisible());
    EXPECT_EQ(dialog->typoButton()->text(), QStringLiteral("Nessun typo selezionato"));
    EXPECT_FALSE(dialog->typoButton()->isEnabled());
    EXPECT_EQ(dialog->invalidCount()->text(), QStringLiteral("Non validi: 1"));
}

TEST_F(ListVerificationDialogTest, aStoppedRunResumesWithTheCandidatesNotYetChecked)
{
    QList<ContactModel> list;
    // Each contact gets a domain of its own, d0.it to d39.it, so the number of names asked equals
    // the number of contacts checked.
    for (int i = 0; i < 40; ++i)
        add(QStringLiteral("user%1@d%1.it").arg(i));
    auto dialog = open(contacts());
    ContactVerification &run = dialog->verification();
    // The user stops as soon as the first batch of the DNS phase has been counted.
    QMetaObject::Connection stopper = QObject::connect(&run, &ContactVerification::changed, [&] {
        // The processed count keeps its value after the stop, so this connection has to be removed
        // before the run is resumed, or it would press stop again at the first change.
        if (run.isVerifying() && run.processed() >= 15)
            dialog->stopButton()->click();
    });
    runToTheEnd(*dialog);
    QObject::disconnect(stopper);
    EXPECT_FALSE(run.isCompleted());
    // Exactly 15, although the condition accepts more: a batch is counted as a whole and nothing
    // of the next one is counted after the stop.
    EXPECT_EQ(run.processed(), 15);
    EXPECT_TRUE(dialog->isDismissible());
    EXPECT_EQ(dialog->runButton()->text(), QStringLiteral("Riprendi Verifica"));
    EXPECT_FALSE(dialog->phaseBadge()->isVisibleTo(dialog.get()));

    const auto beforeStop = zone.mxQuestions();
    // The peer saw 15 names as well, so no question of the second batch had been sent.
    EXPECT_EQ(beforeStop.size(), 15u);
    runToTheEnd(*dialog);
    EXPECT_TRUE(run.isCompleted());
    EXPECT_EQ(run.processed(), 40);
    // The resumed run asks about the other 25 domains only. (Counts are not compared: the
    // network layer may send a request again on a fresh connection.)
    const auto asked = zone.mxQuestions();
    // The 15 names asked before the stop and the 25 that remained make 40.
    EXPECT_EQ(asked.size(), 40u);
    for (const auto &[name, count] : asked) {
        if (beforeStop.count(name)) {
            EXPECT_EQ(count, beforeStop.at(name)) << name;
        }
    }
    EXPECT_EQ(dialog->emptyText()->text(), QStringLiteral("Tutti i domini verificati sembrano validi!"));
}

TEST_F(ListVerificationDialogTest, anEmptyListCompletesAtOnceAndUncheckedDomainsAreNamed)
{
    {
        // The inner block destroys this dialog before the second one is opened.
        auto dialog = open({});
        runToTheEnd(*dialog);
        EXPECT_EQ(dialog->processedText()->text(), QStringLiteral("Verificati 0 su 0"));
        EXPECT_EQ(dialog->phaseBadge()->text(), QStringLiteral("COMPLETATO"));
        // The network phases count as done even when there is no domain to ask about.
        EXPECT_TRUE(dialog->verification().completedChecks().contains(Names::dns));
        EXPECT_TRUE(dialog->verification().completedChecks().contains(Names::mx));
        EXPECT_EQ(dialog->emptyText()->text(), QStringLiteral("Tutti i domini verificati sembrano validi!"));
    }
    // From here every request gets a 503, and the system lookup brings nothing either, so the
    // domain stays undecided.
    zone.down = true;
    add(QStringLiteral("ok@good.it"));
    add(QStringLiteral("also@good.it"));
    auto dialog = open(contacts());
    runToTheEnd(*dialog);
    EXPECT_TRUE(dialog->verification().isCompleted());
    // Two contacts share good.it, and the count is of domains, so it is 1. An undecided domain
    // flags nobody: the list stays empty and the message names the gap.
    EXPECT_EQ(dialog->verification().uncheckedDomains(), 1);
    EXPECT_EQ(dialog->emptyText()->text(),
              QStringLiteral("Nessun indirizzo non valido trovato, ma 1 domini non hanno potuto essere verificati (nessuna risposta DNS)."));
}

// Every row's box, ticked or not, and the header's box stand out of what lies under them in
// every theme: the style's own box vanished on the dark rows.
TEST_F(ListVerificationDialogTest, theSelectionBoxesShowInEveryTheme)
{
    add(QStringLiteral("bad..dots@good.it"));
    add(QStringLiteral("12345@good.it"));
    auto dialog = open(contacts());
    runToTheEnd(*dialog);
    auto *model = dialog->results();
    ASSERT_EQ(model->rowCount(), 2);
    // One row is left ticked and the other cleared, so both drawings of the box are measured.
    model->setData(model->index(1, VerificationResultsModel::selectColumn), Qt::Unchecked, Qt::CheckStateRole);

    // Pixels of the area far enough in lightness from its most common colour (the background).
    const auto standingOut = [](const QImage &image, const QRect &area) {
        // The background is found by counting colours instead of asking the theme, so the measure
        // also holds for rows whose colour comes from the style or the selection.
        QMap<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[image.pixel(x, y)];
        QRgb background = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most)
                most = it.value(), background = it.key();
        const int backgroundLightness = QColor(background).lightness();
        int distinct = 0;
        // Lightness runs from 0 to 255. On a background of 30, a box edge of 80 differs by 50 and
        // counts, while a shade of 60 differs by 30 and does not.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (std::abs(QColor(it.key()).lightness() - backgroundLightness) > 40)
                distinct += it.value();
        return distinct;
    };

    // The theme is shared by the whole program, so it is put back at the end for the tests that
    // follow. The checks in the loop are EXPECTs, so a failure does not skip that step.
    const ThemeData before = AppTheme::current();
    for (const ThemeData &theme : {AppTheme::lightTheme(), AppTheme::darkTheme(), AppTheme::midnightTheme()}) {
        AppTheme::install(theme);
        QTableView *grid = dialog->grid();
        grid->viewport()->update();
        const QImage rows = grid->viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            // visualRect() is in viewport coordinates, the same as the grabbed image. One pixel is
            // cut from each side so that the lines between cells are not taken for part of the
            // box.
            const QRect cell = grid->visualRect(model->index(row, VerificationResultsModel::selectColumn));
            EXPECT_GT(standingOut(rows, cell.adjusted(1, 1, -1, -1)), 20)
                << "row " << row << (theme.isDark() ? " dark" : " light") << (AppTheme::isMidnight(theme) ? " midnight" : "");
        }
        QHeaderView *header = grid->horizontalHeader();
        const QImage top = header->grab().toImage();
        const QRect section(header->sectionViewportPosition(VerificationResultsModel::selectColumn), 0,
                            header->sectionSize(VerificationResultsModel::selectColumn), header->height());
        EXPECT_GT(standingOut(top, section.adjusted(1, 1, -1, -2)), 20) << (theme.isDark() ? "header dark" : "header light");
    }
    AppTheme::install(before);
}
