// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a campaign's frozen recipients into a new or an existing contacts folder.
#include "core/campaigns/recipient_log_fixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Recipients frozen in a campaign are copied by the store into a contacts folder, and the tests
// then read the contact and folder tables directly to see what was written. A copy either creates
// its folder from a name or uses one chosen by id, and a flag decides whether addresses already
// there are skipped. The checks cover the defaults given to missing consents, how addresses are
// compared, and what remains after a failed insert.
class CopyRecipientsTest : public RecipientLogFixture
{
protected:
    qint64 addFolder(const QString &name)
    {
        return db().insert(QStringLiteral("CA01_CARTELLE"), {{QStringLiteral("CA01_NOME"), name}});
    }

    // Ordering by id gives insertion order, and the addresses come back exactly as stored, stray
    // blanks included, so a comparison also shows that existing contacts were not rewritten.
    QStringList emailsIn(qint64 folder)
    {
        QStringList emails;
        for (const DbRow &row : db().rawQuery(QStringLiteral("SELECT CO01_EMAIL FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ?"
                                                              " ORDER BY CO01_ID"),
                                               {folder}))
            emails << row.value(QStringLiteral("CO01_EMAIL")).toString();
        return emails;
    }

    // An absent new name means the folder is chosen by its id. The other tests do the opposite:
    // they set a name and leave the id at 0.
    CopyTarget existing(qint64 folder) { return CopyTarget{std::nullopt, folder, QStringLiteral("Clienti")}; }
};

TEST_F(CopyRecipientsTest, aNewFolderGetsContactsBuiltFromTheFrozenCopies)
{
    // The address has outer blanks and mixed case to show that a copy trims it but keeps its case.
    // The two NULL consents are there for the default values checked further down.
    const qint64 id = addRecipient(QStringLiteral("  Anna.Rossi@Example.test "),
                                   {{QStringLiteral("IN02_NOME"), QStringLiteral("Anna")},
                                    {QStringLiteral("IN02_RAGIONE_SOCIALE"), QStringLiteral("ACME")},
                                    {QStringLiteral("IN02_LOCALITA"), QStringLiteral("Roma")},
                                    {QStringLiteral("IN02_OPT_IN"), QVariant()},
                                    {QStringLiteral("IN02_CONSENSO_GDPR"), QVariant()},
                                    {QStringLiteral("IN02_CONSENSO_TRACKING"), 1},
                                    {QStringLiteral("IN02_DATA_CONSENSO"), QStringLiteral("2024-01-02T03:04:05")},
                                    {QStringLiteral("IN02_ALFPERS10"), QStringLiteral("vip")},
                                    {QStringLiteral("IN02_DATAPERS5"), QStringLiteral("2024-06-01")},
                                    {QStringLiteral("IN02_STATO_INVIO"), QStringLiteral("FALLITO")}});

    // The folder name is trimmed as well, and the outcome reports the trimmed form, the same text
    // that is stored.
    const CopyOutcome outcome = store.copyToFolder({QStringLiteral("  Falliti - Saldi  "), 0, {}}, {id}, true);

    EXPECT_EQ(outcome.inserted, 1);
    EXPECT_EQ(outcome.folderName, QStringLiteral("Falliti - Saldi"));
    const DbRow folder = *db().rawQueryFirst(QStringLiteral("SELECT * FROM CA01_CARTELLE WHERE CA01_ID = ?"), {outcome.folderId});
    EXPECT_EQ(folder.value(QStringLiteral("CA01_NOME")).toString(), QStringLiteral("Falliti - Saldi"));
    EXPECT_EQ(folder.value(QStringLiteral("CA01_ICONA")).toString(), QStringLiteral("folder"));
    // A new folder is created at the top level, with no parent.
    EXPECT_TRUE(folder.value(QStringLiteral("CA01_ID_PADRE_CA01")).isNull());

    const DbRow contact = *db().rawQueryFirst(QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ?"),
                                              {outcome.folderId});
    const DbRow snapshot = *db().rawQueryFirst(QStringLiteral("SELECT IN02_GUID FROM IN02_CONTATTI_INVIO WHERE IN02_ID = ?"), {id});
    EXPECT_EQ(contact.value(QStringLiteral("CO01_EMAIL")).toString(), QStringLiteral("Anna.Rossi@Example.test"));
    EXPECT_EQ(contact.value(QStringLiteral("CO01_NOME")).toString(), QStringLiteral("Anna"));
    EXPECT_EQ(contact.value(QStringLiteral("CO01_RAGIONE_SOCIALE")).toString(), QStringLiteral("ACME"));
    EXPECT_EQ(contact.value(QStringLiteral("CO01_LOCALITA")).toString(), QStringLiteral("Roma"));
    EXPECT_TRUE(contact.value(QStringLiteral("CO01_COGNOME")).isNull());
    // Missing consents do not share a default: an unknown opt-in becomes 1, while an unknown GDPR
    // consent becomes 0. Swapping them would record a consent nobody gave.
    EXPECT_EQ(contact.value(QStringLiteral("CO01_OPT_IN")).toInt(), 1);
    EXPECT_EQ(contact.value(QStringLiteral("CO01_CONSENSO_GDPR")).toInt(), 0);
    EXPECT_EQ(contact.value(QStringLiteral("CO01_CONSENSO_TRACKING")).toInt(), 1);
    EXPECT_EQ(contact.value(QStringLiteral("CO01_DATA_CONSENSO")).toString(), QStringLiteral("2024-01-02T03:04:05"));
    EXPECT_EQ(contact.value(QStringLiteral("CO01_ALFPERS10")).toString(), QStringLiteral("vip"));
    EXPECT_EQ(contact.value(QStringLiteral("CO01_DATAPERS5")).toString(), QStringLiteral("2024-06-01"));
    // State of the contacts screen starts fresh: the new contact is not selected and has no
    // previous folder.
    EXPECT_EQ(contact.value(QStringLiteral("CO01_SELEZIONATO")).toInt(), 0);
    EXPECT_TRUE(contact.value(QStringLiteral("CO01_ID_CARTELLA_PREV")).isNull());
    // The third group starting with 4 marks a random, version 4 GUID. Lower-casing first lets the
    // pattern accept either letter case.
    const QString guid = contact.value(QStringLiteral("CO01_GUID")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4")).match(guid.toLower()).hasMatch()) << guid.toStdString();
    // The contact must get an identity of its own; reusing the frozen copy's GUID would make two
    // records share one.
    EXPECT_NE(guid, snapshot.value(QStringLiteral("IN02_GUID")).toString());
}

TEST_F(CopyRecipientsTest, addressesTheFolderHoldsOrThisCopyAddedAreSkippedWhenAsked)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    CampaignRows::addContact(db(), QStringLiteral("Mario@Example.test"), folder);
    // Stored with a stray blank before it: still the same mailbox.
    CampaignRows::addContact(db(), QStringLiteral(" luigi@example.test"), folder);
    // Mario and luigi match contacts already in the folder once blanks and case are ignored, the
    // second Nuovo repeats one added by this same copy, and the last address is blank. Of five
    // recipients only one is left to insert.
    const QList<qint64> ids{addRecipient(QStringLiteral("mario@example.test ")), addRecipient(QStringLiteral("luigi@example.test")),
                            addRecipient(QStringLiteral("Nuovo@example.test")), addRecipient(QStringLiteral("nuovo@EXAMPLE.test")),
                            addRecipient(QStringLiteral("   "))};

    const CopyOutcome skipping = store.copyToFolder(existing(folder), ids, true);
    EXPECT_EQ(skipping.inserted, 1);
    EXPECT_EQ(skipping.folderId, folder);
    // The contacts already present keep their spelling, and of two equal addresses in the copy the
    // first one's spelling wins.
    EXPECT_EQ(emailsIn(folder), (QStringList{QStringLiteral("Mario@Example.test"), QStringLiteral(" luigi@example.test"),
                                             QStringLiteral("Nuovo@example.test")}));

    const qint64 other = addFolder(QStringLiteral("Tutti"));
    CampaignRows::addContact(db(), QStringLiteral("mario@example.test"), other);
    // With skipping off, repeats go in as well, but the blank address is still refused: 5 - 1 = 4
    // inserted, which with the one already there makes 5.
    const CopyOutcome keeping = store.copyToFolder(existing(other), ids, false);
    EXPECT_EQ(keeping.inserted, 4);
    EXPECT_EQ(emailsIn(other).size(), 5);
}

