// SPDX-License-Identifier: GPL-3.0-or-later
// Contact import and export on large files, beside sqlite3's own CSV import of the same file.
//
// usage: bench_contact_import PERF_DIR [ROWS] [STRATEGY] [RUNS]
//   PERF_DIR holds make_contacts_csv.py and sqlite_import_baseline.sh.
// For each duplicate strategy: read + map + import ROWS (default 100,000) rows into a folder
// already holding 50,000 contacts (1,000 of them share an address with the file), the longest
// stall of the event loop meanwhile, and the baseline on the same file right before. RUNS
// rounds (default 3) go over every strategy in turn; each figure is the median of the rounds,
// with the lowest and highest beside it, as the machine may be busy with other work. The
// processor time of the import is steadier than its wall time there. Then the read of a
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
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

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
    double cpuSeconds = 0;  // processor time of every thread of the process meanwhile
    double readSeconds = 0; // of `seconds`: the file read into rows
    double longestStallMs = 0;
    int stored = 0;
};

QCoro::Task<ImportFigures> importFile(DbHelper &helper, QString csv, qint64 folder, DeduplicationStrategy strategy)
{
    StallProbe probe;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = processCpuMs();
    const ImportRows rows = co_await ImportExportService().readRawRows(csv);
    const double read = seconds(timer);
    const ImportColumnMap mapping = ImportMapping::initialMapping(rows, true);
    DeduplicationService service(helper);
    DeduplicationService::Test never = [] { return false; };
    DeduplicationService::ProgressCallback progress = [](int, int, const QString &) {};
    const int stored = co_await service.importContactsBatch(mapping, rows.mid(1), folder, never, never, progress, strategy);
    ImportFigures figures{seconds(timer), (processCpuMs() - cpuBefore) / 1e3, read, 0, stored};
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

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// "median (lowest-highest)" of one figure over the rounds.
QString spread(std::vector<double> values, int decimals)
{
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 (%2-%3)")
        .arg(values[values.size() / 2], 0, 'f', decimals)
        .arg(values.front(), 0, 'f', decimals)
        .arg(values.back(), 0, 'f', decimals);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const QByteArray only = argc > 3 && QByteArray(argv[3]) != "all" ? QByteArray(argv[3]) : QByteArray(); // one, for profiling
    const int rounds = std::max(1, argc > 4 ? QByteArray(argv[4]).toInt() : 3);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("contatti.csv"));
    if (QProcess::execute(QStringLiteral("python3"), {perf + QStringLiteral("/make_contacts_csv.py"), QString::number(rows), csv}) != 0)
        return 1;
    QStringList fileAddresses;
    for (const ImportRow &row : ImportExportService::readRawRowsNow(csv, std::nullopt).mid(1))
        fileAddresses.append(row.at(2).trimmed());

    std::printf("import of %d rows into a folder of %d contacts (%d shared addresses), %d rounds; load average %s\n",
                rows, folderContacts, sharedWithFile, rounds, qPrintable(loadAverage()));
    const std::vector<DeduplicationStrategy> strategies{DeduplicationStrategy::skip, DeduplicationStrategy::merge,
                                                        DeduplicationStrategy::overwrite, DeduplicationStrategy::importAll};
    struct Rounds
    {
        std::vector<double> seconds, cpu, read, baseline, ratio, stall;
        int stored = 0;
    };
    std::map<DeduplicationStrategy, Rounds> measured;
    qint64 importedFolder = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const DeduplicationStrategy strategy : strategies) {
            if (!only.isEmpty() && only != strategyName(strategy))
                continue;
            const QString path = dir.filePath(QStringLiteral("%1.db").arg(QString::fromLatin1(strategyName(strategy))));
            for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(path + suffix);
            DbHelper helper([path] { return std::optional<QString>(path); });
            helper.database().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
            const qint64 folder = fillFolder(helper, fileAddresses);
            importedFolder = folder;
            const double baseline = baselineSeconds(perf + QStringLiteral("/sqlite_import_baseline.sh"), csv);
            const ImportFigures figures = QCoro::waitFor(importFile(helper, csv, folder, strategy));
            Rounds &r = measured[strategy];
            r.seconds.push_back(figures.seconds);
            r.cpu.push_back(figures.cpuSeconds);
            r.read.push_back(figures.readSeconds);
            r.baseline.push_back(baseline);
            r.ratio.push_back(figures.seconds / baseline);
            r.stall.push_back(figures.longestStallMs);
            r.stored = figures.stored;
            std::printf("  round %d %-10s %8.3f s (cpu %.3f s, read %.3f s)  sqlite3 %.3f s  ratio %.2f  stall %.1f ms  stored %d\n",
                        round + 1, strategyName(strategy), figures.seconds, figures.cpuSeconds, figures.readSeconds,
                        baseline, figures.seconds / baseline, figures.longestStallMs, figures.stored);
            helper.close();
        }
    }
    std::printf("median (lowest-highest) of %d rounds; load average now %s\n", rounds, qPrintable(loadAverage()));
    std::printf("%-10s %-22s %-22s %-22s %-22s %-22s %-24s %8s\n", "strategy", "corvane s", "cpu s", "read s", "sqlite3 s",
                "ratio", "longest stall ms", "stored");
    for (const auto &[strategy, r] : measured) {
        std::printf("%-10s %-22s %-22s %-22s %-22s %-22s %-24s %8d\n", strategyName(strategy), qPrintable(spread(r.seconds, 3)),
                    qPrintable(spread(r.cpu, 3)), qPrintable(spread(r.read, 3)), qPrintable(spread(r.baseline, 3)),
                    qPrintable(spread(r.ratio, 2)), qPrintable(spread(r.stall, 1)), r.stored);
    }
    std::printf("ratio of the medians:");
    for (const auto &[strategy, r] : measured)
        std::printf(" %s %.2f", strategyName(strategy), median(r.seconds) / median(r.baseline));
    std::printf("\n");
    std::fflush(stdout);

    if (!only.isEmpty())
        return 0;
    // Export of every contact of the last database, then the xlsx read back in a child process.
    const QString path = dir.filePath(QStringLiteral("importAll.db"));
    DbHelper helper([path] { return std::optional<QString>(path); });
    QElapsedTimer listTimer;
    listTimer.start();
    const QList<ContactModel> folderList = ContactDao(helper).getContactsByFolder(importedFolder);
    std::printf("the folder's contact list after the import (%lld contacts) read in %.3f s\n", qlonglong(folderList.size()),
                seconds(listTimer));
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
