// SPDX-License-Identifier: GPL-3.0-or-later
// The campaign loop at full speed: one campaign of 10,000 recipients, no delay, a 20 KB message
// with open and click tracking, through the SMTP transport to a loopback SMTP sink, against the
// bare libcurl loop (one connection per message, the same message pre-rendered) in the same run,
// alternated for a few rounds; the medians are compared.
// Then where the loop's own time per recipient goes: the loop with a client that accepts at once
// (wall and processor time), and the outcome write alone: as committed, with its flush, and on a
// file with a rollback journal flushed in every commit.
//
// usage: bench_send_loop [PERF_DIR [RECIPIENTS [ROUNDS]]]
//   PERF_DIR holds smtp_loop.cpp (the baseline, built here with g++) and smtp_peer.py (the sink);
//   default /work/shared/perf.
#include "core/constants/send_states.h"
#include "core/database/daos/send_campaign_dao.h"
#include "core/database/db_helper.h"
#include "core/foundation/clock.h"
#include "core/foundation/preferences_service.h"
#include "core/net/http_client.h"
#include "core/net/smtp_client.h"
#include "core/services/app_services.h"
#include "core/services/sending_service.h"
#include "core/services/user_identity.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Both answers are fixed and finish without suspending, so no lookup of a user enters the timings
// and every campaign in the run carries the same tracking id.
class Identity : public UserIdentity
{
public:
    QCoro::Task<QString> getTrackingId() override { co_return QStringLiteral("3f2b8c1e-9a4d-4e7b-8f61-2c5d7e9a0b13"); }
    QCoro::Task<std::optional<QString>> getEmail() override { co_return std::nullopt; }
};

// Accepts every message at once: the loop's own cost without the network.
class AcceptingClient : public SmtpClient
{
public:
    // The task is already finished when send returns, so a co_await on it goes straight on without
    // a turn of the event loop.
    QCoro::Task<> send(SmtpServer, SmtpEnvelope) override { co_return; }
};

// Never returns, so callers need no branch for the failed case and can use the checked value on
// the next line.
[[noreturn]] void fail(const QString &what)
{
    // Goes to stderr, which keeps the figures on stdout free of error text.
    std::fprintf(stderr, "bench_send_loop: %s\n", qPrintable(what));
    std::exit(1);
}

// A newsletter of about 20 KB: sections with links, placeholders and an unsubscribe link.
QString newsletter()
{
    // The placeholders give the renderer real work for each recipient, since name and town differ
    // from row to row.
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Notizie</title></head>"
                                  "<body style=\"margin:0;background:#f4f4f4;\"><table width=\"100%\"><tr><td>"
                                  "<h1 style=\"font-family:Arial;color:#222;\">Ciao {{NOME}}, le novità di {{CITTA}}</h1>");
    // The limit counts UTF-16 units, not bytes, and is tested before each section is added. The
    // text therefore ends somewhat past 20,000, by part of a section and the closing paragraph.
    for (int section = 0; html.size() < 20000; ++section) {
        // One arg call fills all three %1 markers, so section 4 links to categoria/4 and
        // articoli/4 and no two sections share an address. The "30%" in the text survives because
        // a space follows it; a digit there would be taken for a marker.
        html += QStringLiteral("<table width=\"600\" style=\"margin:0 auto;background:#ffffff;border-radius:8px;\"><tr><td "
                               "style=\"padding:20px;font-family:Arial,sans-serif;font-size:15px;line-height:1.6;color:#333;\">"
                               "<h2 style=\"margin:0 0 10px;\">Sezione %1: offerte della settimana</h2><p>Gentile {{nome}}, "
                               "questa settimana abbiamo preparato per te una selezione di prodotti scelti con cura, con "
                               "sconti fino al 30% e spedizione gratuita sopra i 49 euro. Scopri le proposte e approfitta "
                               "delle promozioni riservate agli iscritti alla nostra newsletter.</p>"
                               "<a href=\"https://shop.example.com/categoria/%1?utm_source=newsletter&amp;utm_medium=email\" "
                               "style=\"display:inline-block;padding:10px 18px;background:#1a73e8;color:#fff;"
                               "text-decoration:none;border-radius:4px;\">Vai alle offerte</a> "
                               "<a href=\"https://blog.example.com/articoli/%1\">Leggi l'articolo</a></td></tr></table>")
                    .arg(section);
    }
    // Added after the loop, so the message has exactly one unsubscribe link whatever its number of
    // sections.
    html += QStringLiteral("<p style=\"font-size:12px;color:#888;\">Non vuoi più ricevere queste email? "
                           "<a href=\"{{UNSUBSCRIBE_URL}}\">Disiscriviti</a></p></td></tr></table></body></html>");
    return html;
}

