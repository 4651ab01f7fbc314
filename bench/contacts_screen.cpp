// SPDX-License-Identifier: GPL-3.0-or-later
// The contacts screen on a large file: 100,000 contacts in one folder, 200,000 in all. Times the
// screen from the choice of a folder until its first rows are painted (beside sqlite3 reading
// the same rows), all contacts, a sort by a text column, a search, the paint of every frame
// while scrolling from top to bottom, and the process's memory with the folder open.
#include "bench_util.h"
#include "core/contacts/contact_history.h"
#include "core/database/daos/contact_dao.h"
#include "core/database/daos/folder_dao.h"
#include "core/database/db_helper.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/clock.h"
#include "core/state/contacts_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/state/provider_scope.h"
#include "core/services/app_services.h"
#include "ui/contacts/contact_form_fields.h"
#include "ui/contacts/contact_grid_view.h"
#include "ui/contacts/contacts_view.h"
#include "ui/contacts/contact_grid_model.h"
#include "ui/widgets/date_time_pickers.h"
#include "ui/widgets/dialog_prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

constexpr int perFolder = 100000;

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Wall and processor time of one run, in milliseconds.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

Timing timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    const double cpuBefore = processCpuMs();
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1e6, processCpuMs() - cpuBefore};
}

double wallMs(const std::function<void()> &work)
{
    return timed(work).wall;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The medians of both clocks: on a loaded machine the processor time is the steadier figure.
struct Medians
{
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(const Timing &timing)
    {
        wall.push_back(timing.wall);
        cpu.push_back(timing.cpu);
    }
    double wallMedian() const { return median(wall); }
    double cpuMedian() const { return median(cpu); }
};

}

