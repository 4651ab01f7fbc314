// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/notifier.h"
#include "core/state/provider_scope.h"

#include <optional>

// The screens of the main shell.
enum class AppView { contacts, messageBuilder, campaigns };

struct NavigationState
{
    AppView currentView = AppView::contacts;
    std::optional<qint64> selectedFolderId;

    bool operator==(const NavigationState &) const = default;
};

// Which screen the main shell shows and which folder the sidebar has selected.
class NavigationNotifier : public StateNotifier<NavigationState>
{
    Q_OBJECT
public:
    using StateNotifier::StateNotifier;

    // Shows the contacts of `folderId`; none clears the selection.
    void selectFolder(std::optional<qint64> folderId);
    // The folder stays selected only on the contacts screen.
    void navigateTo(AppView view);
};

extern const Provider<NavigationNotifier> navigationProvider;
