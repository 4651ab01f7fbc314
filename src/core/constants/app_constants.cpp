// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/constants/app_constants.h"

#include "core/l10n/i18n.h"

#include <QDate>

const QString AppConstants::appName = QStringLiteral("Corvane");
// One version for the whole program: the build defines it from the project version.
const QString AppConstants::appVersion = QStringLiteral(CORVANE_VERSION);
const QString AppConstants::releaseDate = QStringLiteral("2026-11-26");

const QString AppConstants::productSiteItalian = QStringLiteral("https://www.corvane.it");
const QString AppConstants::productSiteInternational = QStringLiteral("https://www.corvane.app");
const QString AppConstants::producerSiteItalian = QStringLiteral("https://www.corvanelabs.it");
const QString AppConstants::producerSiteInternational = QStringLiteral("https://www.corvanelabs.com");

namespace {

bool italian()
{
    // Compares the whole code, while the page addresses below are built from the separate
    // languageCode.
    return I18n::instance().currentLanguage().code == QLatin1String("it");
}

// The international product site's page for the current language: /<lang>/<page>/.
QString internationalPage(const char *page)
{
    return AppConstants::productSiteInternational + QLatin1Char('/') + I18n::instance().currentLanguage().languageCode
        + QLatin1Char('/') + QLatin1String(page) + QLatin1Char('/');
}

}

QString AppConstants::shortVersion(const QString &version)
{
    // Cutting at the plus sign first keeps dots after it from counting as version parts: 5+1.2
    // leaves the single part 5, so the whole input is returned.
    const QStringList parts = version.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'));
    if (parts.size() < 2)
        return version;
    return parts[0] + QLatin1Char('.') + parts[1];
}

QString AppConstants::appVersionShort()
{
    return shortVersion(appVersion);
}

QString AppConstants::releaseDateFormatted()
{
    const QDate date = QDate::fromString(releaseDate, Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : releaseDate;
}

QString AppConstants::copyrightText()
{
    const QDate date = QDate::fromString(releaseDate, Qt::ISODate);
    const int year = date.isValid() ? date.year() : QDate::currentDate().year();
    // The names in the list must match the words in braces, also in every translation of this
    // text.
    return I18n::tr(QStringLiteral("© {year} Corvane Labs - {name}. Tutti i diritti riservati."),
                    {{QStringLiteral("year"), QString::number(year)}, {QStringLiteral("name"), appName}});
}

QString AppConstants::softwareUrl()
{
    return italian() ? productSiteItalian : productSiteInternational;
}

QString AppConstants::producerUrl()
{
    return italian() ? producerSiteItalian : producerSiteInternational;
}

QString AppConstants::termsUrl()
{
    // The Italian site has its own file names, mixed case included, so they cannot be derived from
    // the international page names, which sit in a folder per language.
    return italian() ? productSiteItalian + QStringLiteral("/Contratto.php") : internationalPage("terms-and-conditions");
}

QString AppConstants::privacyUrl()
{
    return italian() ? productSiteItalian + QStringLiteral("/privacy.php") : internationalPage("privacy-policy");
}

QString AppConstants::videoGuidesUrl()
{
    return italian() ? productSiteItalian + QStringLiteral("/GuideVideo.php") : internationalPage("video-guides");
}
