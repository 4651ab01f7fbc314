// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/bounce_account_dao.h"
#include "core/database/daos/integration_dao.h"
#include "core/database/daos/processed_messages_dao.h"
#include "dao_fixture.h"

namespace {

// Builds the model from column names, as a database row would. Without an id the map holds a null
// value, so insert() picks the id; with one, the row is replaced or updated.
BounceAccountModel mailbox(const QString &name, QVariant id = {})
{
    return BounceAccountModel::fromMap({{QStringLiteral("AC02_ID"), id},
                                        {QStringLiteral("AC02_NOME_CONFIGURAZIONE"), name},
                                        {QStringLiteral("AC02_EMAIL"), QStringLiteral("bounce@x.it")},
                                        {QStringLiteral("AC02_SERVER_IMAP_POP"), QStringLiteral("pop.x.it")},
                                        {QStringLiteral("AC02_PORTA"), 995},
                                        {QStringLiteral("AC02_USERNAME"), QStringLiteral("u")},
                                        {QStringLiteral("AC02_PASSWORD"), QStringLiteral("p")},
                                        {QStringLiteral("AC02_TIPO_PROTOCOLLO"), QStringLiteral("POP3")},
                                        {QStringLiteral("AC02_AGGIUNGI_BLOCKLIST"), 1}});
}

// The same time is written as creation and modification date. The creation date is the one that
// the tests vary to control the listing order.
IntegrationModel integration(const QString &name, const QString &created, QVariant id = {})
{
    return IntegrationModel::fromMap({{QStringLiteral("IT01_ID"), id},
                                      {QStringLiteral("IT01_TIPO"), QStringLiteral("hubspot")},
                                      {QStringLiteral("IT01_NOME_CONNESSIONE"), name},
                                      {QStringLiteral("IT01_API_KEY"), QStringLiteral("key")},
                                      {QStringLiteral("IT01_DATA_CREAZIONE"), created},
                                      {QStringLiteral("IT01_DATA_MODIFICA"), created}});
}

using AccountStoresTest = DaoTest;

TEST_F(AccountStoresTest, bounceMailboxesInsertReplaceUpdateAndDelete)
{
    BounceAccountDao dao(helper());
    const qint64 first = dao.insert(mailbox(QStringLiteral("Primo")));
    const qint64 second = dao.insert(mailbox(QStringLiteral("Secondo")));
    // A model without an id matches no row, so the update reports 0 instead of failing.
    EXPECT_EQ(dao.update(mailbox(QStringLiteral("Senza id"))), 0);

    // Inserting with an id that already exists replaces that row and returns the same id, so the
    // table still holds two rows afterwards.
    EXPECT_EQ(dao.insert(mailbox(QStringLiteral("Sostituito"), id(first))), first);
    EXPECT_EQ(dao.update(mailbox(QStringLiteral("Cambiato"), id(second))), 1);
    const QList<BounceAccountModel> all = dao.getAllAccounts();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).nomeConfigurazione, QStringLiteral("Sostituito"));
    EXPECT_EQ(all.at(1).nomeConfigurazione, QStringLiteral("Cambiato"));
    // The flag was given as the integer 1 and has to come back as a bool.
    EXPECT_TRUE(all.at(1).aggiungiBlocklist);
    EXPECT_EQ(all.at(1).password, QStringLiteral("p"));

    ProcessedMessagesDao processed(helper());
    processed.saveProcessedUids(first, {QStringLiteral("uid-1")});
    // Deleting a mailbox leaves its processed uids behind, as the check two lines down pins. That
    // makes id reuse matter: a new mailbox with the old id would inherit them.
    EXPECT_EQ(dao.deleteAccount(first), 1);
    EXPECT_EQ(dao.getAllAccounts().size(), 1);
    EXPECT_EQ(processed.getProcessedUidsForAccount(first), QSet<QString>{QStringLiteral("uid-1")});
    // AUTOINCREMENT: a new mailbox never takes the deleted one's id.
    EXPECT_GT(dao.insert(mailbox(QStringLiteral("Nuovo"))), second);
}

