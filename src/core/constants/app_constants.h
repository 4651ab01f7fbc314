// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The product's name, version and release date, and the web pages the interface links to.
// The pages follow the current interface language.
class AppConstants
{
public:
    static const QString appName;        // "Corvane"
    static const QString appVersion;     // "5.1.0"
    static const QString releaseDate;    // "2026-11-26"

    static const QString productSiteItalian;
    static const QString productSiteInternational;
    static const QString producerSiteItalian;
    static const QString producerSiteInternational;

    // The first two dot-separated parts of `version` before any "+": 5.1.0+12 gives 5.1.
    // Fewer than two parts give the input unchanged.
    static QString shortVersion(const QString &version);
    static QString appVersionShort();
    // 26/11/2026; the raw release date when it cannot be read.
    static QString releaseDateFormatted();
    static QString copyrightText();

    static QString softwareUrl();
    static QString producerUrl();
    static QString termsUrl();
    static QString privacyUrl();
    static QString videoGuidesUrl();
};
