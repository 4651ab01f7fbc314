// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/template_service.h"

#include "core/foundation/setting_keys.h"
#include "core/database/db_helper.h"
#include "core/document/mail_block.h"
#include "core/l10n/i18n.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/assets.h"
#include "core/mail/html_to_quill_delta.h"
#include "core/foundation/iso_dates.h"
#include "core/services/app_services.h"

#include <QFile>
#include <QFileInfo>


namespace {

using Table = QList<QPair<QString, QString>>;

// Scans in order and stops at the first match, so of two rows with the same key the later one is
// never seen. An unknown key gives nothing rather than an empty string, which lets callers try
// another source.
std::optional<QString> lookup(const Table &table, const QString &key)
{
    for (const auto &[k, value] : table) {
        if (k == key)
            return value;
    }
    return std::nullopt;
}

// Because it never returns, callers can use a value right after the check that would have rejected
// it, as wholeNumber does with its optional. The detail is put into the translated sentence as it
// is, untranslated.
[[noreturn]] void assetError(const QString &detail)
{
    throw AppException(I18n::tr(QStringLiteral("Template predefiniti non leggibili: {dettaglio}"),
                                {{QStringLiteral("dettaglio"), detail}}));
}

// A whole number from an optional numeric member: the fraction is cut. A number beyond the
// integer range is as unreadable as text.
qint64 wholeNumber(const OrderedJson &object, const char *key, qint64 fallback, const QString &where)
{
    const auto it = object.find(key);
    // An explicit null counts as a missing member: "since": null gives the fallback, just like no
    // "since" at all.
    if (it == object.end() || it->is_null())
        return fallback;
    const std::optional<qint64> value = Json::wholeNumber(*it);
    if (!value)
        assetError(QStringLiteral("\"%1\" is not a whole number%2").arg(QLatin1String(key), where));
    return *value;
}

// Walks the block tree depth first. The outer list is depth 1 and each "children" list adds one,
// so a block at exactly MailBlock::maxDepth passes and any block inside it fails. prepareBlocks
// recurses without a limit of its own and relies on this check having run.
void checkBlocks(const OrderedJson &blocks, const QString &where, int depth = 1)
{
    for (const OrderedJson &block : blocks) {
        if (depth > MailBlock::maxDepth)
            assetError(QStringLiteral("blocks nest deeper than %1 levels").arg(MailBlock::maxDepth) + where);
        if (!block.is_object())
            assetError(QStringLiteral("a block is not an object") + where);
        const auto properties = block.find("properties");
        // prepareBlocks looks up and writes members in "properties", so anything else there, null
        // included, is refused. A block without the member is fine and gets an empty object later.
        if (properties != block.end() && !properties->is_object())
            assetError(QStringLiteral("\"properties\" is not an object") + where);
        const auto children = block.find("children");
        // A "children" that is not an array is passed over, not refused. prepareBlocks makes the
        // same test and copies such a value unchanged.
        if (children != block.end() && children->is_array())
            checkBlocks(*children, where, depth + 1);
    }
}

// Every template is checked up front, so a bad entry fails seeding and restoring alike,
// whichever templates a given call would insert.
void checkAsset(const OrderedJson &asset)
{
    if (!asset.is_object())
        assetError(QStringLiteral("the asset is not a JSON object"));
    // Called only for its exception; the number itself is read again by ensureDefaults and
    // restoreDefaults. The same goes for "since" and "order" below.
    wholeNumber(asset, "version", 1, {});
    const auto templates = asset.find("templates");
    if (templates == asset.end() || !templates->is_array())
        assetError(QStringLiteral("\"templates\" is missing"));
    int index = 0;
    for (const OrderedJson &entry : *templates) {
        // The index counts from 0, so the first template of the asset is reported as "(template
        // 0)".
        const QString where = QStringLiteral(" (template %1)").arg(index++);
        if (!entry.is_object())
            assetError(QStringLiteral("a template is not an object") + where);
        // The presence test has to come first: entry is const, so [] cannot create a missing
        // member. insertDefault later takes "code" as a string without asking again.
        if (!entry.contains("code") || !entry["code"].is_string())
            assetError(QStringLiteral("\"code\" is missing") + where);
        wholeNumber(entry, "since", 1, where);
        wholeNumber(entry, "order", 0, where);
        const auto json = entry.find("json");
        if (json == entry.end() || !json->is_object())
            assetError(QStringLiteral("\"json\" is missing") + where);
        const auto blocks = json->find("blocks");
        if (blocks == json->end() || !blocks->is_array())
            assetError(QStringLiteral("\"blocks\" is missing") + where);
        checkBlocks(*blocks, where);
    }
}

// A NULL value reads as empty text, which storedVersion cannot parse and so turns into version 0.
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

}

