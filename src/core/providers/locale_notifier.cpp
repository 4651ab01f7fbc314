// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/providers/locale_notifier.h"

#include "core/l10n/i18n.h"
#include "core/foundation/preferences_service.h"

namespace {

const QString appLanguageKey = QStringLiteral("app_language");

}

const Provider<LocaleNotifier> localeProvider("localeProvider", [](ProviderScope &) {
    return std::make_unique<LocaleNotifier>();
});

LocaleNotifier::LocaleNotifier()
    : StateNotifier(I18n::instance().currentLanguage())
{
}

void LocaleNotifier::apply(const AppLanguage &language)
{
    // The texts are loaded before the state is set, so code reacting to the new state already
    // finds them in that language.
    I18n::instance().load(language);
    setState(language);
}

void LocaleNotifier::setLanguage(const AppLanguage &language)
{
    apply(language);
    PreferencesService &prefs = PreferencesService::instance();
    // Without a user settings file the choice is also held in m_pending, for reloadFromPreferences
    // to store once the file exists; with one, an older held choice is dropped so it cannot
    // override this one later.
    if (prefs.hasUserSettingsFile())
        m_pending.reset();
    else
        m_pending = language;
    prefs.setString(appLanguageKey, language.code);
    prefs.setGlobalString(language.code);
}

void LocaleNotifier::reloadFromPreferences()
{
    PreferencesService &prefs = PreferencesService::instance();
    AppLanguage language;
    if (!m_pending || !prefs.hasUserSettingsFile()) {
        language = I18n::instance().resolvePreferredLanguage();
    } else {
        // Taking the held choice empties m_pending, so it outranks the resolved language only
        // once.
        language = *std::exchange(m_pending, std::nullopt);
        prefs.setString(appLanguageKey, language.code);
    }
    // An unchanged code skips both the load and the state change.
    if (language.code != state().code)
        apply(language);
}
