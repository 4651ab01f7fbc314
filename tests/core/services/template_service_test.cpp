// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/template_service.h"

#include "core/database/db_helper.h"
#include "core/l10n/i18n.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/assets.h"
#include "core/foundation/setting_keys.h"
#include "core/mail/email_html_generator.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A text block as an asset may hold it, with HTML content and no "delta", so that seeding has to
// add one.
OrderedJson textBlock(const char *id, const char *content)
{
    return {{"id", id}, {"type", "text"}, {"properties", {{"content", content}}}, {"children", OrderedJson::array()}};
}

// One asset template; `since` < 0 leaves "since" out.
OrderedJson entry(const char *code, int since, int order)
{
    // The template name is not part of an entry; the service finds it from the code.
    OrderedJson e = {{"code", code}};
    if (since >= 0)
        e["since"] = since;
    e["subject"] = std::string("Oggetto ") + code;
    e["order"] = order;
    e["json"] = {{"v", 2}, {"pageProps", {{"canvasWidthMode", 0}}}, {"blocks", {textBlock("b1", "<p>Ciao</p>")}}};
    return e;
}

// Gives each test its own directory with an asset file and a database. A test writes the asset,
// calls the service and reads the tables directly, so the checks do not depend on the service's
// own queries.
class TemplateServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a directory.
        ASSERT_TRUE(dir.isValid());
        // The translation tables belong to one instance for the whole process. Empty tables let
        // names come out in their Italian source text.
        I18n::instance().setTables({}, {});
    }
    // Clears the tables again, so a test that sets a language does not affect the next one.
    void TearDown() override { I18n::instance().setTables({}, {}); }

    void writeAsset(const OrderedJson &asset) { writeAssetText(Json::dump(asset)); }
    void writeAssetText(const QByteArray &text)
    {
        // Truncating leaves no tail of a longer earlier asset. The file is closed when this object
        // goes out of scope, so the text is on disk before the service looks at it.
        QFile file(assetPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    DbConnection &db() { return helper.database(); }
    // The condition is pasted into the SQL as it stands; the default "1" is true for each row.
    qint64 count(const QString &where = QStringLiteral("1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM TE01_TEMPLATES WHERE ") + where).toLongLong();
    }
    // Built-in codes in display order, with the id settling ties. The user's templates have no
    // code and are left out.
    QStringList codes()
    {
        QStringList out;
        for (const DbRow &row : db().rawQuery(QStringLiteral(
                 "SELECT TE01_CODICE FROM TE01_TEMPLATES WHERE TE01_CODICE IS NOT NULL ORDER BY TE01_ORDINE, TE01_ID")))
            out << row.value(QStringLiteral("TE01_CODICE")).toString();
        return out;
    }
    // Gives an invalid value when no version was ever stored, which one test uses to tell that
    // seeding left no trace.
    QVariant storedVersion()
    {
        return db().scalar(QStringLiteral("SELECT DB01_VALORE FROM DB01_IMPOSTAZIONI WHERE DB01_CHIAVE = ?"),
                           {QString::fromLatin1(DatabaseSettingKeys::templateDefaultsVersion)});
    }
    // Gives 0 when no template has the code.
    qint64 idOf(const QString &code)
    {
        return db().scalar(QStringLiteral("SELECT TE01_ID FROM TE01_TEMPLATES WHERE TE01_CODICE = ?"), {code})
            .toLongLong();
    }
    // Parses the document as stored, so tests compare its structure rather than its text.
    OrderedJson storedDocument(const QString &code)
    {
        return Json::parse(db().scalar(QStringLiteral("SELECT TE01_JSON_BLOCCHI FROM TE01_TEMPLATES WHERE TE01_CODICE = ?"),
                                       {code}).toString().toUtf8());
    }

    // The order of these members matters. The paths need the directory, the service needs the
    // helper and the path, and destruction in reverse removes the directory last.
    QTemporaryDir dir;
    QString assetPath = dir.filePath(QStringLiteral("templates.json"));
    DbHelper helper{[this] { return std::optional<QString>(dir.filePath(QStringLiteral("t.db"))); }};
    TemplateService service{helper, assetPath};
};

