// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// The pictures of the import sources; the interface draws each with a glyph of its own set.
enum class IntegrationIcon {
    filePresent,
    shoppingCart,
    storefront,
    shoppingBag,
    apartment,
    shoppingBasket,
    language,
    hub,
    trendingUp,
    cloud,
    business,
    markEmailUnread,
    receiptLong,
    accountBalanceWallet,
    settingsApplications,
};

// An extra field of a connection form, stored under `key` in the connection's extra
// configuration (a JSON object).
struct IntegrationCustomField
{
    QString key;
    QString label; // Italian source text
    QString hint;  // Italian source text
};

// One import source: the local file or an outside service. Texts are Italian source texts,
// shown through I18n::tr.
struct IntegrationDefinition
{
    QString key; // also the saved connection's type
    QString name;
    QString category;
    IntegrationIcon icon;
    QRgb brandColor;
    QString description;
    QString urlLabel = QStringLiteral("URL del Negozio / Endpoint");
    QString urlHint = QStringLiteral("https://www.tuonegozio.it");
    QString apiKeyLabel = QStringLiteral("API Key / Access Token");
    std::optional<QString> apiSecretLabel = std::nullopt;
    bool hasUrl = true;
    bool hasSecret = false;
    QList<IntegrationCustomField> customFields = {};

    // The form shows the secret field only with a label for it.
    bool showsSecret() const { return hasSecret && apiSecretLabel.has_value(); }
    // The colour to draw the entry with: some brand colours are too dark on a dark theme.
    QColor brandColorFor(bool darkTheme) const;
};

namespace IntegrationCatalog {

inline const QString fileKey = QStringLiteral("file");

// The fifteen sources in the order the selector lists them, the local file first.
const QList<IntegrationDefinition> &all();
// Exact match, case included; null when no entry has the key.
const IntegrationDefinition *getByKey(const QString &key);

}
