// SPDX-License-Identifier: GPL-3.0-or-later
// Contact import and export on large files, beside sqlite3's own CSV import of the same file.
//
// usage: bench_contact_import PERF_DIR [ROWS] [STRATEGY]
//   PERF_DIR holds make_contacts_csv.py and sqlite_import_baseline.sh.
// For each duplicate strategy: read + map + import ROWS (default 100,000) rows into a folder
// already holding 50,000 contacts (1,000 of them share an address with the file), the longest
// stall of the event loop meanwhile, and the baseline on the same file. Then the read of a
// ROWS-row xlsx (time and peak memory, in a child process) and the export to every format.
#include "bench_util.h"
#include "core/database/daos/contact_dao.h"
#include "core/foundation/event_loop.h"
#include "core/import_export/deduplication_service.h"
#include "core/import_export/import_export_service.h"
#include "core/import_export/import_mapping.h"
#include "core/import_export/xlsx_reader.h"
#include "core/services/app_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int folderContacts = 50000;
constexpr int sharedWithFile = 1000;

double seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// The peak resident size of this process image (VmHWM): unlike getrusage's maximum it does
// not carry over the parent's peak through fork and exec.
double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// The longest time the event loop went without running a 1 ms timer, while it runs.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed() / 1e6);
            m_since.restart();
        });
        m_since.start();
        m_timer.start();
    }
    double longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

double baselineSeconds(const QString &script, const QString &csv)
{
    QProcess process;
    process.start(QStringLiteral("bash"), {script, csv});
    process.waitForFinished(-1);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("seconds=([0-9.]+)")).match(out);
    if (!match.hasMatch()) {
        std::fprintf(stderr, "baseline failed: %s %s\n", qPrintable(out), process.readAllStandardError().constData());
        std::exit(1);
    }
    return match.captured(1).toDouble();
}

// A fresh database with one folder of folderContacts contacts; the first sharedWithFile of them
// carry addresses of the file's rows.
qint64 fillFolder(DbHelper &helper, const QStringList &fileAddresses)
{
    DbConnection &db = helper.database();
    return db.transaction([&](DbConnection &conn) {
        const qint64 folder = conn.insert(QStringLiteral("CA01_CARTELLE"), {{QStringLiteral("CA01_NOME"), QStringLiteral("Clienti")}});
        for (int i = 0; i < folderContacts; ++i) {
            const QString email = i < sharedWithFile ? fileAddresses.at(i * (fileAddresses.size() / sharedWithFile))
                                                     : QStringLiteral("esistente%1@example.net").arg(i);
            conn.rawInsert(QStringLiteral("INSERT INTO CO01_CONTATTI (CO01_ID_CARTELLA_CA01, CO01_NOME, CO01_EMAIL, CO01_LOCALITA) "
                                          "VALUES (?, ?, ?, ?)"),
                           {qlonglong(folder), QStringLiteral("Nome%1").arg(i % 997), email, QStringLiteral("Roma")});
        }
        return folder;
    });
}

struct ImportFigures
{
    double seconds = 0;
    double readSeconds = 0; // of `seconds`: the file read into rows
    double longestStallMs = 0;
    int stored = 0;
};

QCoro::Task<ImportFigures> importFile(DbHelper &helper, QString csv, qint64 folder, DeduplicationStrategy strategy)
{
    StallProbe probe;
    QElapsedTimer timer;
    timer.start();
    const ImportRows rows = co_await ImportExportService().readRawRows(csv);
    const double read = seconds(timer);
    const ImportColumnMap mapping = ImportMapping::initialMapping(rows, true);
    DeduplicationService service(helper);
    DeduplicationService::Test never = [] { return false; };
    DeduplicationService::ProgressCallback progress = [](int, int, const QString &) {};
    const int stored = co_await service.importContactsBatch(mapping, rows.mid(1), folder, never, never, progress, strategy);
    ImportFigures figures{seconds(timer), read, 0, stored};
    co_await yieldToEventLoop();
    figures.longestStallMs = probe.longestMs();
    co_return figures;
}