int main(int argc, char **argv)
{
    const PrivateHome home;
    QApplication app(argc, argv);
    AppServices services;
    DbHelper &helper = DbHelper::instance();
    helper.database().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
    helper.database().execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));

    QList<qint64> folders;
    benchMedianMs("fill: 2 folders of 100,000 contacts", 1, [&] {
        helper.database().transaction([&](DbConnection &conn) {
            for (int f = 0; f < 2; ++f) {
                FolderModel folder;
                folder.nome = QStringLiteral("Cartella %1").arg(f + 1);
                folder.icona = QStringLiteral("folder");
                folders << FolderDao(helper).insertFolder(folder);
            }
            for (int i = 0; i < 2 * perFolder; ++i) {
                conn.rawInsert(QStringLiteral("INSERT INTO CO01_CONTATTI (CO01_ID_CARTELLA_CA01, CO01_NOME, CO01_COGNOME, CO01_EMAIL, "
                                              "CO01_LOCALITA, CO01_TELEFONO, CO01_DATA_NASCITA, CO01_SELEZIONATO) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                               {qlonglong(folders.at(i % 2)), QStringLiteral("Nome%1").arg(i % 997),
                                QStringLiteral("Cognome%1").arg((i * 7919) % 100003), QStringLiteral("user%1@example.org").arg(i),
                                QStringLiteral("Città %1").arg(i % 311), QStringLiteral("+39 06 %1").arg(1000000 + i),
                                QStringLiteral("%1/%2/19%3").arg(1 + i % 28).arg(1 + i % 12).arg(50 + i % 50), i % 13 == 0 ? 1 : 0});
            }
        });
    });
    const QString dbPath = AppPathService::getDatabasePath();

    // Baseline: sqlite3 reading the same rows to /dev/null.
    std::vector<double> baselineRuns;
    for (int i = 0; i < 5; ++i) {
        baselineRuns.push_back(wallMs([&] {
            QProcess sqlite;
            sqlite.setStandardOutputFile(QProcess::nullDevice());
            sqlite.start(QStringLiteral("sqlite3"), {dbPath, QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = %1")
                                                                 .arg(folders.first())});
            sqlite.waitForFinished(-1);
        }));
    }
    const double baseline = median(baselineRuns);
    std::printf("baseline: sqlite3 SELECT * of one folder to /dev/null: median %.1f ms\n", baseline);

    const double residentBefore = residentMb();
    ProviderScope scope;
    ContactHistoryStore history(helper);
    // The screen as the application starts it: no folder chosen yet, so "all contacts".
    std::unique_ptr<ContactsView> built;
    const Timing startUp = timed([&] {
        built = std::make_unique<ContactsView>(scope, ContactsView::Tools{DialogPrompts::standard(), services.preferences(),
                                                                          Clock::system(), DateTimePickers::standard(),
                                                                          CountryPicker::standard(), history});
        built->resize(1280, 800);
        built->show();
        QTest::qWaitForWindowExposed(built.get());
    });
    ContactsView &view = *built;
    // A long list is read on a worker: until it is published the screen answers and shows its spinner.
    const auto settle = [&] {
        QTest::qWaitFor([&] { return !scope.read(contactsProvider).isReading(); }, 30000);
    };
    const Timing firstRows = timed([&] {
        settle();
        view.grid()->viewport()->repaint();
    });
    std::printf("screen built with no folder chosen (200,000 contacts) until shown: %.1f ms, cpu %.1f ms (limit 1000 for the "
                "whole start); its rows painted %.1f ms later, cpu %.1f ms\n",
                startUp.wall, startUp.cpu, firstRows.wall, firstRows.cpu);

    // Opening a folder until the first rows are painted; alternating folders so each is a change.
    Medians opens;
    for (int round = 0; round < 6; ++round) {
        opens.add(timed([&] {
            scope.read(navigationProvider).selectFolder(folders.at(round % 2));
            settle();
            view.grid()->viewport()->repaint();
        }));
    }
    const double open = opens.wallMedian();
    std::printf("open a 100,000-contact folder until painted: median %.1f ms, cpu %.1f ms (limit 300), %.2fx sqlite3 (limit 2x)\n",
                open, opens.cpuMedian(), open / baseline);
    std::printf("  resident memory with the folder open: %.0f MB (screen and list: +%.0f MB; limit 200 MB in all)\n",
                residentMb(), residentMb() - residentBefore);

    Medians alls;
    for (int round = 0; round < 3; ++round) {
        alls.add(timed([&] {
            scope.read(navigationProvider).selectFolder(std::nullopt);
            settle();
            view.grid()->viewport()->repaint();
        }));
        scope.read(navigationProvider).selectFolder(folders.first());
        settle();
    }
    std::printf("all contacts (200,000) until painted: median %.1f ms, cpu %.1f ms (limit 600)\n", alls.wallMedian(),
                alls.cpuMedian());

    // A sort by a text column: the order is computed on a worker, the rows follow.
    Medians sorts;
    for (int round = 0; round < 4; ++round) {
        QSignalSpy reset(view.gridModel(), &QAbstractItemModel::modelReset);
        sorts.add(timed([&] {
            view.toggleSort(QStringLiteral("cognome"));
            settle();
            view.grid()->viewport()->repaint();
        }));
    }
    std::printf("sort 100,000 rows by surname until painted: median %.1f ms, cpu %.1f ms (limit 200)\n", sorts.wallMedian(),
                sorts.cpuMedian());
    benchMedianMs("  the ordered id list alone (listedIds)", 3, [&] {
        (void)ContactDao::listedIds(helper.database(), {.folderId = folders.first(), .sortKey = QStringLiteral("cognome")});
    });

    Medians searches;
    for (int round = 0; round < 4; ++round) {
        searches.add(timed([&] {
            scope.read(contactsProvider).setSearchQuery(round % 2 ? QStringLiteral("nome12") : QStringLiteral("cognome4"));
            settle();
            view.grid()->viewport()->repaint();
        }));
    }
    scope.read(contactsProvider).setSearchQuery(QString());
    settle();
    std::printf("search after the pause until painted: median %.1f ms, cpu %.1f ms (limit 200)\n", searches.wallMedian(),
                searches.cpuMedian());

    // Scrolling: a frame per page from the top to the bottom, each painted at once. Each frame is
    // painted a second time at the same place: that one finds its rows read and is the paint
    // alone, so the worst frame shows whether reading its rows or drawing them took the time.
    QScrollBar *bar = view.grid()->verticalScrollBar();
    bar->setValue(0);
    Timing worst;
    int worstReads = 0;
    double worstPaintAlone = 0;
    std::vector<double> frames;
    std::vector<double> paintsAlone;
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep() * 40) {
        bar->setValue(value);
        const int readsBefore = view.gridModel()->pageReads();
        const Timing frame = timed([&] { view.grid()->viewport()->repaint(); });
        const int reads = view.gridModel()->pageReads() - readsBefore;
        const double again = wallMs([&] { view.grid()->viewport()->repaint(); });
        frames.push_back(frame.wall);
        paintsAlone.push_back(again);
        worstPaintAlone = std::max(worstPaintAlone, again);
        if (frame.wall > worst.wall) {
            worst = frame;
            worstReads = reads;
        }
    }
    std::printf("scroll top to bottom: %zu frames, median %.2f ms, worst %.2f ms (limit 16)\n", frames.size(), median(frames),
                worst.wall);
    std::printf("  the worst frame: cpu %.2f ms, %d page reads of %d rows; the same frames painted again with their rows "
                "read: median %.2f ms, worst %.2f ms\n",
                worst.cpu, worstReads, ContactGridModel::pageSize, median(paintsAlone), worstPaintAlone);
    // A page read alone, as a frame that meets a new page makes it.
    const QList<qint64> listed = scope.read(contactsProvider).state().value()->ids;
    Medians pageReads;
    double worstPageRead = 0;
    for (qsizetype from = 0; from + ContactGridModel::pageSize <= listed.size(); from += listed.size() / 20) {
        const QList<qint64> page = listed.mid(from, ContactGridModel::pageSize);
        const Timing read = timed([&] { (void)scope.read(contactsProvider).contactsByIds(page); });
        pageReads.add(read);
        worstPageRead = std::max(worstPageRead, read.wall);
    }
    std::printf("  a page read alone (%d rows by id): median %.2f ms, cpu %.2f ms, worst %.2f ms\n", ContactGridModel::pageSize,
                pageReads.wallMedian(), pageReads.cpuMedian(), worstPageRead);

    // A row put in edit: its editors are made and filled.
    bar->setValue(bar->maximum() / 2);
    const int editedRow = view.grid()->rowAt(view.grid()->viewport()->height() / 2);
    const qint64 editedId = view.gridModel()->contactAt(editedRow).id.value_or(0);
    Medians edits;
    for (int round = 0; round < 5; ++round) {
        edits.add(timed([&] {
            view.grid()->startEdit(editedId, QStringLiteral("cognome"));
            view.grid()->viewport()->repaint();
        }));
        view.grid()->saveEdit(false); // nothing changed: the edit ends without a write
        // The editors go on the next turn of the event loop, as between two edits of a user.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("a row of the 100,000-contact folder put in edit until painted: median %.2f ms, cpu %.2f ms\n", edits.wallMedian(),
                edits.cpuMedian());
    return 0;
}