TEST_F(TemplateServiceTest, firstSeedingInsertsEveryTemplateAndStoresTheVersion)
{
    // Nothing is stored yet, so the entries with "since" 1, 2 and 3 are all new. Their order
    // values 2, 1 and 3 put v2_promo_dark first.
    OrderedJson asset = {{"version", 3},
                         {"templates", {entry("welcome", 1, 2), entry("v2_promo_dark", 2, 1), entry("odd", 3, 3)}}};
    // Index 2 is "odd", which now tests an entry without a subject.
    asset["templates"][2].erase("subject");
    writeAsset(asset);
    service.ensureDefaults();

    EXPECT_EQ(codes(), (QStringList{"v2_promo_dark", "welcome", "odd"}));
    EXPECT_EQ(storedVersion().toString(), QStringLiteral("3"));
    const DbRow row = *db().rawQueryFirst(QStringLiteral("SELECT * FROM TE01_TEMPLATES WHERE TE01_CODICE = 'welcome'"));
    // The entry holds no name; "Benvenuto" comes from the code "welcome".
    EXPECT_EQ(row.value("TE01_NOME").toString(), QStringLiteral("Benvenuto"));
    EXPECT_EQ(row.value("TE01_NOME_PERSONALIZZATO").toLongLong(), 0);
    EXPECT_EQ(row.value("TE01_OGGETTO").toString(), QStringLiteral("Oggetto welcome"));
    EXPECT_EQ(row.value("TE01_CORPO_HTML").toString(), QString());
    EXPECT_EQ(row.value("TE01_ORDINE").toLongLong(), 2);
    EXPECT_FALSE(row.value("TE01_DATA_CREAZIONE").toString().isEmpty());
    // Creation and change carry the same time, so a new row does not look edited.
    EXPECT_EQ(row.value("TE01_DATA_CREAZIONE"), row.value("TE01_DATA_MODIFICA"));
    // Page properties and version stay; the text block got its editor operations.
    const OrderedJson document = storedDocument(QStringLiteral("welcome"));
    EXPECT_EQ(Json::dump(document["pageProps"]), QByteArray(R"({"canvasWidthMode":0})"));
    // The delta is a text that holds JSON, not a nested array. "<p>Ciao</p>" becomes the insert
    // "Ciao" followed by the line break that ends the paragraph.
    EXPECT_EQ(document["blocks"][0]["properties"]["delta"], R"([{"insert":"Ciao"},{"insert":"\n"}])");
    const QVariant noSubject = db().scalar(QStringLiteral("SELECT TE01_OGGETTO FROM TE01_TEMPLATES WHERE TE01_CODICE = 'odd'"));
    // A NULL would turn into an empty string as well, so the null check is needed to prove that an
    // empty text was stored.
    EXPECT_FALSE(noSubject.isNull());
    EXPECT_EQ(noSubject.toString(), QString());
}

TEST_F(TemplateServiceTest, raisedVersionSeedsOnlyTheNewTemplatesAndDeletedOnesStayAway)
{
    // "welcome" has no "since", which also covers older entries without that key.
    writeAsset({{"version", 2}, {"templates", {entry("welcome", -1, 1), entry("survey", 2, 2)}}});
    service.ensureDefaults();
    service.deleteTemplate(idOf(QStringLiteral("welcome")));

    // The stored version is 2, so only an entry with a "since" above 2 is new. That is "webinar";
    // "survey" has 2, and the deleted "welcome" is not brought back.
    writeAsset({{"version", 3},
                {"templates", {entry("welcome", -1, 1), entry("survey", 2, 2), entry("webinar", 3, 3)}}});
    service.ensureDefaults();
    EXPECT_EQ(codes(), (QStringList{"survey", "webinar"}));
    EXPECT_EQ(storedVersion().toString(), QStringLiteral("3"));

    // The same version, or a lower one, writes nothing.
    service.deleteTemplate(idOf(QStringLiteral("webinar")));
    service.ensureDefaults();
    // "greetings" is unknown to the database, yet version 1 is below the stored 3. It is not
    // inserted, and the stored version does not go down.
    writeAsset({{"version", 1}, {"templates", {entry("greetings", 1, 1)}}});
    service.ensureDefaults();
    EXPECT_EQ(codes(), QStringList{"survey"});
    EXPECT_EQ(storedVersion().toString(), QStringLiteral("3"));
}

