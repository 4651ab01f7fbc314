// SPDX-License-Identifier: GPL-3.0-or-later
// Campaigns: the launch of a campaign to a 100,000-contact folder (the recipients frozen), and
// the campaigns screen's 3-second reload with 500 campaigns and 1,000,000 recipient rows (bodies
// of a designed message, some with a picture inline).
#include "bench_util.h"
#include "core/campaigns/campaign_launch.h"
#include "core/campaigns/campaign_list.h"
#include "core/database/daos/send_campaign_dao.h"
#include "core/database/db_helper.h"
#include "core/foundation/off_thread.h"
#include "core/services/app_services.h"
#include "core/services/campaign_starter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <SQLiteCpp/Statement.h>
#include <atomic>
#include <sys/resource.h>
#include <thread>

namespace {

// Times how a campaign's recipients are frozen at launch and how the campaign list is reloaded,
// each beside plain SQL doing comparable work. The first half fills a folder, copies it with one
// statement as a baseline, then launches to it; the last launched campaign serves the send loop's
// read. The second half clears the messages and builds many campaigns for the list queries. Probes
// on the event loop record stalls while QCoro::waitFor keeps that loop turning. Wrong row counts
// abort the run, so a figure is not printed for work that was not done.
class NoStart : public CampaignStarter
{
public:
    // Finishes at once, so a start requested by the launcher adds no sending to the measured time.
    QCoro::Task<> startCampaign(qint64, std::optional<qint64>) override { co_return; }
};

// The reload as the text first wrote it: five correlated counts per campaign.
const QString kCorrelatedSql = QStringLiteral(
    "SELECT IN01_ID, IN01_NOME_CAMPAGNA, ME01_OGGETTO,"
    " (SELECT COUNT(*) FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = IN01_ID AND IN02_STATO_INVIO = 'INVIATO'),"
    " (SELECT SUM(IN02_LETTO) FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = IN01_ID),"
    " (SELECT SUM(IN02_CLICCATO) FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = IN01_ID),"
    " (SELECT COUNT(*) FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = IN01_ID AND IN02_STATO_INVIO = 'FALLITO'),"
    " (SELECT COUNT(*) FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = IN01_ID)"
    " FROM IN01_INVII JOIN ME01_MESSAGGI_INVIATI ON IN01_ID_MESSAGGIO_ME01 = ME01_ID"
    " ORDER BY IN01_DATA_PROGRAMMATA DESC");

// The list as the screen read it before the message bodies were left out of it.
const QString kListWithBodiesSql = QStringLiteral(
    "SELECT IN01_ID, IN01_GUID, IN01_NOME_CAMPAGNA, IN01_ID_GRUPPO_GC01, GC01_NOME, IN01_DATA_PROGRAMMATA, IN01_STATO,"
    " IN01_DATA_INIZIO, IN01_DATA_FINE, ME01_OGGETTO, ME01_CORPO_HTML, ME01_ID, IN01_ID_MITTENTE_AC01,"
    " AC01_EMAIL_MITTENTE, AC01_NOME_MITTENTE, IN03_INVIATI, IN03_LETTI, IN03_CLICCATI, IN03_FALLITI, IN03_TOTALI"
    " FROM IN01_INVII"
    " JOIN ME01_MESSAGGI_INVIATI ON IN01_ID_MESSAGGIO_ME01 = ME01_ID"
    " LEFT JOIN GC01_GRUPPI_CAMPAGNE ON IN01_ID_GRUPPO_GC01 = GC01_ID"
    " LEFT JOIN AC01_ACCOUNT_MITTENTI ON IN01_ID_MITTENTE_AC01 = AC01_ID"
    " LEFT JOIN IN03_CONTEGGI_INVIO ON IN03_ID_INVIO_IN01 = IN01_ID"
    " ORDER BY IN01_DATA_PROGRAMMATA IS NULL, IN01_DATA_PROGRAMMATA DESC");

// A designed message of about 40 KB (blocks of text, buttons and linked pictures); every tenth
// campaign also carries a 300 KB picture inline, as messages built with pasted pictures do.
QString messageBody(int campaign)
{
    // The first arg() replaces every %1 in a block with the block's number, the second replaces %2
    // with the campaign's.
    QString html = QStringLiteral("<html><body><table width=\"600\">");
    for (int block = 0; block < 60; ++block)
        html += QStringLiteral("<tr><td style=\"padding:12px 24px;font-family:Arial;color:#333\"><h2>Blocco %1</h2>"
                               "<p>Testo della newsletter %2 con un'offerta per {{NOME}} e un link al sito.</p>"
                               "<a href=\"https://example.org/p/%1\"><img src=\"https://example.org/i/%1.png\" width=\"552\"></a>"
                               "</td></tr>")
                    .arg(block)
                    .arg(campaign);
    // Campaigns 0, 10, 20 and so on, 50 of the 500. Base64 uses four characters for three bytes,
    // so 400,000 characters stand for 300,000 bytes; only the size matters, not the picture.
    if (campaign % 10 == 0)
        html += QStringLiteral("<tr><td><img src=\"data:image/png;base64,") + QString(400000, QLatin1Char('A'))
            + QStringLiteral("\"></td></tr>");
    return html + QStringLiteral("</table></body></html>");
}

// The longest sleep of 1 ms that a bare thread overslept while it ran: a stall it shares with the
// event loop is the machine's (scheduling, memory, I/O), not work on the interface thread.
class ThreadGapProbe
{
public:
    // Measuring begins with construction. Each gap includes the 1 ms sleep itself, so even an idle
    // machine reports a little over 1 ms.
    ThreadGapProbe()
        : m_thread([this] {
            QElapsedTimer since;
            since.start();
            while (!m_stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Only this thread writes m_longest, so the separate load and store cannot lose an
                // update.
                m_longest = std::max(m_longest.load(), since.nsecsElapsed() / 1e6);
                since.restart();
            }
        })
    {
    }
    // Destroying a std::thread that is still joinable ends the program, so the destructor stops
    // and joins it when nobody called stop().
    ~ThreadGapProbe() { stop(); }
    double stop()
    {
        // The loop sees the flag after its current sleep, and that last gap is still counted.
        m_stop = true;
        // Lets stop() run twice, once by the caller and again from the destructor.
        if (m_thread.joinable())
            m_thread.join();
        // Read after the join, when the value can no longer change.
        return m_longest;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_longest{0};
    // Declared last, because members are initialised in this order and the thread uses m_stop and
    // m_longest as soon as it starts.
    std::thread m_thread;
};

// The counts as the screen read them before they were kept per campaign: one pass over the
// covering index, grouped by campaign.
const QString kGroupedSql = QStringLiteral(
    "SELECT IN02_ID_INVIO_IN01, SUM(IN02_STATO_INVIO = 'INVIATO'), SUM(IN02_LETTO), SUM(IN02_CLICCATO),"
    " SUM(IN02_STATO_INVIO = 'FALLITO'), COUNT(*) FROM IN02_CONTATTI_INVIO GROUP BY IN02_ID_INVIO_IN01");

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AppServices services;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvane.db"));
    // This helper works on a database file in the temporary folder. The folder is declared
    // earlier, so it is removed after the helper is gone.
    DbHelper helper([path] { return std::optional<QString>(path); });
    DbConnection &db = helper.database();

