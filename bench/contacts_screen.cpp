// SPDX-License-Identifier: GPL-3.0-or-later
// The contacts screen on a large file: 100,000 contacts in one folder, 200,000 in all. Times the
// screen from the choice of a folder until its first rows are painted (beside sqlite3 reading
// the same rows), all contacts, a sort by a text column, a search, the paint of every frame
// while scrolling from top to bottom, and the process's memory with the folder open.
#include "bench_util.h"
#include "core/contacts/contact_grid_columns.h"
#include "core/contacts/contact_history.h"
#include "core/database/daos/folder_dao.h"
#include "core/database/db_helper.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/clock.h"
#include "core/providers/contacts_notifier.h"
#include "core/providers/navigation_notifier.h"
#include "core/providers/provider_scope.h"
#include "core/services/app_services.h"
#include "ui/contacts/contact_form_fields.h"
#include "ui/contacts/contact_grid_view.h"
#include "ui/contacts/contacts_view.h"
#include "ui/models/contact_grid_model.h"
#include "ui/widgets/date_time_pickers.h"
#include "ui/widgets/dialog_prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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

// Wall time of `work` in milliseconds.
double wallMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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
    ContactsView view(scope, {DialogPrompts::standard(), services.preferences(), Clock::system(), DateTimePickers::standard(),
                              CountryPicker::standard(), history});
    view.resize(1280, 800);
    view.show();
    QTest::qWaitForWindowExposed(&view);

    // Opening a folder until the first rows are painted; alternating folders so each is a change.
    std::vector<double> opens;
    for (int round = 0; round < 6; ++round) {
        opens.push_back(wallMs([&] {
            scope.read(navigationProvider).selectFolder(folders.at(round % 2));
            view.grid()->viewport()->repaint();
        }));
    }
    const double open = median(opens);
    std::printf("open a 100,000-contact folder until painted: median %.1f ms (limit 300), %.2fx sqlite3 (limit 2x)\n", open,
                open / baseline);
    std::printf("  resident memory with the folder open: %.0f MB (screen and list: +%.0f MB; limit 200 MB in all)\n",
                residentMb(), residentMb() - residentBefore);

    std::vector<double> alls;
    for (int round = 0; round < 3; ++round) {
        alls.push_back(wallMs([&] {
            scope.read(navigationProvider).selectFolder(std::nullopt);
            view.grid()->viewport()->repaint();
        }));
        scope.read(navigationProvider).selectFolder(folders.first());
    }
    std::printf("all contacts (200,000) until painted: median %.1f ms (limit 600)\n", median(alls));

    // A sort by a text column: the order is computed on a worker, the rows follow.
    std::vector<double> sorts;
    for (int round = 0; round < 4; ++round) {
        QSignalSpy reset(view.gridModel(), &QAbstractItemModel::modelReset);
        sorts.push_back(wallMs([&] {
            view.toggleSort(QStringLiteral("cognome"));
            reset.wait(10000);
            view.grid()->viewport()->repaint();
        }));
    }
    std::printf("sort 100,000 rows by surname until painted: median %.1f ms (limit 200)\n", median(sorts));
    benchMedianMs("  the order alone (sortedOrder)", 3, [&] {
        (void)ContactGridColumns::sortedOrder(view.gridModel()->contacts(), QStringLiteral("cognome"), true);
    });

    std::vector<double> searches;
    for (int round = 0; round < 4; ++round) {
        searches.push_back(wallMs([&] {
            scope.read(contactsProvider).setSearchQuery(round % 2 ? QStringLiteral("nome12") : QStringLiteral("cognome4"));
            view.grid()->viewport()->repaint();
        }));
    }
    scope.read(contactsProvider).setSearchQuery(QString());
    std::printf("search after the pause until painted: median %.1f ms (limit 200)\n", median(searches));

    // Scrolling: a frame per page from the top to the bottom, each painted at once.
    QScrollBar *bar = view.grid()->verticalScrollBar();
    bar->setValue(0);
    double worst = 0;
    std::vector<double> frames;
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep() * 40) {
        bar->setValue(value);
        const double frame = wallMs([&] { view.grid()->viewport()->repaint(); });
        frames.push_back(frame);
        worst = std::max(worst, frame);
    }
    std::printf("scroll top to bottom: %zu frames, median %.2f ms, worst %.2f ms (limit 16)\n", frames.size(), median(frames), worst);
    return 0;
}