TEST_F(TemplateServiceTest, assetIsReadAgainOnlyWhenTheFileChanged)
{
    writeAsset({{"version", 2}, {"templates", {entry("welcome", -1, 1)}}});
    service.ensureDefaults();
    // Taken after seeding, when the service has already seen this state of the file.
    const QDateTime modified = QFileInfo(assetPath).lastModified();
    const qint64 size = QFileInfo(assetPath).size();

    // Same size and time: the stored check stands, the (now broken) text is not parsed.
    writeAssetText(QByteArray(size, 'x'));
    QFile file(assetPath);
    // Setting a file time needs an open file, and ReadWrite opens it without cutting its content.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Writing the text moved the time forward; putting the old one back makes the file look
    // untouched.
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    // loadLibrary(true) reports a seeding failure in its result instead of throwing, so an absent
    // error means that the text was not parsed.
    EXPECT_FALSE(service.loadLibrary(true).seedingError.has_value());

    // An edited asset is read again and its new templates seeded.
    writeAsset({{"version", 3}, {"templates", {entry("welcome", -1, 1), entry("survey", 3, 2)}}});
    EXPECT_FALSE(service.loadLibrary(true).seedingError.has_value());
    EXPECT_EQ(codes(), (QStringList{"welcome", "survey"}));
    // A lower stored version (the row was reset) makes the same file count again.
    db().execute(QStringLiteral("DELETE FROM TE01_TEMPLATES"));
    // The file is the same but the stored version is now 1. "survey" has "since" 3 and comes back;
    // "welcome" has none, counts as 1 and stays away.
    db().execute(QStringLiteral("UPDATE DB01_IMPOSTAZIONI SET DB01_VALORE = '1' WHERE DB01_CHIAVE = ?"),
                 {QString::fromLatin1(DatabaseSettingKeys::templateDefaultsVersion)});
    service.ensureDefaults();
    EXPECT_EQ(codes(), QStringList{"survey"});
}

TEST_F(TemplateServiceTest, assetWithoutVersionCountsAsOneAndUnreadableStoredVersionAsZero)
{
    // Puts in a version that is not a number before the service has run. The service must then
    // replace this row, not merely add its own.
    db().execute(QStringLiteral("INSERT INTO DB01_IMPOSTAZIONI (DB01_CHIAVE, DB01_VALORE) VALUES (?, 'abc')"),
                 {QString::fromLatin1(DatabaseSettingKeys::templateDefaultsVersion)});
    // Neither the asset nor the entry has a version. Both count as 1, which is above the 0 that
    // "abc" stands for, so "welcome" is seeded.
    writeAsset({{"templates", {entry("welcome", -1, 1)}}});
    service.ensureDefaults();
    // The stored version is 1 by now, so the second call adds no duplicate.
    service.ensureDefaults();
    EXPECT_EQ(codes(), QStringList{"welcome"});
    EXPECT_EQ(storedVersion().toString(), QStringLiteral("1"));
}