int readXlsxChild(const QString &path)
{
    const double before = peakResidentMb();
    QElapsedTimer timer;
    timer.start();
    const ImportRows rows = XlsxReader::read(path);
    std::printf("xlsx read: %lld rows x %d columns in %.3f s, peak resident %.1f MB (%.1f MB before the read)\n",
                qlonglong(rows.size()), ImportCells::columnCount(rows), seconds(timer), peakResidentMb(), before);
    return 0;
}

const char *strategyName(DeduplicationStrategy strategy)
{
    switch (strategy) {
    case DeduplicationStrategy::skip: return "skip";
    case DeduplicationStrategy::merge: return "merge";
    case DeduplicationStrategy::overwrite: return "overwrite";
    case DeduplicationStrategy::importAll: return "importAll";
    }
    return "?";
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AppServices services;
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // lines show as they come, also into a file
    if (argc == 3 && QByteArray(argv[1]) == "--read-xlsx")
        return readXlsxChild(QString::fromLocal8Bit(argv[2]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PERF_DIR [ROWS] [STRATEGY]\n", argv[0]);
        return 2;
    }
    const QString perf = QString::fromLocal8Bit(argv[1]);
    const int rows = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray(); // one strategy, for profiling
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("contatti.csv"));
    if (QProcess::execute(QStringLiteral("python3"), {perf + QStringLiteral("/make_contacts_csv.py"), QString::number(rows), csv}) != 0)
        return 1;
    QStringList fileAddresses;
    for (const ImportRow &row : ImportExportService::readRawRowsNow(csv, std::nullopt).mid(1))
        fileAddresses.append(row.at(2).trimmed());

    std::printf("import of %d rows into a folder of %d contacts (%d shared addresses)\n", rows, folderContacts, sharedWithFile);
    std::printf("%-10s %10s %8s %10s %7s %12s %8s\n", "strategy", "corvane s", "read s", "sqlite3 s", "ratio", "stall ms",
                "stored");
    for (const DeduplicationStrategy strategy : {DeduplicationStrategy::skip, DeduplicationStrategy::merge,
                                                 DeduplicationStrategy::overwrite, DeduplicationStrategy::importAll}) {
        if (!only.isEmpty() && only != strategyName(strategy))
            continue;
        const QString path = dir.filePath(QStringLiteral("%1.db").arg(QString::fromLatin1(strategyName(strategy))));
        DbHelper helper([path] { return std::optional<QString>(path); });
        helper.database().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
        const qint64 folder = fillFolder(helper, fileAddresses);
        const double baseline = baselineSeconds(perf + QStringLiteral("/sqlite_import_baseline.sh"), csv);
        const ImportFigures figures = QCoro::waitFor(importFile(helper, csv, folder, strategy));
        std::printf("%-10s %10.3f %8.3f %10.3f %7.2f %12.1f %8d\n", strategyName(strategy), figures.seconds,
                    figures.readSeconds, baseline, figures.seconds / baseline, figures.longestStallMs, figures.stored);
        std::fflush(stdout);
        helper.close();
    }

    if (!only.isEmpty())
        return 0;
    // Export of every contact of the last database, then the xlsx read back in a child process.
    const QString path = dir.filePath(QStringLiteral("importAll.db"));
    DbHelper helper([path] { return std::optional<QString>(path); });
    const QList<ContactModel> contacts = ContactDao(helper).getAllContacts().mid(0, rows);
    std::printf("export of %lld contacts\n", qlonglong(contacts.size()));
    for (const char *format : {"xlsx", "csv", "json", "xml"}) {
        const QString file = dir.filePath(QStringLiteral("export.") + QString::fromLatin1(format));
        QElapsedTimer timer;
        timer.start();
        ImportExportService::exportToFileNow(contacts, file, QString::fromLatin1(format));
        std::printf("  %-5s %8.3f s  %8.1f MB\n", format, seconds(timer), QFile(file).size() / 1048576.0);
    }
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-xlsx"), dir.filePath(QStringLiteral("export.xlsx"))});
    child.waitForFinished(-1);
    return 0;
}
