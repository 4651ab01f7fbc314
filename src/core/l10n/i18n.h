// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/l10n/app_languages.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class PreferencesService;

// Named placeholder values, filled in the order given: {"name", "value"}.
using TrArgs = QList<QPair<QString, QString>>;

// The translation tables. The Italian source text is the key: a lookup tries the current
// language's table, then English, and otherwise keeps the Italian text.
class I18n
{
public:
    using Table = QHash<QString, QString>;

    // The process's tables (AppServices).
    static I18n &instance();
    // Italian, without tables; the preferences are where the user's language choice is read.
    explicit I18n(const PreferencesService &preferences);
    I18n(const I18n &) = delete;
    I18n &operator=(const I18n &) = delete;

    // Shorthand for instance().translate(text, args). Every text a user sees goes through it.
    static QString tr(const QString &text, const TrArgs &args = {});

    QString translate(const QString &text, const TrArgs &args = {}) const;

    // Makes `language` current with its table and, except for Italian and English, the
    // English fallback. A missing or malformed translation file counts as an empty table.
    void load(const AppLanguage &language);
    const AppLanguage &currentLanguage() const { return m_language; }

    // The user's app_language, else the global one, else the system locale's language.
    AppLanguage resolvePreferredLanguage() const;

    // Replaces both tables at once (the current language and the English fallback).
    void setTables(Table current, Table fallback);

private:
    // The table of assets/l10n/<code>.json, read once and then kept (keyed by file path).
    Table asset(const QString &code);

    const PreferencesService &m_preferences;
    AppLanguage m_language;
    Table m_current;
    Table m_fallback;
    QHash<QString, Table> m_assetCache;
};
