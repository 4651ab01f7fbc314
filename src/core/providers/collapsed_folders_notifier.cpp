// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/providers/collapsed_folders_notifier.h"

#include "core/foundation/preferences_service.h"
#include "core/foundation/json.h"

#include <cmath>

// Keeps the ids of the collapsed folders as state and mirrors them as a JSON array in the
// preferences. The constructor loads the stored list, and toggle() changes the state first and
// then writes it out.
const Provider<CollapsedFoldersNotifier> collapsedFoldersProvider("collapsedFoldersProvider", [](ProviderScope &) {
    return std::make_unique<CollapsedFoldersNotifier>();
});

namespace {
const QString kKey = QStringLiteral("collapsed_folder_ids");
}

CollapsedFoldersNotifier::CollapsedFoldersNotifier()
{
    loadState();
}

void CollapsedFoldersNotifier::loadState()
{
    try {
        const std::optional<QString> stored = PreferencesService::instance().getString(kKey);
        if (!stored || stored->isEmpty())
            return;
        const OrderedJson list = Json::parse(stored->toUtf8());
        if (!list.is_array())
            return;
        QList<qint64> ids;
        for (const OrderedJson &element : list) {
            // One element that is not a number discards the whole stored list, because the state
            // is set only after the loop.
            if (!element.is_number())
                return;
            // A fraction is cut towards zero, so 3.7 becomes 3.
            const qint64 id = element.is_number_float() ? qint64(std::trunc(element.get<double>()))
                                                        : element.get<qint64>();
            // Ids must stay unique: toggle() removes one copy, and a second would leave the folder
            // collapsed.
            if (!ids.contains(id))
                ids.append(id);
        }
        setState(std::move(ids));
    } catch (...) {
        // An unreadable value means nothing is collapsed.
    }
}

void CollapsedFoldersNotifier::toggle(qint64 folderId)
{
    QList<qint64> next = state();
    if (!next.removeOne(folderId))
        next.append(folderId);
    // persist() reads state(), so the new list has to be set before it runs.
    setState(std::move(next));
    persist();
}

void CollapsedFoldersNotifier::persist()
{
    attempt("collapsedFolders.persist", [this] {
        OrderedJson list = OrderedJson::array();
        for (qint64 id : state())
            list.push_back(id);
        PreferencesService::instance().setString(kKey, QString::fromUtf8(Json::dump(list)));
    });
}
