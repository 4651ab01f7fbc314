// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/folders_notifier.h"

// Loads the folder list when the container is built and again after each stored write. Writes run
// through attempt, which turns an exception into a reported failure and a false return, so the
// reload is reached only on success. The shown list changes only through that reload, never by
// patching it in place.
const Provider<FoldersNotifier> foldersProvider("foldersProvider", [](ProviderScope &) {
    return std::make_unique<FoldersNotifier>();
});

FoldersNotifier::FoldersNotifier()
{
    refreshFolders();
}

void FoldersNotifier::refreshFolders()
{
    refreshWith([this] { return m_dao.getAllFolders(); });
}

bool FoldersNotifier::addFolder(const QString &name, const std::optional<QString> &colour,
                                const std::optional<QString> &description, const std::optional<QString> &iconKey)
{
    // The id and parent are left at the model's defaults. A missing description is stored as
    // QString(), while a missing colour is passed on as no value.
    FolderModel folder;
    folder.nome = name;
    folder.descrizione = description.value_or(QString());
    folder.colore = colour;
    folder.icona = iconKey.value_or(QStringLiteral("folder"));
    if (!attempt("addFolder", [&] { m_dao.insertFolder(folder); }))
        return false;
    refreshFolders();
    return true;
}

bool FoldersNotifier::updateFolder(const FolderModel &folder)
{
    if (!attempt("updateFolder", [&] { m_dao.updateFolder(folder); }))
        return false;
    refreshFolders();
    return true;
}

bool FoldersNotifier::removeFolder(qint64 folderId)
{
    if (!attempt("removeFolder", [&] { m_dao.deleteFolder(folderId); }))
        return false;
    refreshFolders();
    return true;
}

bool FoldersNotifier::moveFolder(qint64 folderId, std::optional<qint64> parentId)
{
    // Finding no folder is not an exception, so attempt alone would give true for an unknown id.
    // This flag tells that case apart: the early return leaves it false, and there is neither a
    // reload nor a success result.
    bool moved = false;
    const bool ok = attempt("moveFolder", [&] {
        const std::optional<FolderModel> current = m_dao.getFolder(folderId);
        if (!current)
            return;
        FolderModel folder;
        folder.id = current->id;
        folder.nome = current->nome;
        folder.descrizione = current->descrizione;
        folder.icona = current->icona;
        folder.colore = current->colore;
        folder.idPadre = parentId;
        m_dao.updateFolder(folder);
        moved = true;
    });
    if (ok && moved)
        refreshFolders();
    return ok && moved;
}
