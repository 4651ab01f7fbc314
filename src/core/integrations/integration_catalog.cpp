// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/integrations/integration_catalog.h"

#include <cmath>

namespace {

// Holds the built-in table of import sources, answers lookups on it and picks the colour an entry
// is drawn with. The table is built once, on the first call that needs it, and then shared
// read-only, so a lookup hands out a pointer into it and not a copy. On a dark theme an entry's
// colour may be replaced, either by a choice tied to its key or because its computed luminance is
// too low.
double channel(int value)
{
    // Dividing by 255.0 keeps this in floating point; an integer division would give 0 for every
    // value below 255.
    const double c = value / 255.0;
    // Undoes the sRGB gamma curve, which is linear near black. A value of 10 gives 0.0392 and
    // takes the linear branch, 11 gives 0.0431 and takes the power branch.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance as the web accessibility guidelines define it.
double luminance(QRgb rgb)
{
    // The weights add up to 1, so black gives 0 and white gives 1. The alpha byte plays no part.
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

constexpr QRgb darkThemeSky = 0xFF38BDF8;
constexpr QRgb darkThemeMauve = 0xFFA27B9B;

// Designated initialisers must follow the order in which IntegrationDefinition declares its
// fields, and a field left out takes the default from the header. Entries appear to the user in
// the order they are appended, so the sources of one category are kept together. Changing a key
// makes getByKey miss connections saved under the old one.
QList<IntegrationDefinition> makeCatalog()
{
    using S = QString;
    const S shops = QStringLiteral("E-commerce & CMS");
    const S crm = QStringLiteral("CRM & Vendite");
    const S erp = QStringLiteral("ERP & Fatturazione");
    QList<IntegrationDefinition> list;
    // The key must stay equal to IntegrationCatalog::fileKey. A local file has no address, hence
    // hasUrl is false.
    list.append({.key = QStringLiteral("file"), .name = QStringLiteral("Da File (Excel, CSV, Testo)"),
                 .category = QStringLiteral("File Locale"), .icon = IntegrationIcon::filePresent, .brandColor = 0xFF10B981,
                 .description = QStringLiteral("Importa contatti caricando un file locale .xlsx, .xls, .csv o .txt dal tuo computer."),
                 .hasUrl = false});
    // A secret needs both hasSecret and apiSecretLabel, since showsSecret() is false when either
    // is missing. The hint is left out, so the default shop address is shown.
    list.append({.key = QStringLiteral("woocommerce"), .name = QStringLiteral("WooCommerce"), .category = shops,
                 .icon = IntegrationIcon::shoppingCart, .brandColor = 0xFF96588A,
                 .description = QStringLiteral("Importa clienti e ordini dal tuo negozio WordPress WooCommerce via REST API v3."),
                 .urlLabel = QStringLiteral("URL Negozio WordPress/WooCommerce"),
                 .apiKeyLabel = QStringLiteral("Consumer Key (ck_...)"),
                 .apiSecretLabel = QStringLiteral("Consumer Secret (cs_...)"), .hasSecret = true});
    list.append({.key = QStringLiteral("shopify"), .name = QStringLiteral("Shopify"), .category = shops,
                 .icon = IntegrationIcon::storefront, .brandColor = 0xFF95BF47,
                 .description = QStringLiteral("Importa clienti dal tuo negozio Shopify tramite Admin REST API."),
                 .urlLabel = QStringLiteral("Dominio Negozio Shopify (.myshopify.com)"),
                 .urlHint = QStringLiteral("tuonegozio.myshopify.com"),
                 .apiKeyLabel = QStringLiteral("Admin API Access Token (shpat_...)")});
    list.append({.key = QStringLiteral("prestashop"), .name = QStringLiteral("PrestaShop"), .category = shops,
                 .icon = IntegrationIcon::shoppingBag, .brandColor = 0xFFDF0067,
                 .description = QStringLiteral("Connettiti al Webservice REST di PrestaShop per scaricare l'anagrafica clienti."),
                 .urlLabel = QStringLiteral("URL Negozio PrestaShop"),
                 .apiKeyLabel = QStringLiteral("Chiave Webservice (API Key)")});
    list.append({.key = QStringLiteral("magento"), .name = QStringLiteral("Magento 2 / Adobe Commerce"), .category = shops,
                 .icon = IntegrationIcon::apartment, .brandColor = 0xFFEE672F,
                 .description = QStringLiteral("Importa clienti da Magento 2 tramite Token di integrazione REST API."),
                 .urlLabel = QStringLiteral("URL Negozio Magento"),
                 .apiKeyLabel = QStringLiteral("Access Token (Bearer Token)")});
    // The API key field holds a user name here, and the secret field holds the actual key.
    list.append({.key = QStringLiteral("opencart"), .name = QStringLiteral("OpenCart"), .category = shops,
                 .icon = IntegrationIcon::shoppingBasket, .brandColor = 0xFF239FD8,
                 .description = QStringLiteral("Importa clienti tramite le API REST o credenziali utente API di OpenCart."),
                 .urlLabel = QStringLiteral("URL Negozio OpenCart"), .apiKeyLabel = QStringLiteral("API Username"),
                 .apiSecretLabel = QStringLiteral("API Key / Secret"), .hasSecret = true});
    // The URL field is relabelled to take a store hash such as ab12cd34ef, so its content is not
    // an address.
    list.append({.key = QStringLiteral("bigcommerce"), .name = QStringLiteral("BigCommerce"), .category = shops,
                 .icon = IntegrationIcon::language, .brandColor = 0xFF0D52FF,
                 .description = QStringLiteral("Importa anagrafiche clienti tramite BigCommerce API V3."),
                 .urlLabel = QStringLiteral("Store Hash"), .urlHint = QStringLiteral("Es: ab12cd34ef"),
                 .apiKeyLabel = QStringLiteral("X-Auth-Token (Access Token)"),
                 .apiSecretLabel = QStringLiteral("Client ID"), .hasSecret = true});
    list.append({.key = QStringLiteral("hubspot"), .name = QStringLiteral("HubSpot"), .category = crm,
                 .icon = IntegrationIcon::hub, .brandColor = 0xFFFF7A59,
                 .description = QStringLiteral("Importa contatti e lead tramite HubSpot Private App Token."),
                 .apiKeyLabel = QStringLiteral("Private App Access Token (pat-...)"), .hasUrl = false});
    // The hint asks for the subdomain alone, so the entered text is only part of a host name.
    list.append({.key = QStringLiteral("pipedrive"), .name = QStringLiteral("Pipedrive"), .category = crm,
                 .icon = IntegrationIcon::trendingUp, .brandColor = 0xFF00B050,
                 .description = QStringLiteral("Importa persone e contatti dal tuo account Pipedrive."),
                 .urlLabel = QStringLiteral("Company Domain / Subdomain"),
                 .urlHint = QStringLiteral("azienda (per azienda.pipedrive.com)"),
                 .apiKeyLabel = QStringLiteral("Personal API Token")});
    list.append({.key = QStringLiteral("salesforce"), .name = QStringLiteral("Salesforce"), .category = crm,
                 .icon = IntegrationIcon::cloud, .brandColor = 0xFF00A1E0,
                 .description = QStringLiteral("Importa contatti e lead dalla tua istanza Salesforce via REST API."),
                 .urlLabel = QStringLiteral("Instance URL"), .urlHint = QStringLiteral("https://tuaazienda.my.salesforce.com"),
                 .apiKeyLabel = QStringLiteral("Access Token / OAuth Token")});
    list.append({.key = QStringLiteral("zohocrm"), .name = QStringLiteral("Zoho CRM"), .category = crm,
                 .icon = IntegrationIcon::business, .brandColor = 0xFFE42528,
                 .description = QStringLiteral("Importa clienti e contatti da Zoho CRM."),
                 .urlLabel = QStringLiteral("Dominio Account Zoho (es. zoho.eu, zoho.com)"),
                 .urlHint = QStringLiteral("https://www.zohoapis.eu"),
                 .apiKeyLabel = QStringLiteral("OAuth Access Token / Refresh Token")});
    list.append({.key = QStringLiteral("activecampaign"), .name = QStringLiteral("ActiveCampaign"), .category = crm,
                 .icon = IntegrationIcon::markEmailUnread, .brandColor = 0xFF356AE6,
                 .description = QStringLiteral("Importa liste e contatti dal tuo account ActiveCampaign via API v3."),
                 .urlLabel = QStringLiteral("API URL Account"), .urlHint = QStringLiteral("https://tuoaccount.api-us1.com"),
                 .apiKeyLabel = QStringLiteral("API Key (v3)")});
    // The URL field carries a numeric company ID here, not an address.
    list.append({.key = QStringLiteral("fattureincloud"), .name = QStringLiteral("Fatture in Cloud"), .category = erp,
                 .icon = IntegrationIcon::receiptLong, .brandColor = 0xFF0075FF,
                 .description = QStringLiteral("Importa l'anagrafica clienti dal tuo account Fatture in Cloud (TeamSystem) tramite API v2."),
                 .urlLabel = QStringLiteral("Company ID (ID Azienda)"), .urlHint = QStringLiteral("1234567"),
                 .apiKeyLabel = QStringLiteral("Personal Access Token")});
    // The URL field may hold a folder or an HTTP address. The doubled backslashes are C++ escapes;
    // the user sees single ones.
    list.append({.key = QStringLiteral("danea"), .name = QStringLiteral("Danea Easyfatt"), .category = erp,
                 .icon = IntegrationIcon::accountBalanceWallet, .brandColor = 0xFF1E88E5,
                 .description = QStringLiteral("Connettore per importare clienti da Danea Easyfatt (file XML o server locale)."),
                 .urlLabel = QStringLiteral("Cartella o Endpoint XML Danea"),
                 .urlHint = QStringLiteral("C:\\Danea\\Dati o http://localhost:8080/clienti.xml"),
                 .apiKeyLabel = QStringLiteral("Password / Chiave di accesso (opzionale)")});
    // The API key field takes the user's e-mail or name and the secret field the key. This service
    // also needs a database name, so it is the one entry with a custom field, stored under
    // "database".
    list.append({.key = QStringLiteral("odoo"), .name = QStringLiteral("Odoo (ERP & CRM)"), .category = erp,
                 .icon = IntegrationIcon::settingsApplications, .brandColor = 0xFF714B67,
                 .description = QStringLiteral("Importa contatti e partner (res.partner) dal tuo server Odoo tramite API REST o XML-RPC."),
                 .urlLabel = QStringLiteral("URL Istanza Odoo"), .urlHint = QStringLiteral("https://tuaazienda.odoo.com"),
                 .apiKeyLabel = QStringLiteral("Email / Username Utente Odoo"),
                 .apiSecretLabel = QStringLiteral("API Key (Token Utente)"), .hasSecret = true,
                 .customFields = {{QStringLiteral("database"), QStringLiteral("Nome Database Odoo"), QStringLiteral("odoo_db_name")}}});
    return list;
}

}

QColor IntegrationDefinition::brandColorFor(bool darkTheme) const
{
    // A light theme shows the stored colour unchanged, so the replacements below concern the dark
    // theme only.
    if (!darkTheme)
        return QColor::fromRgba(brandColor);
    // Tied to the key, so the result stays the same even if the stored brand colour changes.
    if (key == QLatin1String("bigcommerce"))
        return QColor::fromRgba(darkThemeSky);
    // Must come before the luminance test: this brand colour, 0xFF714B67, has a luminance of about
    // 0.095 and would otherwise turn into the sky colour.
    if (key == QLatin1String("odoo"))
        return QColor::fromRgba(darkThemeMauve);
    // The limit is tight for some entries: 0xFF96588A comes to about 0.153 and keeps its own
    // colour. Check the result on a dark theme when changing the limit or a brand colour.
    if (luminance(brandColor) < 0.15)
        return QColor::fromRgba(darkThemeSky);
    return QColor::fromRgba(brandColor);
}

const QList<IntegrationDefinition> &IntegrationCatalog::all()
{
    // A local static is initialised on the first call, and C++ makes that step thread-safe. The
    // list is const and never rebuilt, which keeps the pointers from getByKey valid while the
    // program runs.
    static const QList<IntegrationDefinition> catalog = makeCatalog();
    return catalog;
}

// Scans the list from the front, so with duplicate keys the first entry would win. The pointer
// belongs to the catalogue and must not be deleted.
const IntegrationDefinition *IntegrationCatalog::getByKey(const QString &key)
{
    // The loop variable has to be a reference: the address returned below would otherwise point to
    // a local copy that is gone after the return.
    for (const IntegrationDefinition &entry : all()) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}