TEST_F(TemplateServiceTest, restoreReplacesEveryBuiltInAndKeepsTheUsersTemplates)
{
    writeAsset({{"version", 1},
                {"templates", {entry("welcome", 1, 1), entry("survey", 1, 2), entry("webinar", 1, 3)}}});
    service.ensureDefaults();
    // Two renamed built-ins and one deleted below are the three changes that a restore has to
    // undo.
    service.rename(idOf(QStringLiteral("welcome")), QStringLiteral("Il mio benvenuto"));
    service.rename(idOf(QStringLiteral("survey")), QStringLiteral("Questionario"));
    service.deleteTemplate(idOf(QStringLiteral("webinar")));
    // Saved after the built-ins, so these rows have higher ids than "welcome". SQLite therefore
    // does not give its old id to the new row, and the comparison of ids further down holds.
    QList<qint64> userIds;
    for (const char *name : {"Uno", "Due", "Tre"})
        userIds << service.saveUserTemplate(QStringLiteral("<html/>"), QStringLiteral(R"({"v":2,"blocks":[]})"),
                                            QString::fromUtf8(name), QStringLiteral("Oggetto"));
    const qint64 oldWelcome = idOf(QStringLiteral("welcome"));

    service.restoreDefaults();
    EXPECT_EQ(codes(), (QStringList{"welcome", "survey", "webinar"}));
    // A new id shows that the row was deleted and inserted again, not updated in place.
    EXPECT_NE(idOf(QStringLiteral("welcome")), oldWelcome);
    // Each restored row has lost its mark for a custom name, so it follows the language again.
    EXPECT_EQ(count(QStringLiteral("TE01_CODICE IS NOT NULL AND TE01_NOME_PERSONALIZZATO = 0")), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TE01_NOME FROM TE01_TEMPLATES WHERE TE01_CODICE = 'survey'")).toString(),
              QStringLiteral("Sondaggio"));
    // The user's rows keep their ids, so whatever refers to them stays valid.
    for (qint64 id : userIds)
        EXPECT_EQ(count(QStringLiteral("TE01_CODICE IS NULL AND TE01_ID = %1").arg(id)), 1);
    // Three built-ins and three user templates.
    EXPECT_EQ(count(), 6);
}

TEST_F(TemplateServiceTest, failureInsideTheTransactionLeavesEverythingAsItWas)
{
    writeAsset({{"version", 1}, {"templates", {entry("welcome", 1, 1)}}});
    service.ensureDefaults();
    // Makes the database refuse one code. ABORT undoes only the failing statement, so rows
    // inserted earlier vanish only if the service rolls back its own transaction.
    db().execute(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON TE01_TEMPLATES WHEN NEW.TE01_CODICE = 'boom'"
                                " BEGIN SELECT RAISE(ABORT, 'boom'); END"));
    // "boom" stands after "survey", so one new row can already be in when the failure comes.
    writeAsset({{"version", 2}, {"templates", {entry("welcome", 1, 1), entry("survey", 2, 2), entry("boom", 2, 3)}}});

    // The error comes from the database, so the test does not pin its type.
    EXPECT_ANY_THROW(service.ensureDefaults());
    EXPECT_EQ(codes(), QStringList{"welcome"});
    // The version is written together with the templates. If it rose without them, the next call
    // would take them for already seeded.
    EXPECT_EQ(storedVersion().toString(), QStringLiteral("1"));

    // A restore removes the built-ins before it inserts new ones, so "welcome" survives only
    // through the rollback.
    EXPECT_ANY_THROW(service.restoreDefaults());
    EXPECT_EQ(codes(), QStringList{"welcome"});
}

