// SPDX-License-Identifier: GPL-3.0-or-later
// A campaign of 100,000 recipients: the recipient log opened (read, model, first paint) and
// scrolled page by page (each frame timed), a search typed into it; then the detailed PDF of
// 50,000 recipients (by the writers it is shared among, then by one) and the simple one, with
// the memory the writers hold. Fonts come from the
// system's Noto and the shipped Outfit through a cache filled beforehand (no server).
// CORVANE_BENCH_KEEP_PDF=<path> keeps a copy of the detailed report there.
#include "bench_util.h"
#include "core/campaigns/campaign_recipient_store.h"
#include "core/database/db_helper.h"
#include "core/l10n/i18n.h"
#include "core/net/http_client.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/provider_scope.h"
#include "core/reports/analytics_and_pdf_service.h"
#include "core/reports/pdf_font_service.h"
#include "core/services/app_services.h"
#include "ui/campaigns/recipient_log_dialog.h"
#include "ui/campaigns/recipient_log_model.h"
#include "ui/widgets/dialog_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

namespace {

// Measures how the recipient log and the campaign reports cope with large campaigns, working on a
// database built for the run. Two campaigns are filled: the larger feeds the store queries, the
// dialog, the scrolling and the search, the other feeds the PDF reports. The store's rows go to
// the report service in memory, so drawing is timed apart from reading. The font cache has to be
// filled before the first report is drawn. The figures gathered along the way meet in the summary
// at the end, set against fixed limits.
void fill(DbConnection &db, qint64 campaign, int count)
{
    // One transaction for the whole batch, so SQLite commits once and not after each of the
    // 100,000 inserts.
    db.transaction([&](DbConnection &conn) {
        for (int i = 0; i < count; ++i) {
            // Ten rows make one cycle: remainder 0 failed, 1 still to send, 2 to 9 sent. For
            // 100,000 rows that is 10,000, 10,000 and 80,000. The read and clicked flags follow i
            // % 3 and i % 7 whatever the state, so row 0 is failed, read and clicked at once.
            const char *state = i % 10 == 0 ? "FALLITO" : i % 10 == 1 ? "DA_INVIARE" : "INVIATO";
            conn.rawInsert(QStringLiteral("INSERT INTO IN02_CONTATTI_INVIO (IN02_ID_INVIO_IN01, IN02_EMAIL, IN02_NOME, IN02_COGNOME,"
                                          " IN02_STATO_INVIO, IN02_DETTAGLIO_ERRORE, IN02_DATA_INVIO, IN02_LETTO, IN02_CLICCATO)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {campaign, QStringLiteral("destinatario%1@example.org").arg(i), QStringLiteral("Nome%1").arg(i),
                            QStringLiteral("Cognome%1").arg(i), QString::fromLatin1(state),
                            i % 10 == 0 ? QVariant(QStringLiteral("550 5.1.1 Mailbox unavailable")) : QVariant(),
                            QStringLiteral("2024-03-05T09:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')), i % 3 == 0 ? 1 : 0,
                            i % 7 == 0 ? 1 : 0});
        }
    });
}

// Inserts the message first, because the campaign row stores its id, and returns the campaign's id
// for fill() to attach recipients to.
qint64 addCampaign(DbConnection &db, const QString &name)
{
    const qint64 message = db.rawInsert(QStringLiteral("INSERT INTO ME01_MESSAGGI_INVIATI (ME01_OGGETTO, ME01_CORPO_HTML, ME01_DATA_CREAZIONE)"
                                                       " VALUES ('Oggetto', '<p>x</p>', '2024-03-05T09:00:00')"));
    return db.rawInsert(QStringLiteral("INSERT INTO IN01_INVII (IN01_ID_MESSAGGIO_ME01, IN01_GUID, IN01_NOME_CAMPAGNA, IN01_STATO,"
                                       " IN01_DATA_INIZIO) VALUES (?, ?, ?, 'COMPLETATO', '2024-03-05T09:00:00')"),
                        {message, QStringLiteral("guid-%1").arg(name), name});
}

// The cached name may differ from the source's: Outfit_400Regular.ttf is stored as
// Outfit-Regular.ttf. The folder must exist already, as QFile::copy does not create it.
void cacheFont(const QString &folder, const QString &name, const QString &source)
{
    QFile::copy(source, folder + QLatin1Char('/') + name);
}

}

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the temporary folder outlives the services and the
    // database inside it.
    PrivateHome home;
    QApplication app(argc, argv);
    AppServices services;
    DbHelper &helper = services.database();
    DbConnection &db = helper.database();
    const qint64 large = addCampaign(db, QStringLiteral("Grande"));
    const qint64 report = addCampaign(db, QStringLiteral("Report"));
    // A single run, because the work adds rows: a second one would double both campaigns.
    benchMedianMs("fill: 100,000 + 50,000 recipients", 1, [&] {
        fill(db, large, 100000);
        fill(db, report, 50000);
    });