// Ties each member to its column for the readModels call in list(), whose SELECT names these same
// six columns. A member added here needs its column in that query as well.
const FieldTable<TemplateRecord> &TemplateRecord::fields()
{
    using M = TemplateRecord;
    static const FieldTable<M> table({
        {"id", &M::id, "TE01_ID", FieldKind::Key},
        {"storedName", &M::storedName, "TE01_NOME"},
        {"customName", &M::customName, "TE01_NOME_PERSONALIZZATO", FieldKind::Flag},
        {"subject", &M::subject, "TE01_OGGETTO"},
        {"jsonBlocks", &M::jsonBlocks, "TE01_JSON_BLOCCHI"},
        {"code", &M::code, "TE01_CODICE"},
    });
    return table;
}

QString TemplateRecord::name() const
{
    // A built-in's stored name was translated when the row was inserted, so it would stay in that
    // language after a switch. Unless the user renamed it, the name is therefore worked out again
    // from the code at each call.
    if (!code || customName)
        return storedName;
    return TemplateService::defaultNameOf(*code);
}

// Also empty for a built-in whose code is neither in the named list nor of the generated v2 form.
std::optional<QString> TemplateRecord::category() const
{
    if (!code)
        return std::nullopt;
    return TemplateService::categoryOfCode(*code);
}

TemplateService &TemplateService::instance()
{
    return AppServices::current().templates();
}

TemplateService::TemplateService(DbHelper &dbHelper, QString assetPath)
    : m_dbHelper(dbHelper), m_assetPath(std::move(assetPath))
{
}

namespace {

// Plain character pointers keep the array constexpr. The texts are UTF-8 and become QString only
// in namedColumn.
struct NamedTemplate
{
    const char *code;
    const char *name;
    const char *category;
};

// The built-in codes with a name of their own: display name and category (untranslated).
constexpr NamedTemplate kNamedTemplates[] = {
    {"classic_newsletter", "Newsletter classica", "Newsletter"},
    {"flash_sale", "Promozione lampo", "Promozioni"},
    {"product_launch", "Lancio prodotto", "Promozioni"},
    {"event_invite", "Invito a un evento", "Eventi e formazione"},
    {"webinar", "Webinar", "Eventi e formazione"},
    {"welcome", "Benvenuto", "Clienti"},
    {"greetings", "Auguri", "Occasioni speciali"},
    {"order_confirmation", "Conferma ordine", "Clienti"},
    {"survey", "Sondaggio", "Clienti"},
    {"simple_letter", "Lettera semplice", "Newsletter"},
    {"product_catalog", "Catalogo prodotti", "Promozioni"},
    {"article_digest", "Raccolta articoli", "Newsletter"},
    {"restaurant", "Ristorante", "Ristorante"},
    {"real_estate", "Immobiliare", "Immobiliare"},
    {"travel", "Viaggi", "Viaggi"},
    {"fashion", "Moda", "Moda"},
    {"training_course", "Corso di formazione", "Eventi e formazione"},
    {"fundraising", "Raccolta fondi", "Occasioni speciali"},
    {"product_updates", "Novità del prodotto", "Newsletter"},
    {"thank_you", "Ringraziamento", "Occasioni speciali"},
};

// The member pointer chooses which column is paired with the code, so the name table and the
// category table come from the same rows and cannot list different codes. Decoding as UTF-8
// matters for names such as "Novità del prodotto".
Table namedColumn(const char *NamedTemplate::*column)
{
    Table table;
    for (const NamedTemplate &row : kNamedTemplates)
        table.append({QString::fromUtf8(row.code), QString::fromUtf8(row.*column)});
    return table;
}

}