TEST_F(AccountStoresTest, aMailboxRowThatCannotBeReadFailsTheWholeList)
{
    BounceAccountDao dao(helper());
    dao.insert(mailbox(QStringLiteral("Buono")));
    // Written with plain SQL because the text port has to reach the table unchanged. SQLite keeps
    // text that it cannot convert to the column's type, so the fault shows up on reading.
    conn().execute(QStringLiteral("INSERT INTO AC02_ACCOUNT_BOUNCE (AC02_NOME_CONFIGURAZIONE, AC02_EMAIL, AC02_SERVER_IMAP_POP, "
                                  "AC02_PORTA, AC02_USERNAME, AC02_PASSWORD, AC02_TIPO_PROTOCOLLO) VALUES ('x', 'e', 's', 'not a port', 'u', 'p', 'POP3')"));
    // One good row was stored first. The call must throw and not return a list that silently lacks
    // the bad mailbox.
    EXPECT_ANY_THROW(dao.getAllAccounts());
}

TEST_F(AccountStoresTest, integrationsAreListedNewestFirst)
{
    IntegrationDao dao(helper());
    // The older entry is inserted first, so a listing in insertion order would fail the check
    // below.
    const qint64 older = dao.insertIntegration(integration(QStringLiteral("Vecchia"), QStringLiteral("2025-01-01T10:00:00.000")));
    const qint64 newer = dao.insertIntegration(integration(QStringLiteral("Nuova"), QStringLiteral("2025-02-01T10:00:00.000")));
    QList<qint64> ids;
    for (const IntegrationModel &i : dao.getAllIntegrations())
        ids << i.id.value_or(0);
    EXPECT_EQ(ids, (QList<qint64>{newer, older}));

    EXPECT_EQ(dao.updateIntegration(integration(QStringLiteral("Senza id"), QStringLiteral("2025-03-01T00:00:00.000"))), 0);
    // The creation date is passed again unchanged, which keeps the renamed entry last in the list;
    // the next line finds it there.
    EXPECT_EQ(dao.updateIntegration(integration(QStringLiteral("Rinominata"), QStringLiteral("2025-01-01T10:00:00.000"), id(older))), 1);
    EXPECT_EQ(dao.getAllIntegrations().last().nomeConnessione, QStringLiteral("Rinominata"));
    EXPECT_EQ(dao.deleteIntegration(newer), 1);
    // Deleting the same id again is no error and reports 0 rows.
    EXPECT_EQ(dao.deleteIntegration(newer), 0);
    EXPECT_EQ(dao.getAllIntegrations().size(), 1);
}

TEST_F(AccountStoresTest, processedUidsArePerMailboxAndStoredAgainWhenRepeated)
{
    ProcessedMessagesDao dao(helper());
    // An empty list is accepted and adds nothing to the count checked below.
    dao.saveProcessedUids(1, {});
    // The repeated "a" becomes a row of its own, hence three rows for mailbox 1, while reading
    // returns a set and folds them to two.
    dao.saveProcessedUids(1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
    dao.saveProcessedUids(2, {QStringLiteral("c")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BO02_MESSAGGI_ELABORATI WHERE BO02_ACCOUNT_ID = 1")), 3);
    EXPECT_EQ(dao.getProcessedUidsForAccount(1), (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));

    dao.clearProcessedUidsForAccount(1);
    EXPECT_TRUE(dao.getProcessedUidsForAccount(1).isEmpty());
    // Clearing is limited to the given mailbox, so the uid of mailbox 2 must survive.
    EXPECT_EQ(dao.getProcessedUidsForAccount(2), QSet<QString>{QStringLiteral("c")});
}

TEST_F(AccountStoresTest, aFailingSaveStoresNoneOfItsUids)
{
    ProcessedMessagesDao dao(helper());
    // The trigger aborts the insert of "bad" alone. It is a TEMP trigger and so belongs to this
    // connection: the DAO must write through the same one for it to fire.
    conn().execute(QStringLiteral("CREATE TEMP TRIGGER fail_uid BEFORE INSERT ON BO02_MESSAGGI_ELABORATI "
                                  "WHEN NEW.BO02_UID = 'bad' BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    // "a" comes before "bad" and is inserted by the time the error occurs. It can be gone
    // afterwards only if the whole save is rolled back.
    EXPECT_ANY_THROW(dao.saveProcessedUids(1, {QStringLiteral("a"), QStringLiteral("bad"), QStringLiteral("c")}));
    EXPECT_TRUE(dao.getProcessedUidsForAccount(1).isEmpty());
}

} // namespace