TEST_F(CopyRecipientsTest, aNewFolderWhoseRecipientsAreAllSkippedStaysEmpty)
{
    // Blank and empty addresses are both unusable, so nothing is left to insert. The folder is
    // created all the same and its id is reported.
    const QList<qint64> ids{addRecipient(QStringLiteral(" ")), addRecipient(QStringLiteral(""))};
    const CopyOutcome outcome = store.copyToFolder({QStringLiteral("Vuota"), 0, {}}, ids, true);
    EXPECT_EQ(outcome.inserted, 0);
    EXPECT_GT(outcome.folderId, 0);
    EXPECT_TRUE(emailsIn(outcome.folderId).isEmpty());
}

TEST_F(CopyRecipientsTest, longListsOfRecipientsAreReadInChunks)
{
    // The count is large enough to need several reads. With skipping on, getting all 2100 back
    // also shows that no recipient is read twice or lost between two chunks.
    const QList<qint64> ids = CampaignRows::addNumberedRecipients(db(), campaignId, 2100);
    const CopyOutcome outcome = store.copyToFolder({QStringLiteral("Tutti"), 0, {}}, ids, true);
    EXPECT_EQ(outcome.inserted, 2100);
}

TEST_F(CopyRecipientsTest, aFailingInsertLeavesNoContactOfTheCopyButKeepsTheNewFolder)
{
    const QList<qint64> ids{addRecipient(QStringLiteral("a@example.test")), addRecipient(QStringLiteral("boom@example.test"))};
    // The trigger refuses only the second address, so the failure comes after the first contact
    // has been inserted and there is something to undo. Being temporary, it lives only on this
    // connection.
    db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON CO01_CONTATTI"
                                " WHEN NEW.CO01_EMAIL = 'boom@example.test' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const qint64 before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")).toLongLong();

    // The error reaches the caller as an exception, so there is no outcome to read the folder's id
    // from.
    EXPECT_ANY_THROW(store.copyToFolder({QStringLiteral("Nuova"), 0, {}}, ids, true));

    // An unchanged total means the first contact was rolled back together with the refused one:
    // the contacts go in all or none.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")).toLongLong(), before);
    // The folder is not part of that rollback. A caller that tries again must expect a folder of
    // this name to exist already.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CA01_CARTELLE WHERE CA01_NOME = 'Nuova'")).toInt(), 1);
}

}
