// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/navigation_notifier.h"

// Publishes the shown screen and folder as one state. With folder 7 selected, going to campaigns
// drops it, and returning to contacts shows none.
const Provider<NavigationNotifier> navigationProvider("navigationProvider", [](ProviderScope &) {
    return std::make_unique<NavigationNotifier>();
});

void NavigationNotifier::selectFolder(std::optional<qint64> folderId)
{
    setState({AppView::contacts, folderId});
}

void NavigationNotifier::navigateTo(AppView view)
{
    setState({view, view == AppView::contacts ? state().selectedFolderId : std::nullopt});
}