const Table &TemplateService::defaultNames()
{
    static const Table table = namedColumn(&NamedTemplate::name);
    return table;
}

const Table &TemplateService::categoryOf()
{
    static const Table table = namedColumn(&NamedTemplate::category);
    return table;
}

// The slug is the middle part of a generated code. It must not contain an underscore, since
// parseV2 splits on that character and accepts exactly three parts; hence "realestate" in one
// word.
const Table &TemplateService::categorySlugs()
{
    static const Table table = {
        {QStringLiteral("newsletter"), QStringLiteral("Newsletter")},
        {QStringLiteral("promo"), QStringLiteral("Promozioni")},
        {QStringLiteral("events"), QStringLiteral("Eventi e formazione")},
        {QStringLiteral("customers"), QStringLiteral("Clienti")},
        {QStringLiteral("occasions"), QStringLiteral("Occasioni speciali")},
        {QStringLiteral("restaurant"), QStringLiteral("Ristorante")},
        {QStringLiteral("realestate"), QStringLiteral("Immobiliare")},
        {QStringLiteral("travel"), QStringLiteral("Viaggi")},
        {QStringLiteral("fashion"), QStringLiteral("Moda")},
    };
    return table;
}

// The style word is the last part of a generated code and, like the slugs, must be free of
// underscores.
const Table &TemplateService::styleNames()
{
    static const Table table = {
        {QStringLiteral("classic"), QStringLiteral("Classico")},
        {QStringLiteral("modern"), QStringLiteral("Moderno")},
        {QStringLiteral("minimal"), QStringLiteral("Minimal")},
        {QStringLiteral("elegant"), QStringLiteral("Elegante")},
        {QStringLiteral("vivid"), QStringLiteral("Vivace")},
        {QStringLiteral("dark"), QStringLiteral("Scuro")},
        {QStringLiteral("pastel"), QStringLiteral("Pastello")},
        {QStringLiteral("bold"), QStringLiteral("Deciso")},
        {QStringLiteral("natural"), QStringLiteral("Naturale")},
        {QStringLiteral("refined"), QStringLiteral("Raffinato")},
        {QStringLiteral("fresh"), QStringLiteral("Fresco")},
        {QStringLiteral("geometric"), QStringLiteral("Geometrico")},
        {QStringLiteral("retro"), QStringLiteral("Retrò")},
        {QStringLiteral("bright"), QStringLiteral("Luminoso")},
        {QStringLiteral("essential"), QStringLiteral("Essenziale")},
        {QStringLiteral("warm"), QStringLiteral("Caldo")},
        {QStringLiteral("night"), QStringLiteral("Notturno")},
        {QStringLiteral("professional"), QStringLiteral("Professionale")},
        {QStringLiteral("playful"), QStringLiteral("Giocoso")},
        {QStringLiteral("luxury"), QStringLiteral("Lusso")},
    };
    return table;
}

// The same nine texts, in the same order, as the values of categorySlugs(); kNamedTemplates uses
// them too. A spelling changed in one place has to change in all three, or a template's category
// no longer equals the listed one.
const QStringList &TemplateService::categories()
{
    static const QStringList list = {
        QStringLiteral("Newsletter"),          QStringLiteral("Promozioni"), QStringLiteral("Eventi e formazione"),
        QStringLiteral("Clienti"),             QStringLiteral("Occasioni speciali"), QStringLiteral("Ristorante"),
        QStringLiteral("Immobiliare"),         QStringLiteral("Viaggi"),     QStringLiteral("Moda"),
    };
    return list;
}

