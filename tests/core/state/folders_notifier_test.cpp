// SPDX-License-Identifier: GPL-3.0-or-later
#include "container_fixture.h"
#include "core/database/daos/folder_dao.h"
#include "core/state/folders_notifier.h"
#include "core/state/integrations_notifier.h"

using FoldersTest = ContainerTest;

TEST_F(FoldersTest, addFolderWithoutIconIsATopLevelFolderWithTheFolderIcon)
{
    auto &folders = scope.read(foldersProvider);
    // Keeps the number and not the pointer, since the state is replaced when the folder is added.
    const int before = int(folders.state().value()->size());
    folders.addFolder(QStringLiteral("Nuova"), QStringLiteral("#112233"));
    // Refers to the list inside the current state, so it has to be read after addFolder() and
    // before any further change.
    const QList<FolderModel> &list = *folders.state().value();
    ASSERT_EQ(list.size(), before + 1);
    const FolderModel &added = list.last();
    EXPECT_EQ(added.nome, QStringLiteral("Nuova"));
    EXPECT_EQ(added.icona, QStringLiteral("folder"));
    EXPECT_EQ(added.colore, QStringLiteral("#112233"));
    EXPECT_EQ(added.idPadre, std::nullopt);
}

TEST_F(FoldersTest, moveFolderChangesOnlyTheParentAndIgnoresUnknownIds)
{
    auto &folders = scope.read(foldersProvider);
    folders.addFolder(QStringLiteral("Padre"));
    folders.addFolder(QStringLiteral("Figlio"), QStringLiteral("#abcdef"), QStringLiteral("note"), QStringLiteral("star"));
    // New folders are expected at the end of the list, in the order they were added, so the parent
    // is the last but one and the child the last.
    const qint64 parent = *folders.state().value()->at(folders.state().value()->size() - 2).id;
    const qint64 child = *folders.state().value()->last().id;

    folders.moveFolder(child, parent);
    // Reads the row again through a DAO, so the checks cover what was stored. Description and icon
    // were given values other than the defaults, which would expose a move that rewrites the whole
    // row from incomplete data.
    const std::optional<FolderModel> moved = FolderDao().getFolder(child);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->idPadre, parent);
    EXPECT_EQ(moved->descrizione, QStringLiteral("note"));
    EXPECT_EQ(moved->icona, QStringLiteral("star"));

    QSignalSpy changed(&folders, &Notifier::changed);
    // An unknown id is passed over quietly: the list is not published again and the user gets no
    // failure message.
    folders.moveFolder(999999, parent);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(failures.count(), 0);
}

TEST_F(FoldersTest, integrationSaveInsertsOrUpdatesAndThrowsToTheCaller)
{
    auto &integrations = scope.read(integrationsProvider);
    QList<AsyncValue<QList<IntegrationModel>>> states;
    // Copies the state at each signal, because by the end of the save the loading state has
    // already been replaced.
    QObject::connect(&integrations, &Notifier::changed, [&] { states << integrations.state(); });

    IntegrationModel model;
    model.nomeConnessione = QStringLiteral("Negozio");
    model.tipo = QStringLiteral("woocommerce");
    // The model has no id, so it is inserted and the new id is returned. The copy saved further
    // down carries that id, so the same row is updated and the same id comes back.
    const qint64 id = integrations.saveIntegration(model);
    EXPECT_GT(id, 0);
    // Every reload passes through loading.
    EXPECT_EQ(trace(states), QStringLiteral("LD"));

    IntegrationModel saved = integrations.state().value()->first();
    saved.nomeConnessione = QStringLiteral("Negozio 2");
    EXPECT_EQ(integrations.saveIntegration(saved), id);
    EXPECT_EQ(integrations.state().value()->first().nomeConnessione, QStringLiteral("Negozio 2"));

    // A new store means a new container.
    scope.invalidate(integrationDaoProvider);
    EXPECT_TRUE(integrations.isDisposed());

    db().execute(QStringLiteral("ALTER TABLE IT01_INTEGRAZIONI RENAME TO IT01_AWAY"));
    EXPECT_ANY_THROW(scope.read(integrationsProvider).deleteIntegration(id));
    db().execute(QStringLiteral("ALTER TABLE IT01_AWAY RENAME TO IT01_INTEGRAZIONI"));
    // The error was thrown to the caller, so it must not be reported through the scope as well.
    EXPECT_EQ(failures.count(), 0);
}
