// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/l10n/app_languages.h"

namespace {

// Keeps the fixed table of interface languages and answers lookups over it. The table is built
// once from rows of literals, and the code lookup, the system-locale mapping and the locale list
// all walk that one list, so a row added there reaches each of them. Lookups hand out copies,
// while all() hands out a reference to the shared list. The system-locale mapping dereferences its
// lookups of "nl_BE" and "en" without a check, so those two rows must stay in the table.
AppLanguage row(const char *code, const char *language, const char *flag, const QString &nativeName,
                const char *shortLabel, const char *country = nullptr)
{
    AppLanguage entry;
    entry.code = QString::fromLatin1(code);
    entry.languageCode = QString::fromLatin1(language);
    // Stays unset for a plain language, which is how locale() and the system-locale match tell it
    // from a regional entry.
    if (country)
        entry.countryCode = QString::fromLatin1(country);
    entry.flagCountryCode = QString::fromLatin1(flag);
    entry.nativeName = nativeName;
    entry.shortLabel = QString::fromLatin1(shortLabel);
    return entry;
}

}

QLocale AppLanguage::locale() const
{
    // With a country the name is joined, "nl" + "_" + "BE"; without one QLocale chooses its
    // default territory for the language.
    return QLocale(countryCode ? languageCode + QLatin1Char('_') + *countryCode : languageCode);
}

namespace AppLanguages {

const QList<AppLanguage> &all()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const QList<AppLanguage> languages = {
        row("it", "it", "IT", QStringLiteral("Italiano"), "IT"),
        row("en", "en", "GB", QStringLiteral("English"), "EN"),
        row("es", "es", "ES", QStringLiteral("Español"), "ES"),
        row("fr", "fr", "FR", QStringLiteral("Français"), "FR"),
        row("de", "de", "DE", QStringLiteral("Deutsch"), "DE"),
        row("zh", "zh", "CN", QStringLiteral("中文"), "ZH"),
        row("ja", "ja", "JP", QStringLiteral("日本語"), "JA"),
        row("ru", "ru", "RU", QStringLiteral("Русский"), "RU"),
        row("pt", "pt", "PT", QStringLiteral("Português"), "PT"),
        row("ar", "ar", "SA", QStringLiteral("العربية"), "AR"),
        row("hi", "hi", "IN", QStringLiteral("हिन्दी"), "HI"),
        row("bn", "bn", "BD", QStringLiteral("বাংলা"), "BN"),
        row("id", "id", "ID", QStringLiteral("Bahasa Indonesia"), "ID"),
        row("ko", "ko", "KR", QStringLiteral("한국어"), "KO"),
        row("th", "th", "TH", QStringLiteral("ไทย"), "TH"),
        row("tr", "tr", "TR", QStringLiteral("Türkçe"), "TR"),
        row("vi", "vi", "VN", QStringLiteral("Tiếng Việt"), "VI"),
        row("tl", "tl", "PH", QStringLiteral("Filipino"), "TL"),
        row("am", "am", "ET", QStringLiteral("አማርኛ"), "AM"),
        row("fa", "fa", "IR", QStringLiteral("فارسی"), "FA"),
        row("sw", "sw", "KE", QStringLiteral("Kiswahili"), "SW"),
        row("pl", "pl", "PL", QStringLiteral("Polski"), "PL"),
        row("ms", "ms", "MY", QStringLiteral("Bahasa Melayu"), "MS"),
        row("nl", "nl", "NL", QStringLiteral("Nederlands"), "NL"),
        row("nl_BE", "nl", "BE", QStringLiteral("Vlaams (België)"), "NL-BE", "BE"),
        row("sv", "sv", "SE", QStringLiteral("Svenska"), "SV"),
        row("cs", "cs", "CZ", QStringLiteral("Čeština"), "CS"),
        row("el", "el", "GR", QStringLiteral("Ελληνικά"), "EL"),
        row("hu", "hu", "HU", QStringLiteral("Magyar"), "HU"),
        row("no", "no", "NO", QStringLiteral("Norsk"), "NO"),
        row("fi", "fi", "FI", QStringLiteral("Suomi"), "FI"),
    };
    return languages;
}

std::optional<AppLanguage> byCode(const std::optional<QString> &code)
{
    // An absent code is simply no match, so a stored value can be passed in without testing it
    // first.
    if (!code)
        return std::nullopt;
    for (const AppLanguage &language : all()) {
        if (language.code == *code)
            return language;
    }
    return std::nullopt;
}

AppLanguage fromSystemLocale(const QLocale &locale)
{
    QString language = QLocale::languageToCode(locale.language()).toLower();
    const QString country = QLocale::territoryToCode(locale.territory()).toUpper();
    // Both written forms of Norwegian share the "no" row, and "fil" is listed as "tl"; without
    // this step they would match no row and end up as English.
    if (language == QLatin1String("nb") || language == QLatin1String("nn"))
        language = QStringLiteral("no");
    else if (language == QLatin1String("fil"))
        language = QStringLiteral("tl");
    // Tested before the general lookup, which would find the plain "nl" row and lose the region.
    if (language == QLatin1String("nl") && country == QLatin1String("BE"))
        return *byCode(QStringLiteral("nl_BE"));
    // nl_BE is not a language code, so a bare language never reaches it here.
    if (auto match = byCode(language); match && !match->countryCode)
        return *match;
    return *byCode(QStringLiteral("en"));
}

QList<QLocale> supportedLocales()
{
    QList<QLocale> locales;
    for (const AppLanguage &language : all())
        locales.append(language.locale());
    return locales;
}

}