// Owns the Python process that receives the mail. Construction blocks until the process has
// announced its port, so port() can be used as soon as the object exists.
class Sink
{
public:
    Sink(const QString &script, const QString &maildir)
    {
        // Only stderr is passed through to the terminal; stdout stays piped because the READY line
        // is read from it.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {script, QStringLiteral("--mode"), QStringLiteral("plain"), QStringLiteral("--maildir"), maildir});
        QByteArray line;
        // Output may come in pieces, so it is gathered up to the first newline. The wait gives up
        // after 60 s of silence or when the process ends, and the check below then sees an
        // incomplete or empty line.
        while (!line.contains('\n') && m_process.waitForReadyRead(60000))
            line += m_process.readAllStandardOutput();
        if (!line.startsWith("READY "))
            fail(QStringLiteral("the SMTP sink did not start"));
        // Skips the six characters of "READY ", so "READY 40123" gives port 40123.
        m_port = line.mid(6).trimmed().toInt();
    }
    ~Sink()
    {
        // Asks the process to end and gives it up to 5 s, so that it is normally gone before the
        // QProcess member is destroyed.
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

struct Campaign
{
    // Key of the row in IN01_INVII; the recipients point to it, and the runs and counts select by
    // it.
    qint64 id;
    qint64 account;
};

Campaign writeCampaign(DbConnection &db, int port, int recipients)
{
    // The rows go in by dependency: account and message first, then the campaign that holds their
    // keys, then the recipients that hold the campaign's. Each call adds a whole new set, so
    // earlier rounds stay in the tables without mixing with the current one. SSL_TLS is 0 to match
    // the sink's plain mode.
    const qint64 account =
        db.insert(QStringLiteral("AC01_ACCOUNT_MITTENTI"),
                  {{QStringLiteral("AC01_NOME_CONFIGURAZIONE"), QStringLiteral("Bench")},
                   {QStringLiteral("AC01_TIPO_CONNESSIONE"), QStringLiteral("SMTP")},
                   {QStringLiteral("AC01_NOME_MITTENTE"), QStringLiteral("Corvane News")},
                   {QStringLiteral("AC01_EMAIL_MITTENTE"), QStringLiteral("news@example.org")},
                   {QStringLiteral("AC01_SERVER_SMTP"), QStringLiteral("127.0.0.1")},
                   {QStringLiteral("AC01_PORTA_SMTP"), port},
                   {QStringLiteral("AC01_SSL_TLS"), 0},
                   {QStringLiteral("AC01_VERIFICATO"), 1}});
    const qint64 message = db.insert(QStringLiteral("ME01_MESSAGGI_INVIATI"),
                                     {{QStringLiteral("ME01_OGGETTO"), QStringLiteral("Le offerte per {{NOME}}")},
                                      {QStringLiteral("ME01_CORPO_HTML"), newsletter()},
                                      {QStringLiteral("ME01_DATA_CREAZIONE"), QStringLiteral("2025-03-05T09:00:00.000")}});
    const qint64 campaign = db.insert(QStringLiteral("IN01_INVII"),
                                      {{QStringLiteral("IN01_ID_MESSAGGIO_ME01"), message},
                                       {QStringLiteral("IN01_ID_MITTENTE_AC01"), account},
                                       {QStringLiteral("IN01_GUID"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                       {QStringLiteral("IN01_TRACCIA_LETTURE"), 1},
                                       {QStringLiteral("IN01_TRACCIA_CLICK"), 1},
                                       {QStringLiteral("IN01_TRACKING_SOLO_CONSENSO"), 0}});
    // A single transaction holds all the recipients, so filling in 10,000 rows costs one commit
    // instead of 10,000.
    db.transaction([&](DbConnection &conn) {
        // Names repeat every 997 rows and towns every 101: recipient 1000 is Nome3 in Città91.
        // Both numbers are prime, so the same pair comes back only after 100,697 rows; address and
        // GUID differ in every row.
        for (int i = 0; i < recipients; ++i)
            conn.rawInsert(QStringLiteral("INSERT INTO IN02_CONTATTI_INVIO (IN02_ID_INVIO_IN01, IN02_GUID, IN02_EMAIL, IN02_NOME,"
                                          " IN02_LOCALITA, IN02_CONSENSO_TRACKING) VALUES (?, ?, ?, ?, ?, 1)"),
                           {campaign, QUuid::createUuid().toString(QUuid::WithoutBraces),
                            QStringLiteral("lettore%1@example.org").arg(i), QStringLiteral("Nome%1").arg(i % 997),
                            QStringLiteral("Città%1").arg(i % 101)});
    });
    return {campaign, account};
}

// Runs the campaign to its end; returns the seconds it took.
double run(SendingService &service, qint64 campaign)
{
    QElapsedTimer timer;
    timer.start();
    // waitFor turns the event loop until the coroutine ends, which lets the campaign make
    // progress. The lambda object lives until the end of this full expression, so its captured
    // references stay valid across each co_await. Polling every 5 ms can lengthen the result by
    // about that much, or 0.05% of a 10 s run.
    QCoro::waitFor([&]() -> QCoro::Task<> {
        co_await service.startCampaign(campaign);
        while (service.isCampaignRunning(campaign))
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }());
    return timer.nsecsElapsed() / 1e9;
}

double threadCpuMs()
{
    // Counts only the calling thread's processor time: waiting, and work done on other threads, is
    // left out. A reading of 2 s and 500,000,000 ns gives 2500 ms.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    // Keeps the first three space-separated fields, the averages over 1, 5 and 15 minutes, and
    // drops the process figures after them.
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

struct Spread
{
    double median;
    double low;
    double high;
};

Spread spread(QList<double> values)
{
    // The list is taken by value, so sorting leaves the caller's in round order. It must hold at
    // least one value. Three values give the middle one; four give the mean of the second and
    // third.
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

int count(DbConnection &db, qint64 campaign, const QString &state)
{
    // Limited to one campaign, because the table also keeps the recipients of the warm-up and of
    // the earlier rounds.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = ? AND IN02_STATO_INVIO = ?"),
                     {campaign, state})
        .toInt();
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString perfDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/shared/perf");
    const int recipients = argc > 2 ? QByteArray(argv[2]).toInt() : 10000;
    const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 3;
    QTemporaryDir work;
    // Has to come before AppServices is built, so that whatever it looks up under HOME is found in
    // the temporary directory.
    qputenv("HOME", work.path().toLocal8Bit()); // the settings of this run only
    AppServices services;

    // The baseline, built as its header says.
    const QString baseline = work.filePath(QStringLiteral("smtp_loop"));
    QProcess build;
    build.setProcessChannelMode(QProcess::ForwardedChannels);
    // Run through a shell because pkg-config's output has to be expanded into the g++ command
    // line.
    build.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("g++ -O2 -std=c++20 '%1/smtp_loop.cpp' -o '%2' "
                                                                            "$(pkg-config --cflags --libs libcurl)")
                                                                 .arg(perfDir, baseline)});
    // The wait is false if the shell could not start or took over two minutes; a compile error
    // shows up as a non-zero exit code.
    if (!build.waitForFinished(120000) || build.exitCode() != 0)
        fail(QStringLiteral("could not build the baseline from %1/smtp_loop.cpp").arg(perfDir));

    const QString maildir = work.filePath(QStringLiteral("maildir"));
    // Declared after the temporary directory and so destroyed before it: the sink is stopped while
    // its maildir still exists.
    Sink sink(perfDir + QStringLiteral("/smtp_peer.py"), maildir);
    const QString path = work.filePath(QStringLiteral("corvane.db"));
    DbHelper database([path] { return std::optional<QString>(path); });
    Identity identity;
    HttpClient http;
    SendingOptions options;
    // The start notice goes to a closed port: refused at once, logged once per run.
    options.tracking = {QStringLiteral("http://127.0.0.1:9"), QStringLiteral("w"), QStringLiteral("n"), QStringLiteral("t")};
    // Both sending services share this context and the same options, so the later offline run
    // differs from the SMTP run only in its client.
    const SendLoopContext context{database, services.preferences(), identity, Clock::system()};
    SendingService service(options, http, std::make_unique<CurlSmtpClient>(), context);

    // One recipient first: its message, as the sink received it, is what the baseline sends.
    const Campaign warmUp = writeCampaign(database.database(), sink.port(), 1);
    run(service, warmUp.id);
    const QStringList received = QDir(maildir).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    // One recipient must have left exactly one file. Anything else would mean the baseline had no
    // clear message to send.
    if (received.size() != 1)
        fail(QStringLiteral("the warm-up message did not arrive"));
    const QString messageFile = QDir(maildir).filePath(received.first());
    std::printf("message: %lld bytes on the wire (20 KB of HTML, open and click tracking)\n",
                QFileInfo(messageFile).size());

    auto runBaseline = [&] {
        QProcess loop;
        loop.start(baseline, {QStringLiteral("smtp://127.0.0.1:%1/bench.test").arg(sink.port()), QString::number(recipients),
                              messageFile});
        // No time limit, since the duration depends on the recipient count given on the command
        // line.
        if (!loop.waitForFinished(-1) || loop.exitCode() != 0)
            fail(QStringLiteral("the baseline failed: ") + QString::fromLocal8Bit(loop.readAll()));
        const QByteArray out = loop.readAllStandardOutput().trimmed();
        const double perSecond = out.mid(out.indexOf("per_second=") + 11).toDouble();
        std::printf("  bare libcurl loop      %6d messages  %8.1f messages/s\n", recipients, perSecond);
        return perSecond;
    };
    auto runCorvane = [&] {
        // The campaign is written before run starts its clock, so the inserts do not count against
        // the send rate.
        const Campaign campaign = writeCampaign(database.database(), sink.port(), recipients);
        const double seconds = run(service, campaign.id);
        const int sent = count(database.database(), campaign.id, RecipientState::inviato);
        // A recipient that failed may take less time than one that was sent, so a rate is reported
        // only when all of them reached the sent state.
        if (sent != recipients)
            fail(QStringLiteral("only %1 of %2 recipients were sent").arg(sent).arg(recipients));
        // For example, 10,000 recipients in 12.5 s are 800 messages/s.
        const double perSecond = recipients / seconds;
        std::printf("  Corvane send loop      %6d messages  %8.1f messages/s\n", recipients, perSecond);
        return perSecond;
    };

    // Alternated on the same sink: the machine is shared, so each side runs in the same spells
    // of load as the other, and the medians are compared.
    std::printf("\nSMTP to a loopback sink, one connection per message (load average %s):\n", qPrintable(loadAverage()));
    QList<double> bare;
    QList<double> corvane;
    for (int round = 0; round < rounds; ++round) {
        bare << runBaseline();
        corvane << runCorvane();
        // Compares the two runs of this round only: 720/s against 800/s prints 0.90.
        std::printf("  round %d ratio %.2f\n", round + 1, corvane.last() / bare.last());
    }
    const Spread bareSpread = spread(bare);
    const Spread corvaneSpread = spread(corvane);
    // The final ratio divides one median by the other; it is not the median of the ratios printed
    // per round.
    std::printf("  median of %d: bare %.1f/s (%.1f-%.1f), Corvane %.1f/s (%.1f-%.1f), ratio %.2f (target >= 0.90)\n",
                rounds, bareSpread.median, bareSpread.low, bareSpread.high, corvaneSpread.median, corvaneSpread.low,
                corvaneSpread.high, corvaneSpread.median / bareSpread.median);
    std::printf("  load average after: %s\n", qPrintable(loadAverage()));

    // Where the loop's own time goes: no network at all.
    SendingService offline(options, http, std::make_unique<AcceptingClient>(), context);
    const Campaign local = writeCampaign(database.database(), sink.port(), recipients);
    // Read after the campaign has been written, so the processor time covers the loop and not the
    // inserts.
    const double cpuBefore = threadCpuMs();
    const double loopSeconds = run(offline, local.id);
    // Milliseconds times 1000, shared among the recipients: 3,000 ms for 10,000 of them is 300 us
    // each.
    const double cpuUs = (threadCpuMs() - cpuBefore) * 1e3 / recipients;
    const double perRecipientUs = loopSeconds * 1e6 / recipients;
    std::printf("\nThe loop with a client that accepts at once: %.1f recipients/s, %.1f us each, of which %.1f us "
                "processor time on the loop's thread (a bare message takes %.1f us)\n",
                recipients / loopSeconds, perRecipientUs, cpuUs, 1e6 / bareSpread.median);

    // The outcome write alone, committed one by one as the loop does, without and with waiting
    // for the disk after each (the loop has that flush run while the next message goes out).
    auto timeWrites = [&](DbHelper &database, bool flushEach) {
        // The parameter hides the outer database, so everything in this lambda works on the file
        // passed in. That lets the same code time both journal modes.
        SendCampaignDao campaigns(database);
        const Campaign writes = writeCampaign(database.database(), sink.port(), recipients);
        // Fetched before the timer starts, which leaves only the writes in the measured time.
        const QList<SendContactSnapshotModel> rows = campaigns.recipientsToSend(writes.id);
        QElapsedTimer timer;
        timer.start();
        for (const SendContactSnapshotModel &row : rows) {
            campaigns.setRecipientOutcome(*row.id, RecipientState::inviato, std::nullopt,
                                          QStringLiteral("2025-03-05T09:00:00.000"));
            // An empty result means the flush succeeded; any text in it ends the run.
            if (flushEach && !database.database().syncCommitted().result().isEmpty())
                fail(QStringLiteral("the flush failed"));
        }
        return timer.nsecsElapsed() / 1e3 / rows.size();
    };
    const double writeUs = timeWrites(database, false);
    const double flushedUs = timeWrites(database, true);
    // The same write on a file with a rollback journal and a flush in every commit.
    const QString formerPath = work.filePath(QStringLiteral("rollback.db"));
    DbHelper former([formerPath] { return std::optional<QString>(formerPath); });
    // Both settings must be in place before timeWrites makes its first commit. With FULL, SQLite
    // itself syncs at each commit, which is why the call below passes false for the extra flush.
    former.database().execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    former.database().execute(QStringLiteral("PRAGMA synchronous = FULL"));
    const double rollbackUs = timeWrites(former, false);
    // Both shares use the plain write without the flush. A 50 us write is 10% of a 500 us loop
    // turn, and at 800 messages/s it is 50 x 800 / 1e6, or 4%, of a message's time.
    std::printf("One outcome write, committed on its own: %.1f us (%s); %.0f%% of the loop's own time, %.0f%% of a "
                "message's time at %.1f/s\n",
                writeUs, database.database().hasWriteAheadLog() ? "write-ahead log" : "rollback journal",
                100.0 * writeUs / perRecipientUs, 100.0 * writeUs * corvaneSpread.median / 1e6, corvaneSpread.median);
    std::printf("The same write and its flush to the disk: %.1f us; with a rollback journal flushed in every commit: "
                "%.1f us\n",
                flushedUs, rollbackUs);
    return 0;
}
