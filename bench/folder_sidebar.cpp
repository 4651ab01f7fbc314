// SPDX-License-Identifier: GPL-3.0-or-later
// The folder sidebar's tree on a large file: 200 folders over three levels and 100,000
// contacts. Times the folder list, the counts (one grouped query) and the tree model with a
// tree view laid out and painted, at start and after 10,000 contacts changed folder.
#include "bench_util.h"
#include "core/database/daos/contact_dao.h"
#include "core/database/daos/folder_dao.h"
#include "ui/models/folder_tree_model.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeView>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvane.db"));
    DbHelper helper([path] { return std::optional<QString>(path); });
    FolderDao folderDao(helper);
    ContactDao contactDao(helper);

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

    FolderTreeModel model(FolderTreeModel::Section::userFolders);
    QTreeView view;
    view.setHeaderHidden(true);
    view.setModel(&model);
    view.resize(280, 700);
    view.show();

    const auto paint = [&] { (void)view.grab(); };
    const double build = benchMedianMs("build: folders + counts + model + paint", 11, [&] {
        model.setFolders(folderDao.getAllFolders());
        model.setCounts(contactDao.getContactsCountByFolder());
        view.expandAll();
        paint();
    });
    const double countsOnly = benchMedianMs("  of which the grouped count query", 11, [&] {
        (void)contactDao.getContactsCountByFolder();
    });

    const QList<qint64> moved = contactIds.mid(0, 10000);
    int round = 0;
    double refreshTotal = 0;
    constexpr int rounds = 9;
    for (; round < rounds; ++round) {
        contactDao.moveContactsToFolderByIds(moved, folderIds.at(round % folderIds.size()));
        refreshTotal += benchMedianMs("refresh after moving 10,000 contacts", 1, [&] {
            model.setCounts(contactDao.getContactsCountByFolder());
            paint();
        });
    }
    const double refresh = refreshTotal / rounds;
    std::printf("\nbuild %.2f ms (limit 50, %.0f%% of it), refresh %.2f ms mean (limit 50, %.0f%%), "
                "count query %.2f ms\n",
                build, build / 50 * 100, refresh, refresh / 50 * 100, countsOnly);
    return 0;
}