    constexpr int contacts = 100000;
    qint64 folder = 0;
    benchMedianMs("fill: 100,000 contacts in one folder", 1, [&] {
        db.transaction([&](DbConnection &conn) {
            folder = conn.insert(QStringLiteral("CA01_CARTELLE"), {{QStringLiteral("CA01_NOME"), QStringLiteral("Grande")}});
            // Compiled once and reused for every row, which keeps SQL parsing out of the loop.
            SQLite::Statement insert(conn.handle(), "INSERT INTO CO01_CONTATTI (CO01_ID_CARTELLA_CA01, CO01_NOME, CO01_COGNOME,"
                                                    " CO01_EMAIL, CO01_LOCALITA, CO01_OPT_IN) VALUES (?, ?, ?, ?, 'Roma', ?)");
            for (int i = 0; i < contacts; ++i) {
                insert.bind(1, static_cast<int64_t>(folder));
                // First names repeat every 997 rows and surnames every 1,009. The two cycles share
                // no factor, so a pair would recur only after 1,005,973 rows and all 100,000 pairs
                // differ.
                insert.bind(2, QStringLiteral("Nome%1").arg(i % 997).toStdString());
                insert.bind(3, QStringLiteral("Cognome%1").arg(i % 1009).toStdString());
                insert.bind(4, QStringLiteral("user%1@example.org").arg(i).toStdString());
                // Every 50th contact has not opted in: 2,000 of 100,000, leaving the 98,000
                // recipients checked for below.
                insert.bind(5, i % 50 == 0 ? 0 : 1);
                insert.exec();
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                insert.reset();
            }
        });
    });
    // One sender account, shared by the launches and by the 500 campaigns further down.
    const qint64 sender = db.insert(QStringLiteral("AC01_ACCOUNT_MITTENTI"),
                                    {{QStringLiteral("AC01_NOME_CONFIGURAZIONE"), QStringLiteral("Bench")},
                                     {QStringLiteral("AC01_TIPO_CONNESSIONE"), QStringLiteral("SMTP")},
                                     {QStringLiteral("AC01_EMAIL_MITTENTE"), QStringLiteral("bench@example.org")},
                                     {QStringLiteral("AC01_VERIFICATO"), 1}});

