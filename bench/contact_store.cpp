// SPDX-License-Identifier: GPL-3.0-or-later
// The contact store on a large list: 100,000 contacts in 20 folders.
#include "bench_util.h"
#include "core/database/daos/contact_dao.h"
#include "core/services/app_services.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>

// Fills a temporary database once, then times the contact store's reads, selection updates, trash
// round trips and folder split on that same data. The steps share one table and run in order: each
// trash step is undone by a restore, so the next one finds every contact in place. Several steps
// check the returned count and abort on a mismatch, so a wrong result can't pass as a timing.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AppServices services;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvane.db"));
    // Locals are destroyed in reverse order, so the helper goes before dir removes the folder
    // holding its database.
    DbHelper helper([path] { return std::optional<QString>(path); });
    ContactDao dao(helper);

    constexpr int contacts = 100000;
    constexpr int folders = 20;
    QList<qint64> folderIds;
    QList<qint64> ids;
    // One run only: a second would add 100,000 more contacts to the first 20 folders, and the
    // 5,000 check below would abort.
    benchMedianMs("fill: 100,000 contacts in 20 folders", 1, [&] {
        DbConnection &db = helper.database();
        db.transaction([&](DbConnection &conn) {
            for (int f = 0; f < folders; ++f)
                folderIds << conn.insert(QStringLiteral("CA01_CARTELLE"), {{QStringLiteral("CA01_NOME"), QStringLiteral("Cartella %1").arg(f)}});
            for (int i = 0; i < contacts; ++i) {
                // Contact i goes to folder i % 20, giving 5,000 in each. The name pair repeats
                // only after 997 * 1009 = 1,005,973 contacts, so no full name or address occurs
                // twice.
                ids << conn.rawInsert(QStringLiteral("INSERT INTO CO01_CONTATTI (CO01_ID_CARTELLA_CA01, CO01_NOME, CO01_COGNOME, CO01_EMAIL, "
                                                     "CO01_LOCALITA) VALUES (?, ?, ?, ?, ?)"),
                                      {qlonglong(folderIds.at(i % folders)), QStringLiteral("Nome%1").arg(i % 997),
                                       QStringLiteral("Cognome%1").arg(i % 1009), QStringLiteral("user%1@example.org").arg(i),
                                       QStringLiteral("Città")});
            }
        });
    });
    const qint64 folder = folderIds.at(7);

    const double raw = benchMedianMs("baseline: rawQuery of one folder (5,000 rows)", 11, [&] {
        (void)helper.database().rawQuery(QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ?"),
                                         {qlonglong(folder)});
    });
    const double byFolder = benchMedianMs("getContactsByFolder (5,000 contacts)", 11, [&] {
        if (dao.getContactsByFolder(folder).size() != contacts / folders)
            std::abort();
    });
    std::printf("  ratio to the baseline (cpu): %.2f\n", byFolder / raw);
    benchMedianMs("getAllContacts (100,000 contacts)", 3, [&] { (void)dao.getAllContacts(); });
    benchMemory("getAllContacts memory (100,000 contacts)", [&] { return dao.getAllContacts(); });
    benchMedianMs("getContactsCountByFolder", 11, [&] { (void)dao.getContactsCountByFolder(); });
    bool on = true;
    // The flag flips after each run, so no run asks for the state the previous one set.
    benchMedianMs("select all visible (100,000 rows)", 11, [&] {
        dao.updateSelectionAllVisibleContacts(on);
        on = !on;
    });
    // Ids are in insertion order, so this half takes 2,500 contacts from each of the 20 folders.
    const QList<qint64> half = ids.mid(0, contacts / 2);
    benchMedianMs("updateSelectionForContacts (50,000 ids)", 5, [&] { dao.updateSelectionForContacts(half, true); });
    double trashMs = 0;
    double restoreMs = 0;
    constexpr int rounds = 5;
    for (int i = 0; i < rounds; ++i) {
        // Timed by hand because the two calls alternate, yet each needs its own figure.
        QElapsedTimer timer;
        timer.start();
        dao.trashContactsByIds(half);
        trashMs += timer.nsecsElapsed() / 1e6;
        timer.restart();
        if (dao.restoreContactsByIds(half) != contacts / 2)
            std::abort();
        restoreMs += timer.nsecsElapsed() / 1e6;
    }
    std::printf("%-48s mean %9.3f ms\n", "trashContactsByIds (50,000 ids)", trashMs / rounds);
    std::printf("%-48s mean %9.3f ms\n", "restoreContactsByIds (50,000 ids)", restoreMs / rounds);
    benchMedianMs("trash + restore (50,000 ids)", 5, [&] {
        dao.trashContactsByIds(half);
        if (dao.restoreContactsByIds(half) != contacts / 2)
            std::abort();
    });
    benchMedianMs("trash 50,000 by ids + restoreAllTrash", 5, [&] {
        dao.trashContactsByIds(half);
        // The count covers the whole trash, so it matches 50,000 only if the earlier restores left
        // nothing there.
        if (dao.restoreAllTrash() != contacts / 2)
            std::abort();
    });
    benchMedianMs("getDuplicatesInFolder (all, 100,000)", 5, [&] { (void)dao.getDuplicatesInFolder(std::nullopt); });
    benchMedianMs("getContactsStartingWith20Letter (all)", 5, [&] { (void)dao.getContactsStartingWith20Letter(std::nullopt); });
    // Runs last and once, since it changes the folder: 5,000 contacts / 100 = 50 subfolders.
    benchMedianMs("split one folder of 5,000 by 100", 1, [&] {
        if (dao.splitFolderIntoSubfolders(100, std::nullopt, std::nullopt, folder, QStringLiteral("F")).folderCount != 50)
            std::abort();
    });
    return 0;
}