TEST_F(TemplateServiceTest, unreadableAssetFailsSeedingButNotTheList)
{
    // The user's own template, which must stay in the list however the asset fails.
    const qint64 mine = service.saveUserTemplate({}, QStringLiteral(R"({"v":2,"blocks":[]})"),
                                                 QStringLiteral("Mio"), {});
    struct BadAsset
    {
        const char *name;
        QByteArray text;
    };
    // One defect in each. Numbers written as text are refused, not converted. 1e300 and 9.3e18 lie
    // beyond a 64-bit integer, whose largest value is about 9.22e18. The nesting goes one level
    // past MailBlock::maxDepth, and the last case hides its defect inside a column.
    const BadAsset cases[] = {
        {"notJson", "{\"version\":"},
        {"notAnObject", "[]"},
        {"textVersion", R"({"version":"2","templates":[]})"},
        {"noTemplates", R"({"version":2})"},
        {"noCode", R"({"templates":[{"json":{"blocks":[]}}]})"},
        {"textSince", R"({"templates":[{"code":"a","since":"1","json":{"blocks":[]}}]})"},
        {"textOrder", R"({"templates":[{"code":"a","order":"1","json":{"blocks":[]}}]})"},
        {"versionBeyondTheIntegers", R"({"version":1e300,"templates":[]})"},
        {"sinceBeyondTheIntegers", R"({"templates":[{"code":"a","since":-1e300,"json":{"blocks":[]}}]})"},
        {"orderBeyondTheIntegers", R"({"templates":[{"code":"a","order":9.3e18,"json":{"blocks":[]}}]})"},
        {"noJson", R"({"templates":[{"code":"a"}]})"},
        {"noBlocks", R"({"templates":[{"code":"a","json":{"v":2}}]})"},
        {"columnsNestedTooDeep",
         QByteArray(R"({"templates":[{"code":"a","json":{"blocks":[)")
             + QByteArray(R"({"id":"c","type":"columns","children":[)").repeated(MailBlock::maxDepth + 1)
             + QByteArray("]}").repeated(MailBlock::maxDepth + 1) + "]}}]}"},
        {"propertiesNotAnObject",
         R"({"templates":[{"code":"a","json":{"blocks":[{"id":"c","type":"columns","properties":{},)"
         R"("children":[{"id":"t","type":"text","properties":"x"}]}]}}]})"},
    };
    for (const BadAsset &bad : cases) {
        // Puts the case name into each failure message of this round.
        SCOPED_TRACE(bad.name);
        writeAssetText(bad.text);
        EXPECT_THROW(service.ensureDefaults(), AppException);
        // A restore has to read the asset before it deletes anything, or the built-ins would be
        // lost with nothing to replace them.
        EXPECT_THROW(service.restoreDefaults(), AppException);
        // The same failure arrives here as a message beside the records, so a caller can still
        // show the user's templates.
        const TemplateLibrary library = service.loadLibrary(true);
        ASSERT_TRUE(library.seedingError.has_value());
        EXPECT_TRUE(library.seedingError->startsWith(QStringLiteral("Template predefiniti non leggibili")));
        // Fatal when the count is wrong, because the next line reads the first record.
        ASSERT_EQ(library.records.size(), 1);
        EXPECT_EQ(library.records[0].id, mine);
    }
    // A missing file fails in the same way as an unreadable one.
    QFile::remove(assetPath);
    EXPECT_THROW(service.ensureDefaults(), AppException);
    EXPECT_EQ(service.loadLibrary(true).records.size(), 1);
    // No failed attempt stored a version, so a later good asset still counts as new.
    EXPECT_FALSE(storedVersion().isValid());
}