    // Baseline: SQLite's own set-based copy of the folder into recipient rows.
    const double baseline = benchMedianMs("baseline: INSERT ... SELECT of the folder", 3, [&] {
        db.transaction([&](DbConnection &conn) {
            const qint64 message = conn.rawInsert(QStringLiteral("INSERT INTO ME01_MESSAGGI_INVIATI (ME01_OGGETTO, ME01_CORPO_HTML,"
                                                                 " ME01_DATA_CREAZIONE) VALUES ('b', 'b', 'b')"));
            const qint64 campaign = conn.rawInsert(QStringLiteral("INSERT INTO IN01_INVII (IN01_ID_MESSAGGIO_ME01) VALUES (?)"),
                                                   {message});
            // Copies the 98,000 contacts who opted in, the same number a launch must freeze. Each
            // run adds a new campaign and its rows, so the table grows from run to run.
            conn.execute(QStringLiteral("INSERT INTO IN02_CONTATTI_INVIO (IN02_ID_INVIO_IN01, IN02_GUID, IN02_EMAIL, IN02_NOME,"
                                        " IN02_COGNOME, IN02_LOCALITA, IN02_OPT_IN) SELECT ?, CO01_GUID, CO01_EMAIL, CO01_NOME,"
                                        " CO01_COGNOME, CO01_LOCALITA, CO01_OPT_IN FROM CO01_CONTATTI"
                                        " WHERE CO01_ID_CARTELLA_CA01 = ? AND CO01_OPT_IN = 1"),
                         {campaign, folder});
        });
    });

