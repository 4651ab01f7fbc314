// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/integrations/integration_catalog.h"

#include <gtest/gtest.h>

// Checks the fixed table of integrations: the order and lookup of its keys, the brand colour for
// light and dark themes, and which form fields an entry shows. The tests walk all() and compare
// ordered lists, so a new, moved or renamed entry has to be entered here too.
TEST(IntegrationCatalog, keysAreFoundExactlyAndInTheirOrder)
{
    const QStringList expected{"file", "woocommerce", "shopify", "prestashop", "magento", "opencart", "bigcommerce", "hubspot",
                               "pipedrive", "salesforce", "zohocrm", "activecampaign", "fattureincloud", "danea", "odoo"};
    QStringList keys;
    for (const IntegrationDefinition &entry : IntegrationCatalog::all()) {
        keys << entry.key;
        // Compares addresses: the lookup must return the entry inside the table, not a copy.
        EXPECT_EQ(IntegrationCatalog::getByKey(entry.key), &entry);
    }
    EXPECT_EQ(keys, expected);
    // The lookup respects case, so "Shopify" does not find "shopify", and an empty key finds
    // nothing.
    for (const QString &missing : {QStringLiteral("Shopify"), QString(), QStringLiteral("mailchimp")})
        EXPECT_EQ(IntegrationCatalog::getByKey(missing), nullptr) << missing.toStdString();
}

TEST(IntegrationCatalog, darkThemesLightenOnlyTheDarkBrandColours)
{
    for (const IntegrationDefinition &entry : IntegrationCatalog::all()) {
        SCOPED_TRACE(entry.key.toStdString());
        EXPECT_EQ(entry.brandColorFor(false).rgba(), entry.brandColor);
        const QRgb dark = entry.brandColorFor(true).rgba();
        if (entry.key == QLatin1String("bigcommerce"))
            EXPECT_EQ(dark, 0xFF38BDF8u);
        else if (entry.key == QLatin1String("odoo"))
            EXPECT_EQ(dark, 0xFFA27B9Bu);
        else
            EXPECT_EQ(dark, entry.brandColor); // WooCommerce's purple sits just above the threshold
    }
    // The luminance rule for a colour the catalogue does not hold yet.
    IntegrationDefinition navy = IntegrationCatalog::all().at(1);
    // navy is a copy, so the catalogue stays as it is. The new key keeps a rule tied to a known
    // key from deciding the colour.
    navy.key = QStringLiteral("navy");
    navy.brandColor = 0xFF1E2A5A;
    EXPECT_EQ(navy.brandColorFor(true).rgba(), 0xFF38BDF8u);
}

TEST(IntegrationCatalog, eachFormShowsItsOwnFields)
{
    QStringList withSecret, withoutAddress, withCustomFields;
    for (const IntegrationDefinition &entry : IntegrationCatalog::all()) {
        if (entry.showsSecret())
            withSecret << entry.key;
        if (!entry.hasUrl)
            withoutAddress << entry.key;
        if (!entry.customFields.isEmpty())
            withCustomFields << entry.key;
    }
    // The names are collected in catalogue order, so the order counts here as well.
    EXPECT_EQ(withSecret, (QStringList{"woocommerce", "opencart", "bigcommerce", "odoo"}));
    EXPECT_EQ(withoutAddress, (QStringList{"file", "hubspot"}));
    EXPECT_EQ(withCustomFields, QStringList{"odoo"});
    // The Odoo connector tests pass the database name under this same key in their extra JSON.
    EXPECT_EQ(IntegrationCatalog::getByKey(QStringLiteral("odoo"))->customFields.first().key, QStringLiteral("database"));
}