// "v2_promo_dark" gives ("Promozioni", "Scuro"), both untranslated.
std::optional<QPair<QString, QString>> TemplateService::parseV2(const QString &code)
{
    const QStringList parts = code.split(QLatin1Char('_'));
    // split keeps empty parts, so "v2__dark" passes this test with an empty slug and is turned
    // away by the lookup below. "thank_you" has two parts and stops here.
    if (parts.size() != 3 || parts[0] != QLatin1String("v2"))
        return std::nullopt;
    const auto category = lookup(categorySlugs(), parts[1]);
    const auto style = lookup(styleNames(), parts[2]);
    // Both words must be known; a familiar category with an unknown style is not half accepted,
    // and the caller falls through to its own default.
    if (!category || !style)
        return std::nullopt;
    return QPair<QString, QString>(*category, *style);
}

// The named list is tried before the generated form. For "v2_promo_dark" the two halves are
// translated separately and joined, giving "Promozioni · Scuro" in Italian.
QString TemplateService::defaultNameOf(const QString &code)
{
    if (const auto name = lookup(defaultNames(), code))
        return I18n::tr(*name);
    if (const auto generated = parseV2(code))
        return I18n::tr(generated->first) + QStringLiteral(" · ") + I18n::tr(generated->second);
    return code;
}

// Same order of lookups as defaultNameOf, but the result stays untranslated so it can be compared
// with categories().
std::optional<QString> TemplateService::categoryOfCode(const QString &code)
{
    if (const auto category = lookup(categoryOf(), code))
        return category;
    if (const auto generated = parseV2(code))
        return generated->first;
    return std::nullopt;
}

QString TemplateService::assetPath() const
{
    return m_assetPath.isEmpty() ? Assets::path(QStringLiteral("templates/default_templates.json")) : m_assetPath;
}

// Opens, parses and checks the asset on every call. Each of the three failures ends in the
// AppException of assetError, so a returned asset has already passed checkAsset and its members
// can be read without further tests.
OrderedJson TemplateService::loadAsset() const
{
    const QString path = assetPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        assetError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const auto asset = Json::tryParse(file.readAll());
    if (!asset)
        assetError(QStringLiteral("%1 is not JSON").arg(path));
    checkAsset(*asset);
    return *asset;
}

// A value that is NULL or not a number counts as version 0. Since a template without "since"
// counts as 1, version 0 lets those in on the first seeding.
qint64 TemplateService::storedVersion(DbConnection &db)
{
    const QVariant value = db.scalar(QStringLiteral("SELECT DB01_VALORE FROM DB01_IMPOSTAZIONI WHERE DB01_CHIAVE = ?"),
                                     {QString::fromLatin1(DatabaseSettingKeys::templateDefaultsVersion)});
    bool ok = false;
    const qint64 version = textOf(value).trimmed().toLongLong(&ok);
    return ok ? version : 0;
}

// Replace makes one insert serve both the first write and later updates. Both callers run it in
// the transaction that inserts the templates, so the version cannot move ahead of the rows it
// stands for.
void TemplateService::setStoredVersion(DbConnection &db, qint64 version)
{
    db.insert(QStringLiteral("DB01_IMPOSTAZIONI"),
              {{QStringLiteral("DB01_CHIAVE"), QString::fromLatin1(DatabaseSettingKeys::templateDefaultsVersion)},
               {QStringLiteral("DB01_VALORE"), QString::number(version)}},
              DbConflict::Replace);
}