    NoStart starter;
    CampaignLauncher launcher(helper, starter);
    double longestStall = 0;
    const double launch = benchMedianMs("launch to 100,000 contacts (freezing included)", 3, [&] {
        // Built anew in each run, because launch() is given it by move.
        CampaignLaunchRequest request;
        request.name = QStringLiteral("Bench");
        request.subject = QStringLiteral("Oggetto");
        request.html = QStringLiteral("<p>Ciao {{NOME}}</p>");
        request.senderId = sender;
        request.audience.folderId = folder;
        request.now = QDateTime::currentDateTime();
        rusage before{};
        // RUSAGE_THREAD limits the counters to the calling thread, the one that runs the event
        // loop; work on other threads does not show here, though it does in the processor time
        // benchMedianMs reports.
        getrusage(RUSAGE_THREAD, &before);
        // Both probes start just before the launch, so they watch the same stretch of time and
        // their gaps can be compared.
        ThreadGapProbe bare;
        StallProbe probe;
        // waitFor turns an event loop until the task ends, which lets the probe's timer fire; a
        // plain blocking wait would leave it nothing to record.
        const CampaignLaunchResult result = QCoro::waitFor(launcher.launch(std::move(request)));
        // 100,000 - 100,000 / 50 = 98,000. Any other number means the freeze did different work
        // from the baseline, and the comparison would mean nothing.
        if (result.recipients != contacts - contacts / 50)
            std::abort();
        const double bareGap = bare.stop();
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        longestStall = std::max(longestStall, probe.longestMs());
        // Seconds and microseconds are subtracted apart, and a negative microsecond part evens
        // out: from 1.9 s to 2.1 s gives 1,000 - 800 = 200 ms.
        std::printf("  launch: event loop's longest stall %.1f ms, a bare thread's %.1f ms; interface thread"
                    " preempted %ld times, %ld page faults, %.1f ms cpu\n",
                    probe.longestMs(), bareGap, after.ru_nivcsw - before.ru_nivcsw,
                    (after.ru_minflt + after.ru_majflt) - (before.ru_minflt + before.ru_majflt),
                    (after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3
                        + (after.ru_utime.tv_usec - before.ru_utime.tv_usec + after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e3);
    });
    // Both sides are medians of the whole process's processor time, so work moved to another
    // thread still counts. The stall is the worst of the three launches, not a median.
    std::printf("  ratio to the baseline (cpu): %.2f; longest event-loop stall during a launch: %.1f ms\n",
                launch / baseline, longestStall);
    // The send loop's set-up reads the recipients of the campaign it starts: an immediate launch
    // runs it right after the freeze.
    const qint64 launched = db.scalar(QStringLiteral("SELECT MAX(IN01_ID) FROM IN01_INVII")).toLongLong();
    benchMedianMs("send loop set-up read on the interface thread", 3, [&] {
        // Uses the helper's connection and blocks this thread for the whole read, the case the
        // next measurement is compared with.
        if (SendCampaignDao(helper).recipientsToSend(launched).size() != contacts - contacts / 50)
            std::abort();
    });
    double setUpStall = 0;
    benchMedianMs("send loop set-up read off the event loop", 3, [&] {
        StallProbe probe;
        // Captures the path and the id by value and opens its own connection inside, so the
        // connection is created, used and closed on the thread that runs the read.
        auto read = [path, launched] {
            DbConnection conn(path);
            return SendCampaignDao::recipientsToSend(conn, launched);
        };
        // The count is checked here too, so a read that came back short cannot pass for a fast
        // one.
        if (QCoro::waitFor(awaitOffThread(std::move(read))).size() != contacts - contacts / 50)
            std::abort();
        setUpStall = std::max(setUpStall, probe.longestMs());
    });
    std::printf("  longest event-loop stall while the set-up reads off the loop: %.1f ms\n", setUpStall);
    double countStall = 0;
    benchMedianMs("recipient counts of the three choices (wizard)", 3, [&] {
        StallProbe probe;
        (void)QCoro::waitFor(launcher.countRecipients({{}, folder}));
        // Keeps the worst stall over the runs; each run has a fresh probe that starts from zero.
        countStall = std::max(countStall, probe.longestMs());
    });
    std::printf("  longest event-loop stall while counting: %.1f ms\n", countStall);

    // 500 campaigns of 2,000 recipients each.
    db.execute(QStringLiteral("DELETE FROM ME01_MESSAGGI_INVIATI"));
    benchMedianMs("fill: 500 campaigns, 1,000,000 recipient rows", 1, [&] {
        db.transaction([&](DbConnection &conn) {
            SQLite::Statement insert(conn.handle(), "INSERT INTO IN02_CONTATTI_INVIO (IN02_ID_INVIO_IN01, IN02_EMAIL,"
                                                    " IN02_STATO_INVIO, IN02_LETTO, IN02_CLICCATO) VALUES (?, ?, ?, ?, ?)");
            // A cycle of five: of each campaign's 2,000 rows, 1,200 are sent, 400 failed and 400
            // still to send.
            const char *states[] = {"INVIATO", "INVIATO", "INVIATO", "FALLITO", "DA_INVIARE"};
            for (int c = 0; c < 500; ++c) {
                const qint64 message = conn.rawInsert(QStringLiteral("INSERT INTO ME01_MESSAGGI_INVIATI (ME01_OGGETTO, ME01_CORPO_HTML,"
                                                                     " ME01_DATA_CREAZIONE) VALUES (?, ?, '2025-01-01')"),
                                                      {QStringLiteral("Oggetto %1").arg(c), messageBody(c)});
                // Start times are one hour apart from 1 January 2024 at 09:00, so campaign 24
                // falls at 09:00 on the next day. No two are equal, which gives the sort by date a
                // definite order.
                const qint64 campaign = conn.rawInsert(
                    QStringLiteral("INSERT INTO IN01_INVII (IN01_ID_MESSAGGIO_ME01, IN01_NOME_CAMPAGNA, IN01_DATA_PROGRAMMATA,"
                                   " IN01_STATO, IN01_ID_MITTENTE_AC01) VALUES (?, ?, ?, 'COMPLETATO', ?)"),
                    {message, QStringLiteral("Campagna %1").arg(c),
                     QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(c * 3600).toString(Qt::ISODateWithMs), sender});
                for (int r = 0; r < 2000; ++r) {
                    insert.bind(1, static_cast<int64_t>(campaign));
                    // One address serves for every row; the counting queries look at the state and
                    // the read and clicked flags, not at the address.
                    insert.bind(2, "r@example.org");
                    insert.bind(3, states[r % 5]);
                    // 667 rows of each campaign are read and, by the next line, 286 clicked,
                    // whatever their state.
                    insert.bind(4, r % 3 == 0 ? 1 : 0);
                    insert.bind(5, r % 7 == 0 ? 1 : 0);
                    insert.exec();
                    insert.reset();
                }
            }
        });
        // Gathers the statistics SQLite's planner chooses indexes by. It runs before the
        // connection below is opened, so the queries there are planned with the new table sizes
        // known.
        db.execute(QStringLiteral("ANALYZE"));
    });

    // The baselines and the reload share this connection, so they meet the same planner statistics
    // and page cache settings.
    DbConnection own(path);
    // Five subqueries for each of 500 campaigns make 2,500 counts per run.
    const double correlated = benchMedianMs("baseline: five correlated counts per campaign", 5, [&] {
        (void)own.rawQuery(kCorrelatedSql);
    });
    const double grouped = benchMedianMs("baseline: the counts grouped over the covering index", 5, [&] {
        (void)own.rawQuery(kGroupedSql);
    });
    // Eleven runs, as for the reload it is compared with; the median is the sixth value in order.
    const double withBodies = benchMedianMs("baseline: the same list with the message bodies", 11, [&] {
        DbCursor rows = own.cursor(kListWithBodiesSql);
        int listed = 0;
        while (rows.next()) {
            // Must match the 20 columns selected by kListWithBodiesSql. Each value is fetched
            // because SQLite does not load a long column, such as a body spilling over many pages,
            // until it is asked for.
            for (int column = 0; column < 20; ++column)
                (void)rows.value(column);
            ++listed;
        }
        // The inner join leaves out campaigns whose message has been deleted, so just the 500 new
        // ones should be listed.
        if (listed != 500)
            std::abort();
    });
    const double tick = benchMedianMs("campaigns screen reload (500 campaigns, 1M rows)", 11, [&] {
        // load() is called directly on this thread with the open connection, so the figure leaves
        // out opening the database and handing work to another thread.
        if (CampaignListStore::load(own).campaigns.size() != 500)
            std::abort();
    });
    // Below 1 means the reload is cheaper than the query it is set against: 5 ms against 50 ms
    // prints 0.100.
    std::printf("  ratio to the list with bodies (cpu): %.3f\n", tick / withBodies);
    std::printf("  ratio to the correlated baseline (cpu): %.3f; to the grouped counts: %.3f\n", tick / correlated,
                tick / grouped);
    double tickStall = 0;
    benchMedianMs("reload off the event loop, as the timer runs it", 5, [&] {
        StallProbe probe;
        // A new connection in every run, so unlike the reload above this one also pays for opening
        // the file and starts with an empty page cache of its own.
        auto read = [path] {
            DbConnection db(path);
            return CampaignListStore::load(db);
        };
        (void)QCoro::waitFor(awaitOffThread(std::move(read)));
        // Taken after waitFor returns, while the probe still exists; it is destroyed at the end of
        // each run.
        tickStall = std::max(tickStall, probe.longestMs());
    });
    std::printf("  longest event-loop stall during a reload: %.1f ms\n", tickStall);
    return 0;
}