TEST_F(TemplateServiceTest, listPutsTheUsersNewestFirstThenBuiltInsByOrder)
{
    // "welcome" and "webinar" share order 1, so the test also covers a tie: they keep the sequence
    // of the asset.
    writeAsset({{"version", 1},
                {"templates", {entry("survey", 1, 2), entry("welcome", 1, 1), entry("webinar", 1, 1)}}});
    service.ensureDefaults();
    const qint64 older = service.saveUserTemplate({}, QStringLiteral("{}"), QStringLiteral("Vecchio"), {});
    const qint64 newer = service.saveUserTemplate({}, QStringLiteral("{}"), QStringLiteral("Nuovo"), {});
    // Both were saved within moments of each other. Fixed dates make it certain which one is
    // newer.
    db().execute(QStringLiteral("UPDATE TE01_TEMPLATES SET TE01_DATA_CREAZIONE = '2024-01-01T10:00:00.000' WHERE TE01_ID = ?"),
                 {older});
    db().execute(QStringLiteral("UPDATE TE01_TEMPLATES SET TE01_DATA_CREAZIONE = '2025-06-01T10:00:00.000' WHERE TE01_ID = ?"),
                 {newer});
    // A template with an empty document is left out of the list, while the "{}" of the two above
    // is enough to be shown.
    service.saveUserTemplate({}, QString(), QStringLiteral("Senza documento"), {});
    // A NULL document, inserted directly with the latest date. It would head the list if it were
    // not left out.
    db().execute(QStringLiteral("INSERT INTO TE01_TEMPLATES (TE01_NOME, TE01_CORPO_HTML, TE01_DATA_CREAZIONE,"
                                " TE01_JSON_BLOCCHI) VALUES ('Nullo', '', '2026-01-01T00:00:00.000', NULL)"));

    QStringList names;
    for (const TemplateRecord &record : service.list())
        names << record.name();
    EXPECT_EQ(names, (QStringList{"Nuovo", "Vecchio", "Benvenuto", "Webinar", "Sondaggio"}));

    // The first record is the user's, with no code and so no category; the third is the first of
    // the built-ins.
    const QList<TemplateRecord> records = service.list();
    EXPECT_FALSE(records[0].code.has_value());
    EXPECT_FALSE(records[0].category().has_value());
    EXPECT_EQ(records[2].code, QStringLiteral("welcome"));
    EXPECT_EQ(records[2].category(), QStringLiteral("Clienti"));
    EXPECT_EQ(records[2].subject, QStringLiteral("Oggetto welcome"));
}

TEST_F(TemplateServiceTest, renameFreezesTheNameWhileOtherBuiltInsFollowTheLanguage)
{
    // One built-in gets renamed and the other is left to follow the language.
    writeAsset({{"version", 1}, {"templates", {entry("welcome", 1, 1), entry("v2_promo_dark", 1, 2)}}});
    service.ensureDefaults();
    const qint64 before = service.saveUserTemplate({}, QStringLiteral("{}"), QStringLiteral("Mio"), {});
    // Sets one old date everywhere, so each row that a rename touches stands out.
    db().execute(QStringLiteral("UPDATE TE01_TEMPLATES SET TE01_DATA_MODIFICA = '2020-01-01T00:00:00.000'"));
    service.rename(idOf(QStringLiteral("welcome")), QStringLiteral("Saluto ai nuovi"));
    service.rename(before, QStringLiteral("Mio rinominato"));

    // Has a translation for "Benvenuto" too, which must not appear, because that template was
    // renamed. "Promozioni" and "Scuro" are separate entries, so a styled name is translated in
    // two parts and then joined.
    I18n::instance().setTables({{QStringLiteral("Promozioni"), QStringLiteral("Promotions")},
                                {QStringLiteral("Scuro"), QStringLiteral("Dark")},
                                {QStringLiteral("Benvenuto"), QStringLiteral("Welcome")}},
                               {});
    // Nothing was saved since the language changed, so a translated name must be worked out when
    // the list is read.
    const QList<TemplateRecord> records = service.list();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].name(), QStringLiteral("Mio rinominato"));
    EXPECT_TRUE(records[0].customName);
    EXPECT_EQ(records[1].name(), QStringLiteral("Saluto ai nuovi"));
    EXPECT_TRUE(records[1].customName);
    EXPECT_EQ(records[2].name(), QStringLiteral("Promotions · Dark"));
    // Two renames changed two dates; only v2_promo_dark keeps the old one.
    EXPECT_EQ(count(QStringLiteral("TE01_DATA_MODIFICA = '2020-01-01T00:00:00.000'")), 1);
}