    CampaignRecipientStore store(helper);
    ProviderScope scope(services);
    const double read = benchMedianMs("log: read 100,000 recipients (one statement)", 5, [&] { (void)store.recipients(large); });
    const double counts = benchMedianMs("log: chip counts in SQL", 5, [&] { (void)store.recipientCounts(large); });
    const double listing = benchMedianMs("log: listed ids in SQL (all)", 5, [&] {
        (void)store.listedRecipientIds(large, RecipientLogFilter::all, QString());
    });
    benchMedianMs("log: listed ids in SQL (read + search)", 5, [&] {
        (void)store.listedRecipientIds(large, RecipientLogFilter::read, QStringLiteral("cognome9"));
    });
    benchMedianMs("log: one page of 200 rows by id", 5, [&] {
        QList<qint64> ids;
        // Consecutive ids from 50,000 on; a page of 200 rows asks for 50,000 to 50,199.
        for (qint64 i = 0; i < RecipientLogModel::pageSize; ++i)
            ids << 50000 + i;
        (void)store.recipientsByIds(ids);
    });
    // Building and destroying the dialog are part of each run. The value kept is processor time,
    // since benchMedianMs returns that median and not the wall time.
    const double open = benchMedianMs("log: open (read, model, dialog, first paint)", 5, [&] {
        RecipientLogDialog dialog({large, QStringLiteral("Grande")},
                                  {store, scope.read(foldersProvider), scope.read(contactsProvider), DialogPrompts::standard()});
        dialog.resize(1228, 760);
        // load() comes before grab(), which renders the widget into a pixmap and so forces a paint
        // without showing the window.
        dialog.load();
        (void)dialog.grab();
    });

    // This second dialog stays alive for both the scrolling and the search.
    RecipientLogDialog dialog({large, QStringLiteral("Grande")},
                              {store, scope.read(foldersProvider), scope.read(contactsProvider), DialogPrompts::standard()});
    dialog.resize(1228, 760);
    dialog.QWidget::show();
    dialog.load();
    // Handles the events pending after show() and load() before the scroll bar's range is used.
    QApplication::processEvents();
    QScrollBar *bar = dialog.grid()->verticalScrollBar();
    std::vector<double> frames;
    int worstStep = 0;
    for (int step = 0; step < 200; ++step) {
        QElapsedTimer timer;
        timer.start();
        // Of the 200 steps, 190 move one page, 9 (steps 19, 39, up to 179) jump 97 pages, and step
        // 199 goes to the end. QScrollBar clamps a value beyond its maximum.
        bar->setValue(step == 199 ? bar->maximum() : bar->value() + bar->pageStep() * (step % 20 == 19 ? 97 : 1));
        // repaint() paints before it returns, so the frame's cost falls inside the timer; update()
        // would only queue the paint.
        dialog.grid()->viewport()->repaint();
        frames.push_back(timer.nsecsElapsed() / 1e6);
        // The new frame is already in the list, so this holds when it equals or beats the longest
        // so far; on a tie the later step wins. It has to happen before the sort below, which
        // loses the step order.
        if (frames.back() >= *std::max_element(frames.begin(), frames.end()))
            worstStep = step;
    }
    std::printf("%-48s %d (a jump of 97 pages every 20th, the last to the end)\n", "log: the worst frame is step", worstStep);
    std::sort(frames.begin(), frames.end());
    // With 200 sorted frames the median is index 100 and p95 is index 200 * 95 / 100 = 190.
    std::printf("%-48s median %9.3f ms, p95 %.3f ms, worst %.3f ms (%zu frames)\n", "log: scroll one page and paint",
                frames[frames.size() / 2], frames[frames.size() * 95 / 100], frames.back(), frames.size());
    // Each run makes two text changes, the term and its removal, and leaves the field empty for
    // the next run.
    const double search = benchMedianMs("log: type a search over 100,000 rows", 5, [&] {
        dialog.searchField()->setText(QStringLiteral("cognome9999"));
        dialog.searchField()->clear();
    });

