// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/l10n/i18n.h"

#include "core/foundation/setting_keys.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/assets.h"
#include "core/foundation/json.h"
#include "core/services/app_services.h"


// Finds interface texts by their Italian source in two tables, and works out which language the
// user wants. load() fetches the tables through asset(), which keeps each parsed file, and hands
// them to setTables(); translate() then only reads them. resolvePreferredLanguage() changes
// nothing by itself: its answer has to be passed to load() to take effect.
I18n::I18n(const PreferencesService &preferences)
    : m_preferences(preferences)
    , m_language(*AppLanguages::byCode(QStringLiteral("it")))
{
}

I18n &I18n::instance()
{
    return AppServices::current().i18n();
}

QString I18n::tr(const QString &text, const TrArgs &args)
{
    return instance().translate(text, args);
}

QString I18n::translate(const QString &text, const TrArgs &args) const
{
    // A key that is not in the hash gives a null string, which is what sends the lookup on to the
    // fallback table and then to the text itself.
    QString result = m_current.value(text);
    if (result.isNull())
        result = m_fallback.value(text, text);
    for (const auto &[name, value] : args)
        result.replace(QLatin1Char('{') + name + QLatin1Char('}'), value.isNull() ? QString() : value);
    return result;
}

void I18n::load(const AppLanguage &language)
{
    const QString code = language.code;
    const bool italian = code == QLatin1String("it");
    // Italian needs no table because the key is already the text, and for English a fallback would
    // only repeat the current table.
    Table current = italian ? Table() : asset(code);
    Table fallback = italian || code == QLatin1String("en") ? Table() : asset(QStringLiteral("en"));
    m_language = language;
    setTables(std::move(current), std::move(fallback));
}

AppLanguage I18n::resolvePreferredLanguage() const
{
    const PreferencesService &prefs = m_preferences;
    // A hand-edited value of the wrong type counts as no choice, like an unknown code.
    const auto stored = [](auto read) -> std::optional<QString> {
        try {
            return read();
        } catch (const std::exception &) {
            return std::nullopt;
        }
    };
    if (auto user = AppLanguages::byCode(stored([&] { return prefs.getString(SettingKeys::appLanguage); })))
        return *user;
    if (auto global = AppLanguages::byCode(stored([&] { return prefs.getGlobalString(); })))
        return *global;
    return AppLanguages::fromSystemLocale(QLocale::system());
}

void I18n::setTables(Table current, Table fallback)
{
    m_current = std::move(current);
    m_fallback = std::move(fallback);
}

I18n::Table I18n::asset(const QString &code)
{
    const QString path = Assets::path(QStringLiteral("l10n/%1.json").arg(code));
    if (const auto cached = m_assetCache.constFind(path); cached != m_assetCache.constEnd())
        return *cached;
    Table table;
    if (const auto json = Json::readFile(path); json && json->is_object()) {
        for (const auto &[key, value] : json->items()) {
            // An empty or non-text translation is left out, so the lookup falls through instead of
            // showing a blank.
            if (value.is_string() && !value.get<std::string>().empty())
                table.insert(Json::qstr(key), Json::qstr(value.get<std::string>()));
        }
    }
    // An empty table from a failed read is kept as well, so that file is not tried again.
    m_assetCache.insert(path, table);
    return table;
}
