// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/l10n/app_languages.h"
#include "core/state/notifier.h"
#include "core/state/provider_scope.h"

#include <optional>

class I18n;
class PreferencesService;

// The current interface language. Its first state is the language that start-up already
// loaded. A choice made before the settings file is known stays pending in memory until
// reloadFromPreferences can store it.
class LocaleNotifier : public StateNotifier<AppLanguage>
{
    Q_OBJECT
public:
    LocaleNotifier(I18n &i18n, PreferencesService &preferences);

    // The user's choice: loads its tables, publishes it and stores it in both settings files.
    void setLanguage(const AppLanguage &language);
    // After the settings were (re)loaded: stores a pending choice, or applies the language the
    // settings now resolve to when it differs from the current one.
    void reloadFromPreferences();

    const std::optional<AppLanguage> &pendingLanguage() const { return m_pending; }

private:
    void apply(const AppLanguage &language);

    I18n &m_i18n;
    PreferencesService &m_preferences;
    std::optional<AppLanguage> m_pending;
};

extern const Provider<LocaleNotifier> localeProvider;
