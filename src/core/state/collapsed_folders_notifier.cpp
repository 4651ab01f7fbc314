// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/collapsed_folders_notifier.h"

#include "core/foundation/setting_keys.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/json.h"


// Reads the collapsed folder ids from the preferences once, at construction, and from then on
// works from the list in memory. A toggle changes that list, publishes it and then writes it back
// whole. Unreadable stored text is ignored, while writing goes through attempt.
const Provider<CollapsedFoldersNotifier> collapsedFoldersProvider("collapsedFoldersProvider", [](ProviderScope &scope) {
    return std::make_unique<CollapsedFoldersNotifier>(scope.services().preferences());
});

CollapsedFoldersNotifier::CollapsedFoldersNotifier(PreferencesService &preferences)
    : m_preferences(preferences)
{
    loadState();
}

void CollapsedFoldersNotifier::loadState()
{
    try {
        const std::optional<QString> stored = m_preferences.getString(SettingKeys::collapsedFolderIds);
        if (!stored || stored->isEmpty())
            return;
        const OrderedJson list = Json::parse(stored->toUtf8());
        if (!list.is_array())
            return;
        // The ids are collected aside and published only when the whole array is valid: [3, 5, 3]
        // gives 3 and 5, but [3, "x"] leaves the state empty.
        QList<qint64> ids;
        for (const OrderedJson &element : list) {
            // Anything but a number that is a folder id spoils the whole value.
            const std::optional<qint64> id = Json::wholeNumber(element);
            if (!id)
                return;
            if (!ids.contains(*id))
                ids.append(*id);
        }
        setState(std::move(ids));
    } catch (...) {
        // An unreadable value means nothing is collapsed.
    }
}

void CollapsedFoldersNotifier::toggle(qint64 folderId)
{
    QList<qint64> next = state();
    // removeOne tells whether the id was there, so one call both tests and expands; a newly
    // collapsed folder goes to the end.
    if (!next.removeOne(folderId))
        next.append(folderId);
    setState(std::move(next));
    persist();
}

void CollapsedFoldersNotifier::persist()
{
    attempt("collapsedFolders.persist", [this] {
        // Starting from an explicit array stores an empty set as [] rather than null.
        OrderedJson list = OrderedJson::array();
        for (qint64 id : state())
            list.push_back(id);
        m_preferences.setString(SettingKeys::collapsedFolderIds, QString::fromUtf8(Json::dump(list)));
    });
}