    const QString fonts = home.dir.filePath(QStringLiteral("fonts"));
    QDir().mkpath(fonts);
    cacheFont(fonts, QStringLiteral("Outfit-Regular.ttf"), QStringLiteral(CORVANE_SOURCE_DIR "/assets/fonts/Outfit_400Regular.ttf"));
    cacheFont(fonts, QStringLiteral("Outfit-Bold.ttf"), QStringLiteral(CORVANE_SOURCE_DIR "/assets/fonts/Outfit_700Bold.ttf"));
    cacheFont(fonts, QStringLiteral("NotoSans-Regular.ttf"), QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"));
    PdfFontService::Options options;
    options.cacheFolder = [fonts] { return fonts; };
    options.baseUrl = [] { return QStringLiteral("http://127.0.0.1:9/"); };
    PdfFontService fontService(services.http(), services.i18n(), options);
    AnalyticsAndPdfService reports(fontService);
    // Dereferenced without a check, which relies on the campaign having been added above.
    const CampaignReportInput input = CampaignReportInput::fromSummary(*store.campaign(report));
    const QList<RecipientRecord> rows = store.recipients(report);
    const QString detailedPath = home.dir.filePath(QStringLiteral("dettagliato.pdf"));
    // Free heap pages go back to the system first, then the peak is reset and read as the starting
    // point. Otherwise memory left over from the dialogs could be reused by the writers and hide
    // their growth.
    malloc_trim(0);
    resetPeakResident();
    const double residentBefore = peakResidentMb();
    // The report's wait is its wall time: a long register is drawn by several writers at once.
    const BenchMedians detailed = benchMedians("pdf: detailed report, 50,000 recipients", 3, [&] {
        QCoro::waitFor(reports.generateDetailedCampaignPdfReport(input, detailedPath, rows));
    });
    // Read before the later reports run, as the peak covers everything since the reset. It is the
    // highest point over the three runs, not their median.
    const double pdfPeak = peakResidentMb() - residentBefore;
    // Taken now because the one-writer runs below write to the same path.
    const qint64 detailedBytes = QFileInfo(detailedPath).size();
    // A copy of the document to compare with another build's (pdftotext, by eye).
    if (const QString kept = qEnvironmentVariable("CORVANE_BENCH_KEEP_PDF"); !kept.isEmpty()) {
        // QFile::copy refuses to overwrite, so a copy from an earlier run is removed first.
        QFile::remove(kept);
        QFile::copy(detailedPath, kept);
    }
    // The same report drawn by one writer, as before the register was shared out.
    AnalyticsAndPdfService oneWriter(fontService, {1, 100});
    const BenchMedians single = benchMedians("pdf: the same drawn by one writer", 3, [&] {
        QCoro::waitFor(oneWriter.generateDetailedCampaignPdfReport(input, detailedPath, rows));
    });
    const double simple = benchMedianMs("pdf: simple report", 5, [&] {
        QCoro::waitFor(reports.generateCampaignPdfReport(input, home.dir.filePath(QStringLiteral("generico.pdf"))));
    });

    // Log and search figures are processor time, scroll frames are wall time, and the detailed
    // report is held to its limit by wall time. The page count is worked out from the rows, not
    // read from the PDF: 2 + 49,999 / 26 = 1,925 for 50,000 recipients.
    std::printf("\nlog open %.1f ms (limit 300: %.0f%%; counts %.1f ms, listing %.1f ms; reading every row was %.1f ms), scroll frame worst %.2f ms (limit 16: %.0f%%),"
                " search %.1f ms\ndetailed PDF %.0f ms (limit 3000: %.0f%%; processor %.0f ms, up to %d writers; one writer %.0f ms, %.2fx),"
                " %lld pages in %.1f MB, peak resident growth %.1f MB; simple PDF %.1f ms\n",
                open, open / 300 * 100, counts, listing, read, frames.back(), frames.back() / 16 * 100, search, detailed.wallMs, detailed.wallMs / 3000 * 100, detailed.cpuMs, AnalyticsAndPdfService::Options::defaultWriters(), single.wallMs, single.wallMs / detailed.wallMs,
                qlonglong(2 + (rows.size() - 1) / 26), detailedBytes / 1048576.0, pdfPeak, simple);
    return 0;
}
