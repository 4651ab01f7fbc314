// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/notifier.h"
#include "core/state/provider_scope.h"

#include <QList>

class PreferencesService;

// The folder ids whose sub-folders the sidebar hides, in the order they were collapsed. Kept
// in the user setting collapsed_folder_ids as a compact JSON array.
class CollapsedFoldersNotifier : public StateNotifier<QList<qint64>>
{
    Q_OBJECT
public:
    explicit CollapsedFoldersNotifier(PreferencesService &preferences);

    bool isCollapsed(qint64 folderId) const { return state().contains(folderId); }
    // Collapses an expanded folder, expands a collapsed one, and stores the set.
    void toggle(qint64 folderId);

private:
    void loadState();
    void persist();

    PreferencesService &m_preferences;
};

extern const Provider<CollapsedFoldersNotifier> collapsedFoldersProvider;
