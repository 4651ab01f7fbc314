// SPDX-License-Identifier: GPL-3.0-or-later
// The folder sidebar on a large file: 200 folders over three levels and 100,000 contacts.
// Times the whole sidebar widget, built over its containers and painted, and its refresh after
// 10,000 contacts changed folder (the counts come again from the one grouped query).
#include "bench_util.h"
#include "core/database/daos/contact_dao.h"
#include "core/database/daos/folder_dao.h"
#include "core/database/db_helper.h"
#include "core/state/contacts_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/state/provider_scope.h"
#include "core/services/app_services.h"
#include "ui/sidebar/sidebar_widget.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    const PrivateHome home;
    QApplication app(argc, argv);
    // The shared services, made as the program's start-up makes them.
    AppServices services;
    DbHelper &helper = DbHelper::instance();
    FolderDao folderDao(helper);
    ContactDao contactDao(helper);
    helper.database().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
    helper.database().execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));

    // 10 roots, 4 children each, 150 grandchildren spread over the children: 200 folders.
    constexpr int contacts = 100000;
    QList<qint64> folderIds;
    QList<qint64> contactIds;
    benchMedianMs("fill: 200 folders, 100,000 contacts", 1, [&] {
        helper.database().transaction([&](DbConnection &conn) {
            const auto add = [&](std::optional<qint64> parent, const QString &name) {
                FolderModel f;
                f.idPadre = parent;
                f.nome = name;
                f.icona = QStringLiteral("folder");
                const qint64 id = folderDao.insertFolder(f);
                folderIds << id;
                return id;
            };
            QList<qint64> children;
            for (int r = 0; r < 10; ++r) {
                const qint64 root = add(std::nullopt, QStringLiteral("Cartella %1").arg(r));
                for (int c = 0; c < 4; ++c)
                    children << add(root, QStringLiteral("Sotto %1.%2").arg(r).arg(c));
            }
            for (int g = 0; g < 150; ++g)
                add(children.at(g % children.size()), QStringLiteral("Gruppo %1").arg(g));
            for (int i = 0; i < contacts; ++i)
                contactIds << conn.rawInsert(
                    QStringLiteral("INSERT INTO CO01_CONTATTI (CO01_ID_CARTELLA_CA01, CO01_EMAIL, CO01_SELEZIONATO) VALUES (?, ?, ?)"),
                    {qlonglong(folderIds.at(i % folderIds.size())), QStringLiteral("u%1@example.org").arg(i), i % 7 == 0 ? 1 : 0});
        });
    });
    std::printf("  folders in the file: %lld\n", qlonglong(folderDao.getAllFolders().size()));

    // Build: a new scope each run, so the folder list and the counts are read afresh. A folder
    // is selected, as the shell keeps one: the contact list then holds that folder only.
    const double build = benchMedianMs("build: containers + sidebar + first paint", 9, [&] {
        ProviderScope scope;
        scope.read(navigationProvider).selectFolder(folderIds.first());
        SidebarWidget sidebar(scope, services.preferences());
        sidebar.resize(280, 800);
        (void)sidebar.grab();
    });

    ProviderScope scope;
    scope.read(navigationProvider).selectFolder(folderIds.first());
    SidebarWidget sidebar(scope, services.preferences());
    sidebar.resize(280, 800);
    (void)sidebar.grab();
    const double countsOnly = benchMedianMs("  the grouped count query alone", 11, [&] {
        (void)contactDao.getContactsCountByFolder();
    });

    const QList<qint64> moved = contactIds.mid(0, 10000);
    std::vector<double> refreshes;
    for (int round = 0; round < 9; ++round) {
        contactDao.moveContactsToFolderByIds(moved, folderIds.at((round * 37) % folderIds.size()));
        refreshes.push_back(benchMedianMs("refresh after moving 10,000 contacts", 1, [&] {
            // The contact list reloads (the selected folder) and the counts follow it.
            scope.read(contactsProvider).refreshContacts();
            (void)sidebar.grab();
        }));
    }
    std::sort(refreshes.begin(), refreshes.end());
    const double refresh = refreshes[refreshes.size() / 2];
    std::printf("\nbuild %.2f ms (limit 50: %.0f%% of it), refresh %.2f ms median (limit 50: %.0f%%), "
                "grouped count query %.2f ms\n",
                build, build / 50 * 100, refresh, refresh / 50 * 100, countsOnly);
    return 0;
}
