// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/locale_notifier.h"

#include "core/foundation/setting_keys.h"
#include "core/l10n/i18n.h"
#include "core/foundation/preferences_service.h"

// Switches the interface language and keeps the stored choice in step with it. The texts are
// loaded before the new state is published, so listeners of changed() can already read them in the
// new language. A choice made without a user settings file waits in m_pending until a reload finds
// that file.
const Provider<LocaleNotifier> localeProvider("localeProvider", [](ProviderScope &scope) {
    return std::make_unique<LocaleNotifier>(scope.services().i18n(), scope.services().preferences());
});

LocaleNotifier::LocaleNotifier(I18n &i18n, PreferencesService &preferences)
    : StateNotifier(i18n.currentLanguage())
    , m_i18n(i18n)
    , m_preferences(preferences)
{
}

void LocaleNotifier::apply(const AppLanguage &language)
{
    m_i18n.load(language);
    setState(language);
}

void LocaleNotifier::setLanguage(const AppLanguage &language)
{
    apply(language);
    PreferencesService &prefs = m_preferences;
    // With the file present this choice supersedes an older pending one, which a later reload
    // would otherwise write over it.
    if (prefs.hasUserSettingsFile())
        m_pending.reset();
    else
        m_pending = language;
    prefs.setString(SettingKeys::appLanguage, language.code);
    prefs.setGlobalString(language.code);
}

void LocaleNotifier::reloadFromPreferences()
{
    PreferencesService &prefs = m_preferences;
    AppLanguage language;
    if (!m_pending || !prefs.hasUserSettingsFile()) {
        language = m_i18n.resolvePreferredLanguage();
    } else {
        // The exchange empties m_pending, so the choice is stored once and later reloads follow
        // the settings again.
        language = *std::exchange(m_pending, std::nullopt);
        prefs.setString(SettingKeys::appLanguage, language.code);
    }
    if (language.code != state().code)
        apply(language);
}