// Builds a new array and leaves the source untouched. Each block starts as a full copy, so members
// not handled here survive, and each comes out with a "properties" object even when the source had
// none.
OrderedJson TemplateService::prepareBlocks(const OrderedJson &blocks)
{
    OrderedJson prepared = OrderedJson::array();
    for (const OrderedJson &source : blocks) {
        OrderedJson block = source;
        OrderedJson properties = OrderedJson::object();
        if (const auto it = source.find("properties"); it != source.end())
            properties = *it;
        // The null default makes a block without "type" compare unequal to "text" instead of
        // failing.
        if (block.value("type", OrderedJson()) == "text") {
            const QString content = Json::stringOr(properties, "content");
            const auto delta = properties.find("delta");
            // Missing, null and whitespace-only deltas count as blank. A delta of another kind,
            // such as an object, counts as present and is kept.
            const bool blankDelta = delta == properties.end() || delta->is_null()
                || (delta->is_string() && Json::qstr(delta->get<std::string>()).trimmed().isEmpty());
            // With no HTML content there is nothing to convert, so the block keeps its blank or
            // absent delta.
            if (blankDelta && !content.isEmpty())
                properties["delta"] = Json::str(HtmlToQuillDelta::htmlToDeltaJson(content));
        }
        block["properties"] = std::move(properties);
        // Only a non-empty array is rebuilt; any other "children" value stays as the copy above
        // brought it.
        if (const auto children = source.find("children");
            children != source.end() && children->is_array() && !children->empty())
            block["children"] = prepareBlocks(*children);
        prepared.push_back(std::move(block));
    }
    return prepared;
}

// Expects an entry that passed checkAsset, and runs inside the caller's transaction. The name is
// stored in the current language with the custom flag at 0, so name() goes on deriving it from the
// code.
void TemplateService::insertDefault(DbConnection &db, const OrderedJson &entry)
{
    const QString code = Json::qstr(entry["code"].get<std::string>());
    // A copy, because entry is const; only "blocks" is replaced and the rest of the document is
    // stored as shipped.
    OrderedJson json = entry["json"];
    json["blocks"] = prepareBlocks(json["blocks"]);
    const QString now = IsoDates::nowIso();
    db.insert(QStringLiteral("TE01_TEMPLATES"),
              {{QStringLiteral("TE01_NOME"), defaultNameOf(code)},
               {QStringLiteral("TE01_NOME_PERSONALIZZATO"), 0},
               {QStringLiteral("TE01_OGGETTO"), Json::stringOr(entry, "subject")},
               {QStringLiteral("TE01_JSON_BLOCCHI"), QString::fromUtf8(Json::dump(json))},
               {QStringLiteral("TE01_CORPO_HTML"), QString()},
               {QStringLiteral("TE01_CODICE"), code},
               {QStringLiteral("TE01_ORDINE"), wholeNumber(entry, "order", 0, {})},
               {QStringLiteral("TE01_DATA_CREAZIONE"), now},
               {QStringLiteral("TE01_DATA_MODIFICA"), now}});
}

// With stored version 2 and asset version 3, only entries whose "since" is 3 or more are inserted.
// Older ones are skipped, so a built-in the user deleted does not come back. Keep each "since" at
// or below the asset's version: a higher one would be inserted now and again at the next version.
void TemplateService::ensureDefaults()
{
    DbConnection &db = m_dbHelper.database();
    const qint64 stored = storedVersion(db);
    // The asset is large: it is read again only when the file changed since the last check.
    const QFileInfo file(assetPath());
    const AssetStamp stamp{file.absoluteFilePath(), file.size(), file.lastModified()};
    // An unchanged file is not enough: the stored version is read from the database each time, and
    // if it is below the version last seen the asset is loaded again.
    if (m_checkedAsset && m_checkedAsset->first == stamp && stored >= m_checkedAsset->second)
        return;
    const OrderedJson asset = loadAsset();
    const qint64 version = wholeNumber(asset, "version", 1, {});
    // Set before the transaction. If that fails, the stored version stays low, the shortcut above
    // does not apply, and the next call tries again.
    m_checkedAsset = {stamp, version};
    if (stored >= version)
        return;
    db.transaction([&](DbConnection &tx) {
        for (const OrderedJson &entry : asset["templates"]) {
            if (wholeNumber(entry, "since", 1, {}) > stored)
                insertDefault(tx, entry);
        }
        setStoredVersion(tx, version);
    });
}

