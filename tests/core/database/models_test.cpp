// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_helper.h"
#include "core/database/models/bounce_account_model.h"
#include "core/database/models/contact_model.h"
#include "core/database/models/folder_model.h"
#include "core/database/models/integration_model.h"
#include "core/database/models/message_model.h"
#include "core/database/models/send_campaign_model.h"
#include "core/database/models/send_contact_snapshot_model.h"
#include "core/database/models/sender_account_model.h"
#include "core/database/daos/saved_message_dao.h"
#include "core/services/template_service.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Takes the list by value, so the caller's list keeps its order. Two key lists compared through
// this helper match whatever order the map hands its keys out in, yet a missing, extra or repeated
// key still makes them differ.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// One stored value goes under flag columns of four models. The two expectations of a case are
// reused by default rather than by field: optIn stands for the flags that default to true,
// consensoGdpr for those that default to false.
TEST(RowModels, aBooleanIsTrueOnlyForExactlyOneAndNullTakesTheDefault)
{
    struct Case
    {
        const char *name;
        QVariant stored;
        bool optIn;        // default true
        bool consensoGdpr; // default false
    };
    // Only null leads to the default. The value 2 is not null, so optIn reads false although its
    // default is true; a test for "not zero" would give true for both 2 and -1 and fail here.
    const Case cases[] = {
        {"null", QVariant(), true, false},
        {"zero", 0, false, false},
        {"one", 1, true, true},
        {"two", 2, false, false},
        {"minus one", -1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DbRow row{{"CO01_EMAIL", "a@example.com"}, {"CO01_OPT_IN", c.stored}, {"CO01_CONSENSO_GDPR", c.stored},
                        {"CO01_CONSENSO_TRACKING", c.stored}, {"CO01_SELEZIONATO", c.stored}};
        const ContactModel contact = ContactModel::fromMap(row);
        EXPECT_EQ(contact.optIn, c.optIn);
        EXPECT_EQ(contact.consensoGdpr, c.consensoGdpr);
        EXPECT_EQ(contact.consensoTracking, c.consensoGdpr);
        EXPECT_EQ(contact.selezionato, c.consensoGdpr);

        // The message id has to be in the row: without it SendCampaignModel::fromMap throws before
        // the flags can be compared.
        const DbRow campaignRow{{"IN01_ID_MESSAGGIO_ME01", 1}, {"IN01_TRACCIA_LETTURE", c.stored},
                                {"IN01_TRACCIA_CLICK", c.stored}, {"IN01_TRACKING_SOLO_CONSENSO", c.stored}};
        const SendCampaignModel campaign = SendCampaignModel::fromMap(campaignRow);
        EXPECT_EQ(campaign.tracciaLetture, c.optIn);
        EXPECT_EQ(campaign.trackingSoloConsenso, c.optIn);

        // The port is given as an integer because text in that column is a type error. Of the two
        // flags, SSL defaults to true and the blocklist flag to false, so the null case checks
        // both defaults in one model.
        const DbRow bounceRow{{"AC02_NOME_CONFIGURAZIONE", "b"}, {"AC02_EMAIL", "b@example.com"},
                              {"AC02_SERVER_IMAP_POP", "pop"}, {"AC02_PORTA", 995}, {"AC02_USERNAME", "u"},
                              {"AC02_PASSWORD", "p"}, {"AC02_TIPO_PROTOCOLLO", "POP3"}, {"AC02_SSL_TLS", c.stored},
                              {"AC02_AGGIUNGI_BLOCKLIST", c.stored}};
        const BounceAccountModel bounce = BounceAccountModel::fromMap(bounceRow);
        EXPECT_EQ(bounce.sslTls, c.optIn);
        EXPECT_EQ(bounce.aggiungiBlocklist, c.consensoGdpr);

        // A row holding nothing but the state is enough here, since an integration has no column
        // whose absence makes fromMap throw.
        EXPECT_EQ(IntegrationModel::fromMap({{"IT01_STATO", c.stored}}).stato, c.optIn);
    }
    // Neither the column nor its alias: the defaults.
    const ContactModel bare = ContactModel::fromMap({});
    EXPECT_TRUE(bare.optIn);
    EXPECT_FALSE(bare.consensoGdpr || bare.consensoTracking || bare.selezionato);
    // A contact without an e-mail column reads as empty text instead of throwing, unlike a
    // recipient snapshot, where the address is required.
    EXPECT_EQ(bare.email, QString(""));
}

// Each case names its target through a pointer to member, so one loop can check different text
// fields. Integer and boolean fields do not fit that pointer type and are checked after the loop
// through a single row made of aliases.
TEST(RowModels, contactAliasChainsTakeTheFirstNonNullKey)
{
    struct Case
    {
        const char *name;
        DbRow row;
        std::optional<QString> ContactModel::*field;
        std::optional<QString> expected;
    };
    // The chain stops at the first key whose value is not null. With CO01_NOME null, FIRST_NAME
    // "First" is taken and NOME "N" is not reached. Empty text is not null, so it stops the chain
    // and hides "First". Keys match whole: ALFPERS10 gives "y" and is not confused with ALFPERS1.
    const Case cases[] = {
        {"column wins", {{"CO01_NOME", "Col"}, {"FIRST_NAME", "First"}}, &ContactModel::nome, "Col"},
        {"null column falls through", {{"CO01_NOME", QVariant()}, {"FIRST_NAME", "First"}, {"NOME", "N"}},
         &ContactModel::nome, "First"},
        {"last alias", {{"NOME", "N"}}, &ContactModel::nome, "N"},
        {"empty text is a value", {{"CO01_NOME", ""}, {"FIRST_NAME", "First"}}, &ContactModel::nome, ""},
        {"fiscal code third alias", {{"FISCAL_CODE", "RSSMRA"}}, &ContactModel::codiceFiscale, "RSSMRA"},
        {"company", {{"COMPANY", "Acme"}}, &ContactModel::ragioneSociale, "Acme"},
        {"vat", {{"VAT", "IT123"}}, &ContactModel::partitaIva, "IT123"},
        {"zip code", {{"ZIP_CODE", "20100"}, {"CAP", "00100"}}, &ContactModel::cap, "20100"},
        {"state", {{"STATE", "MI"}}, &ContactModel::provincia, "MI"},
        {"custom field 7", {{"CUSTOM_FIELD_7", "x"}, {"ALFPERS7", "y"}}, &ContactModel::alfpers7, "x"},
        {"custom field 10 short name", {{"ALFPERS10", "y"}, {"ALFPERS1", "z"}}, &ContactModel::alfpers10, "y"},
        {"custom date 5", {{"DATAPERS5", "2024-01-01"}}, &ContactModel::datapers5, "2024-01-01"},
        {"consent date", {{"CONSENT_DATE", "2024-02-02"}}, &ContactModel::dataConsenso, "2024-02-02"},
        {"all null", {{"CO01_COGNOME", QVariant()}, {"LAST_NAME", QVariant()}}, &ContactModel::cognome, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison is between optionals, so "all null" must give no value at all; an empty
        // string would not equal std::nullopt.
        EXPECT_EQ(ContactModel::fromMap(c.row).*c.field, c.expected);
    }
    // The flag values are the opposite of the defaults: OPT_IN is 0 where the default is true, and
    // the other three are 1 where it is false. An alias that was not read would leave its default
    // behind and fail the checks below.
    const ContactModel fromAliases = ContactModel::fromMap(
        {{"ID", 4}, {"FOLDER_ID", 2}, {"ID_CARTELLA_PREV", 3}, {"GUID", "g"}, {"EMAIL", "e@example.com"},
         {"OPT_IN", 0}, {"GDPR_CONSENT", 1}, {"CONSENSO_TRACKING", 1}, {"SELECTED", 1}});
    EXPECT_EQ(fromAliases.id, 4);
    EXPECT_EQ(fromAliases.idCartella, 2);
    EXPECT_EQ(fromAliases.idCartellaPrev, 3);
    EXPECT_EQ(fromAliases.guid, QStringLiteral("g"));
    EXPECT_EQ(fromAliases.email, QStringLiteral("e@example.com"));
    EXPECT_FALSE(fromAliases.optIn);
    EXPECT_TRUE(fromAliases.consensoGdpr && fromAliases.consensoTracking && fromAliases.selezionato);
}

// fromMap does not convert between kinds. The text "5" is refused for an id although it would
// parse, and 1.0 is refused for a folder id although it is a whole number. A missing required
// column raises the same ModelTypeError.
TEST(RowModels, wrongKindsAndMissingRequiredColumnsFail)
{
    struct Case
    {
        const char *name;
        // Each read is wrapped in a function so that it runs inside EXPECT_THROW. Called directly
        // while the table is built, the first throw would end the test.
        std::function<void()> read;
    };
    const Case cases[] = {
        {"number under a text key", [] { ContactModel::fromMap({{"CO01_NOME", 5}}); }},
        {"text under an integer key", [] { ContactModel::fromMap({{"CO01_ID", "5"}}); }},
        {"text in a boolean", [] { ContactModel::fromMap({{"CO01_OPT_IN", "1"}}); }},
        {"real in an integer", [] { ContactModel::fromMap({{"CO01_ID_CARTELLA_CA01", 1.0}}); }},
        {"folder without name", [] { FolderModel::fromMap({{"CA01_ID", 1}}); }},
        {"campaign without message", [] { SendCampaignModel::fromMap({{"IN01_ID", 1}}); }},
        {"message without subject", [] { MessageModel::fromMap({{"ME01_CORPO_HTML", "b"}, {"ME01_DATA_CREAZIONE", "d"}}); }},
        {"recipient without e-mail", [] { SendContactSnapshotModel::fromMap({{"IN02_ID", 1}}); }},
        {"sender without address",
         [] { SenderAccountModel::fromMap({{"AC01_NOME_CONFIGURAZIONE", "n"}, {"AC01_TIPO_CONNESSIONE", "SMTP"}}); }},
        {"bounce with text port",
         [] {
             // The rest of the row has the right kinds, so the port is what fails: "995" is text
             // here, while the integer 995 in the same column is accepted by the boolean test
             // above.
             BounceAccountModel::fromMap({{"AC02_NOME_CONFIGURAZIONE", "b"}, {"AC02_EMAIL", "b"},
                                          {"AC02_SERVER_IMAP_POP", "p"}, {"AC02_PORTA", "995"}, {"AC02_USERNAME", "u"},
                                          {"AC02_PASSWORD", "p"}, {"AC02_TIPO_PROTOCOLLO", "POP3"}});
         }},
        {"integration with numeric type", [] { IntegrationModel::fromMap({{"IT01_TIPO", 3}}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(), ModelTypeError);
    }
}

TEST(RowModels, toMapWritesTheDocumentedKeysAndNullsButTheIdOnlyWhenSet)
{
    // These 22 names plus the ten text and five date columns added below make 37 keys. The id is
    // left out on purpose, because it is expected only when the model has one.
    QStringList contactKeys = {"CO01_ID_CARTELLA_CA01", "CO01_ID_CARTELLA_PREV", "CO01_GUID", "CO01_NOME",
                               "CO01_COGNOME", "CO01_CODICE_FISCALE", "CO01_GENERE", "CO01_DATA_NASCITA",
                               "CO01_RAGIONE_SOCIALE", "CO01_PARTITA_IVA", "CO01_EMAIL", "CO01_TELEFONO",
                               "CO01_INDIRIZZO", "CO01_CAP", "CO01_LOCALITA", "CO01_PROVINCIA", "CO01_NAZIONE",
                               "CO01_OPT_IN", "CO01_CONSENSO_GDPR", "CO01_CONSENSO_TRACKING", "CO01_DATA_CONSENSO",
                               "CO01_SELEZIONATO"};
    for (int i = 1; i <= 10; ++i)
        contactKeys << QStringLiteral("CO01_ALFPERS%1").arg(i);
    for (int i = 1; i <= 5; ++i)
        contactKeys << QStringLiteral("CO01_DATAPERS%1").arg(i);

    struct Case
    {
        const char *name;
        DbRow withoutId;
        DbRow withId;
        QString idKey;
        QStringList keys;
    };
    // The models are default-built, so nearly every optional field is unset. A toMap that skipped
    // unset fields would come up short against these lists. The campaign's group and sender links
    // are the exception: they are absent from its list and checked separately below.
    const Case cases[] = {
        {"contact", ContactModel{}.toMap(), ContactModel{.id = 9}.toMap(), "CO01_ID", contactKeys},
        {"folder", FolderModel{}.toMap(), FolderModel{.id = 9}.toMap(), "CA01_ID",
         {"CA01_ID_PADRE_CA01", "CA01_NOME", "CA01_DESCRIZIONE", "CA01_ICONA", "CA01_COLORE"}},
        {"message", MessageModel{}.toMap(), MessageModel{.id = 9}.toMap(), "ME01_ID",
         {"ME01_OGGETTO", "ME01_CORPO_HTML", "ME01_DATA_CREAZIONE"}},
        {"campaign", SendCampaignModel{}.toMap(), SendCampaignModel{.id = 9}.toMap(), "IN01_ID",
         {"IN01_ID_MESSAGGIO_ME01", "IN01_GUID", "IN01_NOME_CAMPAGNA", "IN01_DATA_PROGRAMMATA", "IN01_STATO",
          "IN01_DATA_INIZIO", "IN01_DATA_FINE", "IN01_TRACCIA_LETTURE", "IN01_TRACCIA_CLICK",
          "IN01_TRACKING_SOLO_CONSENSO"}},
        {"sender", SenderAccountModel{}.toMap(), SenderAccountModel{.id = 9}.toMap(), "AC01_ID",
         {"AC01_NOME_CONFIGURAZIONE", "AC01_TIPO_CONNESSIONE", "AC01_NOME_MITTENTE", "AC01_EMAIL_MITTENTE",
          "AC01_SERVER_SMTP", "AC01_PORTA_SMTP", "AC01_USERNAME", "AC01_PASSWORD", "AC01_API_KEY", "AC01_SSL_TLS",
          "AC01_RITARDO_INVIO_MS", "AC01_LIMITE_ORARIO", "AC01_VERIFICATO", "AC01_DESC_ERRORE"}},
        {"bounce", BounceAccountModel{}.toMap(), BounceAccountModel{.id = 9}.toMap(), "AC02_ID",
         {"AC02_NOME_CONFIGURAZIONE", "AC02_EMAIL", "AC02_SERVER_IMAP_POP", "AC02_PORTA", "AC02_USERNAME",
          "AC02_PASSWORD", "AC02_TIPO_PROTOCOLLO", "AC02_SSL_TLS", "AC02_CANCELLA_DOPO_LETTURA", "AC02_VERIFICATO",
          "AC02_DESC_ERRORE", "AC02_CANCELLA_CONTATTO", "AC02_AGGIUNGI_BLOCKLIST"}},
        {"integration", IntegrationModel{}.toMap(), IntegrationModel{.id = 9}.toMap(), "IT01_ID",
         {"IT01_TIPO", "IT01_NOME_CONNESSIONE", "IT01_URL_ENDPOINT", "IT01_API_KEY", "IT01_API_SECRET",
          "IT01_EXTRA_CONFIG", "IT01_DATA_ULTIMA_SINC", "IT01_STATO", "IT01_DATA_CREAZIONE", "IT01_DATA_MODIFICA"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are compared in full, so an additional key fails just as a missing one does.
        // Leaving out an unset id matters for inserts: the map then carries no id, and the
        // database assigns one.
        EXPECT_EQ(sorted(c.withoutId.keys()), sorted(c.keys));
        EXPECT_EQ(sorted(c.withId.keys()), sorted(c.keys + QStringList{c.idKey}));
        EXPECT_EQ(c.withId.value(c.idKey).toLongLong(), 9);
    }
    // The campaign's optional links appear only when set; the flags are integers.
    const DbRow linked = SendCampaignModel{.idGruppo = 3, .tracciaClick = false, .idMittente = 4}.toMap();
    EXPECT_EQ(linked.value("IN01_ID_GRUPPO_GC01").toLongLong(), 3);
    EXPECT_EQ(linked.value("IN01_ID_MITTENTE_AC01").toLongLong(), 4);
    EXPECT_EQ(linked.value("IN01_TRACCIA_CLICK"), QVariant(qlonglong(0)));
    // A campaign without a GUID writes null. Only the contact, in the next test, has one generated
    // in toMap.
    EXPECT_TRUE(linked.value("IN01_GUID").isNull());
}

TEST(RowModels, contactToMapFillsAMissingGuidFreshEachTimeWithoutChangingTheModel)
{
    // The anchors make this match a bare lower-case UUID, so one in braces would fail. The third
    // group must start with 4, the version digit, and the fourth with 8, 9, a or b, the variant.
    static const QRegularExpression uuidV4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const ContactModel contact{.email = "a@example.com", .consensoTracking = true};
    // toMap generates the GUID in the map alone and leaves the model's guid unset, so two calls on
    // one model give two different GUIDs. Code that needs the same GUID in two places must set it
    // on the model first, or take it from one map.
    const DbRow first = contact.toMap();
    const DbRow second = contact.toMap();
    EXPECT_TRUE(uuidV4.match(first.value("CO01_GUID").toString()).hasMatch());
    EXPECT_NE(first.value("CO01_GUID"), second.value("CO01_GUID"));
    EXPECT_FALSE(contact.guid.has_value());
    EXPECT_EQ(first.value("CO01_CONSENSO_TRACKING"), QVariant(qlonglong(1)));
    EXPECT_EQ(first.value("CO01_OPT_IN"), QVariant(qlonglong(1)));
    EXPECT_TRUE(first.value("CO01_NOME").isNull());
    // A GUID that is already set passes through unchanged, so writing back a loaded contact does
    // not change its identity.
    EXPECT_EQ(ContactModel{.guid = "kept"}.toMap().value("CO01_GUID").toString(), QStringLiteral("kept"));
}

TEST(RowModels, copyWithKeepsWhatIsNotGivenAndNeverMovesAContact)
{
    // The folder and previous folder are set to different values, 5 and 2, so that a copy that
    // lost or swapped them would show.
    const ContactModel original{.id = 1, .idCartella = 5, .idCartellaPrev = 2, .nome = "Anna", .email = "a@example.com",
                                .optIn = true, .alfpers3 = "x"};
    const ContactModel edited = original.copyWith({.email = std::nullopt, .optIn = false, .alfpers3 = "y"});
    EXPECT_EQ(edited.email, QStringLiteral("a@example.com"));
    EXPECT_EQ(edited.nome, QStringLiteral("Anna"));
    EXPECT_FALSE(edited.optIn);
    EXPECT_EQ(edited.alfpers3, QStringLiteral("y"));
    EXPECT_EQ(edited.idCartella, 5);
    EXPECT_EQ(edited.idCartellaPrev, 2);
    EXPECT_EQ(original.copyWith({}), original);
    EXPECT_EQ(original.copyWith({.id = 7, .guid = "g"}).id, 7);

    // Changing verificato does not touch descErrore: going from 2 to 1 keeps the text "old". A
    // caller that records a new state must supply the text as well if the earlier one no longer
    // applies.
    const SenderAccountModel account{.id = 3, .verificato = 2, .descErrore = "old"};
    const SenderAccountModel passed = account.copyWith({.verificato = 1});
    EXPECT_EQ(passed.id, 3);
    EXPECT_EQ(passed.verificato, 1);
    EXPECT_EQ(passed.descErrore, QStringLiteral("old"));
    EXPECT_EQ(account.copyWith({.verificato = 2, .descErrore = "timeout"}).descErrore, QStringLiteral("timeout"));
    EXPECT_EQ(BounceAccountModel{.verificato = 0}.copyWith({.id = 8, .verificato = 1}).id, 8);

    // For an integration, copyWith takes a single value, the last sync time, rather than a set of
    // fields. The rule is the same: no value keeps the present one.
    const IntegrationModel integration{.dataUltimaSinc = "2025-01-01T00:00:00.000"};
    EXPECT_EQ(integration.copyWith("2025-02-01T00:00:00.000").dataUltimaSinc, QStringLiteral("2025-02-01T00:00:00.000"));
    EXPECT_EQ(integration.copyWith(std::nullopt).dataUltimaSinc, integration.dataUltimaSinc);
}

TEST(RowModels, exportMapHasItsThirtyThreeKeysInOrder)
{
    // The order is part of the contract, so the lists are compared unsorted, unlike the toMap
    // keys. These 18 names plus ten custom fields and five custom dates give the 33 keys.
    QStringList expected = {"first_name", "last_name", "tax_code", "gender", "birth_date", "company_name",
                            "vat_number", "email", "phone", "address", "postal_code", "city", "province",
                            "country", "opt_in", "gdpr_consent", "tracking_consent", "consent_date"};
    for (int i = 1; i <= 10; ++i)
        expected << QStringLiteral("custom_field_%1").arg(i);
    for (int i = 1; i <= 5; ++i)
        expected << QStringLiteral("custom_date_%1").arg(i);

    // id, guid and selezionato are set on the model but have no key in the expected list, so the
    // export must leave them out even when they hold a value.
    const ContactModel contact{.id = 1, .guid = "g", .nome = "Anna", .email = "a@example.com", .cap = "20100",
                               .optIn = true, .consensoGdpr = false, .selezionato = true, .alfpers10 = "ten",
                               .datapers1 = "2024-01-01"};
    const OrderedFields fields = contact.toExportMap();
    QStringList keys;
    for (const auto &field : fields)
        keys << field.first;
    EXPECT_EQ(keys.size(), 33);
    EXPECT_EQ(keys, expected);
    // The positions follow from the list above. The 18 fixed keys take 0 to 17, so custom_field_1
    // is at 18, custom_field_10 at 27 and custom_date_1 at 28.
    EXPECT_EQ(fields[0].second.toString(), QStringLiteral("Anna"));
    // An unset last name still takes its place, with a null value. If it were dropped, every later
    // position would shift by one.
    EXPECT_TRUE(fields[1].second.isNull());
    EXPECT_EQ(fields[7].second.toString(), QStringLiteral("a@example.com"));
    EXPECT_EQ(fields[10].second.toString(), QStringLiteral("20100"));
    EXPECT_EQ(fields[14].second, QVariant(qlonglong(1)));
    EXPECT_EQ(fields[15].second, QVariant(qlonglong(0)));
    EXPECT_EQ(fields[27].second.toString(), QStringLiteral("ten"));
    EXPECT_EQ(fields[28].second.toString(), QStringLiteral("2024-01-01"));
}

TEST(RowModels, campaignAndIntegrationDefaultsForNullColumns)
{
    // A null campaign name and state are replaced by fixed texts instead of empty ones. The three
    // tracking columns are not in the row at all and still read as true.
    const SendCampaignModel campaign = SendCampaignModel::fromMap(
        {{"IN01_ID_MESSAGGIO_ME01", 2}, {"IN01_NOME_CAMPAGNA", QVariant()}, {"IN01_STATO", QVariant()}});
    EXPECT_EQ(campaign.nomeCampagna, QStringLiteral("Campagna Senza Nome"));
    EXPECT_EQ(campaign.stato, QStringLiteral("PROGRAMMATO"));
    EXPECT_TRUE(campaign.tracciaLetture && campaign.tracciaClick && campaign.trackingSoloConsenso);

    // A null hourly limit and an absent verificato both come out as 0, while the delay that is
    // present keeps its 1500.
    const SenderAccountModel account = SenderAccountModel::fromMap(
        {{"AC01_NOME_CONFIGURAZIONE", "n"}, {"AC01_TIPO_CONNESSIONE", "SMTP"}, {"AC01_EMAIL_MITTENTE", "s@example.com"},
         {"AC01_LIMITE_ORARIO", QVariant()}, {"AC01_RITARDO_INVIO_MS", 1500}});
    EXPECT_EQ(account.limiteOrario, 0);
    EXPECT_EQ(account.ritardoInvioMs, 1500);
    EXPECT_EQ(account.verificato, 0);

    // A recipient's tracking consent is kept as a number: 2 stays 2 here, whereas the same value
    // in a contact's consent column reads as false. FIRST_NAME would fill a contact's nome but is
    // ignored for a recipient.
    const SendContactSnapshotModel recipient = SendContactSnapshotModel::fromMap(
        {{"IN02_EMAIL", "r@example.com"}, {"IN02_CONSENSO_TRACKING", 2}, {"IN02_ALFPERS4", "quattro"}, {"FIRST_NAME", "x"}});
    EXPECT_EQ(recipient.consensoTracking, 2); // the integer itself
    EXPECT_EQ(recipient.alfpers4, QStringLiteral("quattro"));
    EXPECT_FALSE(recipient.nome.has_value()); // no aliases
    // An absent consent stays without a value, so it can be told apart from a stored 0.
    EXPECT_FALSE(SendContactSnapshotModel::fromMap({{"IN02_EMAIL", "r"}}).consensoTracking.has_value());
}

// Collects the main column of each field in a model's table. Aliases are left out because they are
// names used by queries and imports, and the schema comparison below would report them as unknown
// columns.
template <class M>
QSet<QString> columnsOf(const FieldTable<M> &table)
{
    QSet<QString> columns;
    for (const Field<M> &field : table)
        columns.insert(field.column);
    return columns;
}

QSet<QString> schemaColumns(DbConnection &db, const QString &table)
{
    QSet<QString> columns;
    for (const DbRow &row : db.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        columns.insert(row.value(QStringLiteral("name")).toString());
    return columns;
}

// A column missing from a table, or one the schema does not have, shows here before it shows
// as a field that silently never loads.
TEST(RowModels, fieldTablesNameColumnsTheSchemaHas)
{
    // The directory is declared before the helper so that it is destroyed after it. The helper's
    // path function refers to dir, and the folder with the database file is deleted when dir goes
    // out of scope.
    QTemporaryDir dir;
    DbHelper helper([&]() -> std::optional<QString> { return dir.filePath(QStringLiteral("m.db")); });
    // The file does not exist yet at this point. Asking for the connection is all the test does to
    // get a database with its tables in place.
    DbConnection &db = helper.database();
    struct Case
    {
        const char *table;
        QSet<QString> columns;
        bool everyColumn; // the model holds the whole row
    };
    // The saved-message table is covered by two models together, so their column sets are joined
    // before the comparison. The last four entries hold only part of their row, which is why a
    // schema column they lack is no failure.
    const Case cases[] = {
        {"CO01_CONTATTI", columnsOf(ContactModel::fields()), true},
        {"CA01_CARTELLE", columnsOf(FolderModel::fields()), true},
        {"ME01_MESSAGGI_INVIATI", columnsOf(MessageModel::fields()), true},
        {"AC01_ACCOUNT_MITTENTI", columnsOf(SenderAccountModel::fields()), true},
        {"AC02_ACCOUNT_BOUNCE", columnsOf(BounceAccountModel::fields()), true},
        {"IT01_INTEGRAZIONI", columnsOf(IntegrationModel::fields()), true},
        {"IN01_INVII", columnsOf(SendCampaignModel::fields()), false},
        {"IN02_CONTATTI_INVIO", columnsOf(SendContactSnapshotModel::fields()), false},
        {"ME02_MESSAGGI_SALVATI", columnsOf(SavedMessage::fields()) + columnsOf(SavedMessageRow::fields()), false},
        {"TE01_TEMPLATES", columnsOf(TemplateRecord::fields()), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QSet<QString> schema = schemaColumns(db, QString::fromLatin1(c.table));
        // First direction: a column the model names must exist in the table. When the check fails,
        // the message lists just the names the schema does not have.
        EXPECT_TRUE(schema.contains(c.columns)) << QStringList((c.columns - schema).values()).join(' ').toStdString();
        // Second direction, for whole-row models only: a column added to the table without a
        // matching field fails here, and the message names it.
        if (c.everyColumn) {
            EXPECT_EQ(c.columns, schema) << QStringList((schema - c.columns).values()).join(' ').toStdString();
        }
    }
}

// What the contacts grid and the import mapping read: every grid column but the selection box
// and the tag badge is a contact field with a label, and the recipient copy carries the same
// personal fields under its own columns.
TEST(RowModels, contactFieldsCarryTheirKindExportKeyAndLabel)
{
    const FieldTable<ContactModel> &fields = ContactModel::fields();
    const Field<ContactModel> *company = fields.byName(QStringLiteral("ragioneSociale"));
    // ASSERT ends the test here if the lookup fails, since the lines below use the pointer. byName
    // returns a null pointer for an unknown name, as the "nosuchfield" check shows.
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->column, QStringLiteral("CO01_RAGIONE_SOCIALE"));
    EXPECT_EQ(company->exportKey, QStringLiteral("company_name"));
    EXPECT_STREQ(company->label, "Azienda");
    EXPECT_EQ(company->kind, FieldKind::Text);
    EXPECT_EQ(fields.byColumn(QStringLiteral("CO01_OPT_IN"))->kind, FieldKind::Flag);
    EXPECT_EQ(fields.byColumn(QStringLiteral("CO01_DATAPERS3"))->kind, FieldKind::Date);
    EXPECT_EQ(fields.byName(QStringLiteral("idCartella"))->kind, FieldKind::Reference);
    EXPECT_EQ(fields.byName(QStringLiteral("nosuchfield")), nullptr);
    // A field can read its own value out of a model. A flag comes back as 1, the same form toMap
    // writes.
    EXPECT_EQ(fields.byName(QStringLiteral("selezionato"))->value(ContactModel{.selezionato = true}), QVariant(qlonglong(1)));

    // These are member names, not column names. With the custom fields added below there are 33 of
    // them, as many as the export has keys, and each must have both a label and an export key.
    QStringList gridKeys = {"cognome", "nome", "email", "ragioneSociale", "codiceFiscale", "partitaIva", "genere",
                            "dataNascita", "telefono", "indirizzo", "cap", "localita", "provincia", "nazione",
                            "optIn", "consensoGdpr", "consensoTracking", "dataConsenso"};
    for (int i = 1; i <= 10; ++i)
        gridKeys << QStringLiteral("alfpers%1").arg(i);
    for (int i = 1; i <= 5; ++i)
        gridKeys << QStringLiteral("datapers%1").arg(i);
    for (const QString &key : gridKeys) {
        SCOPED_TRACE(key.toStdString());
        const Field<ContactModel> *field = fields.byName(key);
        ASSERT_NE(field, nullptr);
        EXPECT_NE(field->label, nullptr);
        EXPECT_FALSE(field->exportKey.isEmpty());
    }
    EXPECT_STREQ(fields.byName(QStringLiteral("localita"))->label, "Località");

    // Fields of the two models are paired by member name, so renaming a member on one side only
    // makes the lookup fail here.
    for (const Field<SendContactSnapshotModel> &recipient : SendContactSnapshotModel::fields()) {
        const Field<ContactModel> *contact = fields.byName(QString::fromLatin1(recipient.name));
        ASSERT_NE(contact, nullptr) << recipient.name;
        // For example, IN02_ALFPERS4 and CO01_ALFPERS4 both leave ALFPERS4 once the first five
        // characters are gone.
        EXPECT_EQ(recipient.column.mid(5), contact->column.mid(5)) << recipient.name; // past "IN02_" / "CO01_"
        EXPECT_TRUE(recipient.aliases.isEmpty());
    }
}

// Stores read rows by position; fromMap reads a row map. Both follow one set of rules: the same
// rows give the same models, and the same faults the same error.
TEST(RowModels, readingQueryColumnsByPositionAgreesWithReadingARowMap)
{
    QTemporaryDir dir;
    DbHelper helper([&]() -> std::optional<QString> { return dir.filePath(QStringLiteral("m.db")); });
    DbConnection &db = helper.database();
    // Turns a read into a pair of models and error text, so that a read that throws can be
    // compared like one that succeeds. Only ModelTypeError is caught; another exception leaves the
    // lambda and fails the test.
    const auto outcome = [](const std::function<QList<ContactModel>()> &read) -> std::pair<QList<ContactModel>, std::string> {
        try {
            return {read(), {}};
        } catch (const ModelTypeError &error) {
            return {{}, error.what()};
        }
    };
    // The first four queries should give models: whole rows, aliases with nulls to skip, a column
    // named twice, and out-of-range numbers. The last four put the wrong kind under a key,
    // including one reached only after a null column: CO01_NOME is null, so the integer 5 under
    // FIRST_NAME is what gets read.
    const char *queries[] = {
        "SELECT * FROM CO01_CONTATTI ORDER BY CO01_ID",
        "SELECT CO01_ID AS ID, NULL AS CO01_NOME, 'Primo' AS FIRST_NAME, 'Nome' AS NOME, CO01_EMAIL AS EMAIL,"
        " 0 AS OPT_IN, 1 AS GDPR_CONSENT, NULL AS CO01_CAP, 'Z' AS ZIP_CODE FROM CO01_CONTATTI ORDER BY CO01_ID",
        "SELECT 'first' AS CO01_NOME, 'second' AS CO01_NOME, 'x@example.com' AS CO01_EMAIL",
        "SELECT 7 AS CO01_SELEZIONATO, -3 AS CO01_ID_CARTELLA_CA01",
        "SELECT 1.5 AS CO01_NOME",
        "SELECT NULL AS CO01_NOME, 5 AS FIRST_NAME",
        "SELECT X'00' AS CO01_ID_CARTELLA_CA01",
        "SELECT '3' AS CO01_OPT_IN",
    };
    for (const char *sql : queries) {
        SCOPED_TRACE(sql);
        // The same SQL is run twice, once through the reader that works by column position and
        // once through row maps. A rule changed in one reader alone shows up as a difference here.
        const auto byPosition = outcome([&] { return readModels<ContactModel>(db, QString::fromUtf8(sql)); });
        const auto byMap = outcome([&] {
            QList<ContactModel> models;
            for (const DbRow &row : db.rawQuery(QString::fromUtf8(sql)))
                models << ContactModel::fromMap(row);
            return models;
        });
        // The error texts must be equal too, not just the fact that both readers failed.
        EXPECT_EQ(byPosition.second, byMap.second);
        EXPECT_EQ(byPosition.first, byMap.first);
        // Two empty results without an error would agree without proving anything, for instance if
        // the contacts table had no rows. This makes each query yield a model or an error.
        EXPECT_FALSE(byPosition.first.isEmpty() && byPosition.second.empty());
    }
    // The indexes 1 and 2 used from here on refer to positions in the queries array, so a query
    // inserted before them would change what is checked.
    const QList<ContactModel> aliased = readModels<ContactModel>(db, QString::fromUtf8(queries[1]));
    EXPECT_EQ(aliased.value(0).nome, QStringLiteral("Primo"));
    EXPECT_EQ(aliased.value(0).cap, QStringLiteral("Z"));
    EXPECT_FALSE(aliased.value(0).optIn);
    // When a column name appears twice the later value wins, as it does when a map entry is
    // overwritten. The positional reader has to follow that rule.
    EXPECT_EQ(readModels<ContactModel>(db, QString::fromUtf8(queries[2])).value(0).nome, QStringLiteral("second"));
    // No row has a negative id, so this shows that readModel reports "no row" as an empty optional
    // rather than as a default-built contact.
    EXPECT_FALSE(readModel<ContactModel>(db, QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID = -5")).has_value());
}

TEST(RowModels, senderDisplayNameAndKindLabels)
{
    // The sender name is trimmed and preferred. If it is blank after trimming, or not set, the
    // trimmed configuration name is used. The extra parentheses are needed because the macro would
    // otherwise split its arguments at the comma inside the braces.
    EXPECT_EQ((SenderAccountModel{.nomeConfigurazione = " Conf ", .nomeMittente = "  Ufficio  "}.displayName()),
              QStringLiteral("Ufficio"));
    EXPECT_EQ((SenderAccountModel{.nomeConfigurazione = " Conf ", .nomeMittente = "   "}.displayName()),
              QStringLiteral("Conf"));
    EXPECT_EQ((SenderAccountModel{.nomeConfigurazione = "Conf"}.displayName()), QStringLiteral("Conf"));

    // Known codes are matched without regard to case: "RELAYMARK" and "brevo" both find their
    // label. An unknown code is returned exactly as given, so "Other_Kind" keeps its capitals and
    // an empty code stays empty.
    const std::pair<const char *, const char *> labels[] = {
        {"brevo", "Brevo"},           {"RELAYMARK", "Relaymark"}, {"sendquay", "Sendquay"},
        {"TurboSMTP", "turboSMTP"},   {"sendgrid", "SendGrid"},   {"MAILJET", "Mailjet"},
        {"smtp2go", "SMTP2GO"},       {"mailgun", "Mailgun"},     {"amazon_ses", "Amazon SES"},
        {"mailtrap", "Mailtrap"},     {"smtp", "SMTP Standard"},  {"custom", "custom"},
        {"Other_Kind", "Other_Kind"}, {"", ""},
    };
    for (const auto &[code, label] : labels) {
        SCOPED_TRACE(code);
        EXPECT_EQ(SenderAccountModel::formatTipoConnessione(QString::fromUtf8(code)), QString::fromUtf8(label));
    }
}

TEST(RowModels, folderColourAndIcon)
{
    struct ColourCase
    {
        const char *name;
        std::optional<QString> colore;
        std::optional<QRgb> expected;
    };
    // Colours are 0xAARRGGBB. Six digits get alpha FF, so "3b82f6" becomes 0xFF3B82F6, while eight
    // digits bring their own alpha. "#FFF" is not expanded as in CSS: it is read as the plain
    // number 0x00000FFF, with alpha 0. Signs and a 0x prefix are refused although a general number
    // parser may accept them.
    const ColourCase colours[] = {
        {"six digits are opaque", "#3b82f6", 0xFF3B82F6},
        {"spaces and hashes", " ##3B82F6 ", 0xFF3B82F6},
        {"eight digits carry alpha", "#803B82F6", 0x803B82F6},
        {"other length parsed as is", "#FFF", 0x00000FFF},
        {"null", std::nullopt, std::nullopt},
        {"blank", "  ", std::nullopt},
        {"only a hash", "#", std::nullopt},
        {"not hexadecimal", "#zzzzzz", std::nullopt},
        {"a sign is not a digit", "#-12345", std::nullopt},
        {"a 0x prefix is not a digit", "0x3B82F6", std::nullopt},
    };
    for (const ColourCase &c : colours) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FolderModel{.colore = c.colore}.displayColor(), c.expected);
    }
    // Icon keys are matched exactly, unlike the sender codes: "Star" with a capital falls back to
    // folder_open, as do empty and unknown keys.
    const std::pair<const char *, const char *> icons[] = {
        {"label", "label_outline"}, {"star", "star_border"},     {"rocket", "rocket_launch"},
        {"group", "group"},         {"person", "person_outline"}, {"Star", "folder_open"},
        {"", "folder_open"},        {"folder", "folder_open"},
    };
    for (const auto &[key, icon] : icons) {
        SCOPED_TRACE(key);
        EXPECT_EQ(FolderModel{.icona = QString::fromUtf8(key)}.displayIcon(), QString::fromUtf8(icon));
    }
}

// Rows straight from the schema map cleanly, and NULL texts with a default come back as empty text.
TEST(RowModels, schemaRowsRoundTripThroughTheModels)
{
    QTemporaryDir dir;
    DbHelper helper([&]() -> std::optional<QString> { return dir.filePath(QStringLiteral("m.db")); });
    DbConnection &db = helper.database();

    const DbRows contacts = db.rawQuery(QStringLiteral("SELECT * FROM CO01_CONTATTI ORDER BY CO01_ID"));
    // A new database already holds 15 contacts. The count is asserted first because the next line
    // reads the first row.
    ASSERT_EQ(contacts.size(), 15);
    const ContactModel first = ContactModel::fromMap(contacts[0]);
    // The whole map is compared, id included. This can hold only if the stored row has a GUID,
    // since toMap would otherwise put a newly generated one in its place.
    EXPECT_EQ(first.toMap(), contacts[0]);

    // Description and icon are stored as null explicitly, so that the steps below can follow what
    // one read and one write do to them.
    const qint64 folderId = db.insert(QStringLiteral("CA01_CARTELLE"),
                                      {{"CA01_NOME", "Nuda"}, {"CA01_DESCRIZIONE", QVariant()}, {"CA01_ICONA", QVariant()}});
    FolderModel folder = FolderModel::fromMap(
        *db.rawQueryFirst(QStringLiteral("SELECT * FROM CA01_CARTELLE WHERE CA01_ID = ?"), {folderId}));
    // Writing the folder back replaces the nulls with empty text, because fromMap had already
    // turned them into empty strings. Loading and saving a row unchanged can therefore still alter
    // what is stored.
    db.update(QStringLiteral("CA01_CARTELLE"), folder.toMap(), QStringLiteral("CA01_ID = ?"), {folderId});
    const DbRow stored = *db.rawQueryFirst(QStringLiteral("SELECT * FROM CA01_CARTELLE WHERE CA01_ID = ?"), {folderId});
    // The type check is what tells empty text from null; toString() gives an empty string for
    // both.
    EXPECT_EQ(stored.value("CA01_DESCRIZIONE").typeId(), QMetaType::QString);
    EXPECT_EQ(stored.value("CA01_DESCRIZIONE").toString(), QString(""));
    EXPECT_EQ(stored.value("CA01_ICONA").toString(), QString(""));
    EXPECT_EQ(FolderModel::fromMap(stored).displayIcon(), QStringLiteral("folder_open"));

    const IntegrationModel integration = IntegrationModel::fromMap({{"IT01_TIPO", QVariant()}});
    EXPECT_EQ(integration.toMap().value("IT01_TIPO").typeId(), QMetaType::QString);
    EXPECT_EQ(integration.toMap().value("IT01_TIPO").toString(), QString(""));

    // The model has no id, so toMap omits that key and insert returns the one the database
    // assigned. The read below must find the same number.
    const qint64 accountId = db.insert(QStringLiteral("AC01_ACCOUNT_MITTENTI"),
                                       SenderAccountModel{.nomeConfigurazione = "Principale",
                                                          .tipoConnessione = "SMTP",
                                                          .emailMittente = "news@example.com",
                                                          .portaSmtp = 587,
                                                          .limiteOrario = 100}
                                           .toMap());
    const SenderAccountModel account = SenderAccountModel::fromMap(
        *db.rawQueryFirst(QStringLiteral("SELECT * FROM AC01_ACCOUNT_MITTENTI WHERE AC01_ID = ?"), {accountId}));
    EXPECT_EQ(account.id, accountId);
    EXPECT_EQ(account.portaSmtp, 587);
    EXPECT_EQ(account.limiteOrario, 100);
    // The SSL setting was not given and comes back as 0 from the stored row. This differs from a
    // bounce account, where a null SSL column reads as true.
    EXPECT_EQ(account.sslTls, 0);
}

}