// The functions checked here are static, so this test needs neither a database nor an asset.
TEST(TemplateCodes, namesAndCategoriesOfCodes)
{
    I18n::instance().setTables({}, {});
    struct Case
    {
        const char *code;
        const char *name;
        const char *category; // nullptr: none
    };
    // A styled code is "v2_", a category slug and a style. "v2_promo_dark" splits into promo and
    // dark. An unknown style, a missing style, a slug with an extra underscore or another prefix
    // makes the code unknown: it then serves as its own name and has no category.
    const Case cases[] = {
        {"v2_promo_dark", "Promozioni · Scuro", "Promozioni"},
        {"v2_realestate_retro", "Immobiliare · Retrò", "Immobiliare"},
        {"product_updates", "Novità del prodotto", "Newsletter"},
        {"thank_you", "Ringraziamento", "Occasioni speciali"},
        {"v2_promo_golden", "v2_promo_golden", nullptr},
        {"v2_promo", "v2_promo", nullptr},
        {"v2_real_estate_dark", "v2_real_estate_dark", nullptr},
        {"v3_promo_dark", "v3_promo_dark", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // The names hold accented letters and a middle dot, so these strings are read as UTF-8.
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(TemplateService::defaultNameOf(code), QString::fromUtf8(c.name));
        const auto category = TemplateService::categoryOfCode(code);
        EXPECT_EQ(category.has_value(), c.category != nullptr);
        // The check above does not stop the test, so this guards against reading an empty
        // optional.
        if (category && c.category) {
            EXPECT_EQ(*category, QString::fromUtf8(c.category));
        }
    }
    // These sizes give the number of shipped templates: 20 named codes, and 9 categories in 20
    // styles each.
    EXPECT_EQ(TemplateService::defaultNames().size(), 20);
    EXPECT_EQ(TemplateService::styleNames().size(), 20);
    EXPECT_EQ(TemplateService::categorySlugs().size(), 9);
    // Catches a code filed under a category that the list of categories does not offer.
    for (const auto &[code, category] : TemplateService::categoryOf())
        EXPECT_TRUE(TemplateService::categories().contains(category)) << code.toStdString();
}

TEST_F(TemplateServiceTest, textBlocksGetADeltaOnlyWhenTheyLackOne)
{
    OrderedJson blocks = OrderedJson::array();
    blocks.push_back(textBlock("noDelta", "<b>A</b>"));
    blocks.push_back(textBlock("blankDelta", "<p>B</p>"));
    // A delta of blanks only counts as missing and is replaced.
    blocks.back()["properties"]["delta"] = "  ";
    blocks.push_back(textBlock("ownDelta", "<p>C</p>"));
    // Differs from what the content would give, so an overwritten delta would show.
    blocks.back()["properties"]["delta"] = R"([{"insert":"mine\n"}])";
    // Empty content gives no delta, and the key is not added.
    blocks.push_back(textBlock("emptyContent", ""));
    // Has content but is not a text block, so it must stay as it is.
    blocks.push_back({{"id", "img"}, {"type", "image"}, {"properties", {{"content", "<p>x</p>"}}}});
    // Columns within columns: text two levels down has to be reached as well.
    OrderedJson columns = {{"id", "cols"}, {"type", "columns"}, {"properties", OrderedJson::object()}};
    // Has no "properties" at all, which an asset may leave out.
    OrderedJson inner = {{"id", "inner"}, {"type", "columns"}};
    inner["children"] = {textBlock("deep", "<i>D</i>"), {{"id", "e"}, {"type", "empty"}}};
    columns["children"] = {inner, textBlock("right", "E")};
    blocks.push_back(columns);
    OrderedJson asset = {{"templates", {entry("welcome", 1, 1)}}};
    // Replaces the single block that entry() put in.
    asset["templates"][0]["json"]["blocks"] = blocks;
    writeAsset(asset);
    service.ensureDefaults();

    // Blocks keep their sequence, so each index below is the position at which the block was
    // added.
    const OrderedJson stored = storedDocument(QStringLiteral("welcome"))["blocks"];
    // Bold text becomes an attribute of its insert, while the closing line break carries none.
    EXPECT_EQ(stored[0]["properties"]["delta"], R"([{"insert":"A","attributes":{"bold":true}},{"insert":"\n"}])");
    EXPECT_EQ(stored[1]["properties"]["delta"], R"([{"insert":"B"},{"insert":"\n"}])");
    EXPECT_EQ(stored[2]["properties"]["delta"], R"([{"insert":"mine\n"}])");
    EXPECT_FALSE(stored[3]["properties"].contains("delta"));
    EXPECT_FALSE(stored[4]["properties"].contains("delta"));
    EXPECT_EQ(stored[4]["properties"].size(), 1u);
    // The path runs from the outer columns to the inner ones and then to their first child.
    const OrderedJson &deep = stored[5]["children"][0]["children"][0];
    EXPECT_EQ(deep["properties"]["delta"], R"([{"insert":"D","attributes":{"italic":true}},{"insert":"\n"}])");
    // The empty block came without properties and is stored with an object in their place.
    EXPECT_TRUE(stored[5]["children"][0]["children"][1]["properties"].is_object());
    // Bare text without a paragraph tag still ends with a line break.
    EXPECT_EQ(stored[5]["children"][1]["properties"]["delta"], R"([{"insert":"E"},{"insert":"\n"}])");
}

// The shipped set, seeded through the service: every template is listed, named, filed under
// a category and renders to e-mail HTML.
TEST(ShippedTemplates, everyTemplateSeedsAndRenders)
{
    I18n::instance().setTables({}, {});
    QTemporaryDir dir;
    DbHelper helper{[&] { return std::optional<QString>(dir.filePath(QStringLiteral("t.db"))); }};
    // No path is given, so the service uses its default asset instead of one written by the test.
    TemplateService service(helper);
    service.ensureDefaults();
    const QList<TemplateRecord> records = service.list();
    // 20 single templates and 9 categories of 20 styles make 200. A wrong total stops the test
    // here, before the loop.
    ASSERT_EQ(records.size(), 20 + 9 * 20);

    QSet<QString> codes;
    // Collects the page look of the styled templates by category; equal looks fall together in the
    // set.
    QHash<QString, QSet<QByteArray>> looksPerCategory;
    for (const TemplateRecord &record : records) {
        ASSERT_TRUE(record.code.has_value());
        SCOPED_TRACE(record.code->toStdString());
        codes.insert(*record.code);
        // The code serves as the name only when it is unknown, so a difference proves that a name
        // was found.
        EXPECT_NE(record.name(), *record.code);
        ASSERT_TRUE(record.category().has_value());
        EXPECT_FALSE(record.subject.isEmpty());
        const OrderedJson document = Json::parse(record.jsonBlocks.toUtf8());
        EXPECT_EQ(document["v"], 2);
        EXPECT_EQ(document["pageProps"].size(), 9u);
        EXPECT_FALSE(record.jsonBlocks.contains(QStringLiteral("http://")));
        // Renders from the stored document, after seeding has added the deltas, and not from the
        // raw asset.
        const QString html = EmailHtmlGenerator::buildHtmlFromJson(record.jsonBlocks);
        EXPECT_TRUE(html.contains(QStringLiteral("email-block-wrapper")));
        // Only the "v2_" codes come in styles; the 20 single templates are not compared.
        if (record.code->startsWith(QStringLiteral("v2_")))
            looksPerCategory[*record.category()].insert(Json::dump(document["pageProps"]));
    }
    // A repeated code would make the set smaller than the list.
    EXPECT_EQ(codes.size(), records.size());
    // The other direction: each code that has a name is also shipped.
    for (const auto &[code, name] : TemplateService::defaultNames())
        EXPECT_TRUE(codes.contains(code)) << code.toStdString();
    // No two styles share their page look within a category.
    EXPECT_EQ(looksPerCategory.size(), 9);
    // 20 templates leave 20 different looks only if no two of them are equal.
    for (auto it = looksPerCategory.cbegin(); it != looksPerCategory.cend(); ++it)
        EXPECT_EQ(it.value().size(), 20) << it.key().toStdString();
}

}