// The asset is loaded and checked before anything is deleted, so an unreadable one leaves the
// table as it was. "since" plays no part here: the full set goes in, deleted built-ins included.
// Names the user gave to built-ins are lost, and an id read earlier no longer reliably names the
// same built-in.
void TemplateService::restoreDefaults()
{
    const OrderedJson asset = loadAsset();
    const qint64 version = wholeNumber(asset, "version", 1, {});
    m_dbHelper.database().transaction([&](DbConnection &tx) {
        // The user's own templates have a NULL code and are spared.
        tx.execute(QStringLiteral("DELETE FROM TE01_TEMPLATES WHERE TE01_CODICE IS NOT NULL"));
        for (const OrderedJson &entry : asset["templates"])
            insertDefault(tx, entry);
        setStoredVersion(tx, version);
    });
}

QList<TemplateRecord> TemplateService::list()
{
    // The first CASE puts the user's rows ahead. The second gives NULL for built-ins, so they all
    // tie on it and fall through to TE01_ORDINE, then to the id. User rows are saved with order 0,
    // so two with the same creation time are settled by id.
    return readModels<TemplateRecord>(
        m_dbHelper.database(),
        QStringLiteral("SELECT TE01_ID, TE01_NOME, TE01_OGGETTO, TE01_JSON_BLOCCHI, TE01_CODICE, TE01_NOME_PERSONALIZZATO"
                       " FROM TE01_TEMPLATES"
                       " WHERE TE01_JSON_BLOCCHI IS NOT NULL AND TE01_JSON_BLOCCHI != ''"
                       " ORDER BY CASE WHEN TE01_CODICE IS NULL THEN 0 ELSE 1 END,"
                       " CASE WHEN TE01_CODICE IS NULL THEN TE01_DATA_CREAZIONE END DESC, TE01_ORDINE, TE01_ID"));
}

TemplateLibrary TemplateService::loadLibrary(bool seedDefaults)
{
    TemplateLibrary library;
    if (seedDefaults) {
        try {
            ensureDefaults();
        } catch (const AppException &e) {
            library.seedingError = e.message();
        } catch (const std::exception &e) {
            library.seedingError = QString::fromUtf8(e.what());
        }
    }
    // Outside the try on purpose of the result: a seeding error is only reported, while an error
    // of the listing itself reaches the caller.
    library.records = list();
    return library;
}

// The NULL code is what marks the row as the user's own: name() then uses the stored name and
// restoreDefaults leaves it alone. With an empty json the row is saved but list() leaves it out.
qint64 TemplateService::saveUserTemplate(const QString &html, const QString &json, const QString &name,
                                         const QString &subject)
{
    const QString now = IsoDates::nowIso();
    return m_dbHelper.database().insert(QStringLiteral("TE01_TEMPLATES"),
                                        {{QStringLiteral("TE01_NOME"), name},
                                         {QStringLiteral("TE01_OGGETTO"), subject},
                                         {QStringLiteral("TE01_JSON_BLOCCHI"), json},
                                         {QStringLiteral("TE01_CORPO_HTML"), html},
                                         {QStringLiteral("TE01_CODICE"), QVariant()},
                                         {QStringLiteral("TE01_ORDINE"), 0},
                                         {QStringLiteral("TE01_DATA_CREAZIONE"), now},
                                         {QStringLiteral("TE01_DATA_MODIFICA"), now}});
}

// The flag makes name() show the stored text for a built-in from now on, whatever the language. On
// a user's template it changes nothing, as that has no code.
void TemplateService::rename(qint64 id, const QString &name)
{
    m_dbHelper.database().update(QStringLiteral("TE01_TEMPLATES"),
                                 {{QStringLiteral("TE01_NOME"), name},
                                  {QStringLiteral("TE01_NOME_PERSONALIZZATO"), 1},
                                  {QStringLiteral("TE01_DATA_MODIFICA"), IsoDates::nowIso()}},
                                 QStringLiteral("TE01_ID = ?"), {id});
}

// A deleted built-in stays away through later seedings, because its "since" is not above the
// stored version; restoreDefaults brings it back if the asset still has it.
void TemplateService::deleteTemplate(qint64 id)
{
    m_dbHelper.database().remove(QStringLiteral("TE01_TEMPLATES"), QStringLiteral("TE01_ID = ?"), {id});
}
