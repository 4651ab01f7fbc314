// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

// One interface language. `code` names it in the settings and names its translation file.
struct AppLanguage
{
    QString code;
    QString languageCode;
    std::optional<QString> countryCode; // only the Flemish entry has one
    QString flagCountryCode;            // ISO 3166 two-letter code of the flag shown for it
    QString nativeName;
    QString shortLabel;

    // languageCode with countryCode, e.g. nl_BE.
    QLocale locale() const;
    bool operator==(const AppLanguage &other) const { return code == other.code; }
};

// The 31 interface languages, in menu order.
namespace AppLanguages {

const QList<AppLanguage> &all();
// The first entry whose code equals `code` exactly (case matters).
std::optional<AppLanguage> byCode(const std::optional<QString> &code);
// Never fails: nb/nn give Norsk, fil gives Filipino, nl-BE gives Flemish, an unknown
// language gives English. The country is otherwise ignored (pt-BR gives Português).
AppLanguage fromSystemLocale(const QLocale &locale);
QList<QLocale> supportedLocales();

}
