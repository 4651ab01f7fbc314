// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/contact_history.h"
#include "support/campaign_rows.h"
#include "ui/contacts/contact_details_panel.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace CampaignRows;

// Campaign rows for one address in mixed case, each recipient row's state, date and marks set
// as delivery and tracking would leave them.
class ContactDetailsPanelTest : public ::testing::Test
{
protected:
    ContactDetailsPanelTest()
        : store(database.helper())
    {
    }

    // Each call creates its own message and campaign, so each adds one separate entry to the
    // history of that address. The state and the date are QVariants so that a null can be stored,
    // as for a message not yet sent. The returned id is that of the recipient row, which addClick
    // needs.
    qint64 recipient(const QString &campaignName, const QString &subject, const QString &email, const QVariant &state,
                     const QVariant &sentAt, int read = 0, int clicked = 0)
    {
        const qint64 message = addMessage(database.db(), subject, QStringLiteral("<p>x</p>"));
        Campaign campaign;
        campaign.messageId = message;
        campaign.name = campaignName;
        const qint64 id = addCampaign(database.db(), campaign);
        const qint64 row = addRecipients(database.db(), id, {Recipient{email}}).first();
        database.db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_STATO_INVIO = ?, IN02_DATA_INVIO = ?,"
                                             " IN02_LETTO = ?, IN02_CLICCATO = ? WHERE IN02_ID = ?"),
                              {state, sentAt, read, clicked, row});
        return row;
    }

    // Records the click only in the table of clicks and leaves the mark on the recipient row at 0,
    // so a test can check that the history finds it there.
    void addClick(qint64 row)
    {
        database.db().execute(QStringLiteral("INSERT INTO ST02_CLICK (ST02_ID_CONTATTO_INVIO_IN02, ST02_URL_CLICCATO, ST02_DATA_CLICK)"
                                             " VALUES (?, 'https://x.test', '2026-01-01T10:00:00.000')"),
                              {row});
    }

    // Collects the labels that share an object name. The history creates one such label per entry,
    // so the list also shows the order of the entries.
    static QStringList texts(const QWidget &panel, const QString &name)
    {
        QStringList found;
        for (const QLabel *label : panel.findChildren<QLabel *>(name))
            found.append(label->text());
        return found;
    }

    // The spy is connected before isLoading is checked, and no events run in between, so the
    // signal cannot be missed. A panel that has already loaded is not waited for, as its signal
    // would not come again. The last processEvents lets pending events run before the labels are
    // read.
    static void waitForHistory(ContactDetailsPanel &panel)
    {
        QSignalSpy shown(&panel, &ContactDetailsPanel::historyShown);
        if (panel.isLoading()) {
            ASSERT_TRUE(shown.wait(5000));
        }
        QCoreApplication::processEvents();
    }

    // Declared before the store, which is built from its helper and must be destroyed first.
    TestDatabase database;
    ContactHistoryStore store;
};

ContactModel contact(qint64 id, const QString &email)
{
    ContactModel c;
    c.id = id;
    c.email = email;
    return c;
}

}

// The rows are added out of date order and with the address in three spellings, so the result
// depends on sorting and on ignoring case, not on how they were inserted.
TEST_F(ContactDetailsPanelTest, historyIsNewestFirstWithItsMarks)
{
    recipient(QStringLiteral("Autunno"), QStringLiteral("Oggetto A"), QStringLiteral("Anna@Example.it"), QStringLiteral("INVIATO"),
              QStringLiteral("2026-10-01T09:00:00.000"), 1);
    // Without a campaign name the entry takes the message subject as its title. Its read and click
    // marks are both 0; only the click row added next tells that the link was used.
    const qint64 clicked = recipient(QString(), QStringLiteral("Solo oggetto"), QStringLiteral("anna@example.it"),
                                     QStringLiteral("FALLITO"), QStringLiteral("2026-11-01T09:00:00.000"));
    addClick(clicked);
    // Not sent yet, so it has no date. It sorts after the dated entries, and its subtitle ends
    // after the dash.
    recipient(QStringLiteral("Inverno"), QStringLiteral("Oggetto C"), QStringLiteral("ANNA@EXAMPLE.IT"), QStringLiteral("DA_INVIARE"),
              QVariant());
    // The newest row of all, but for another address. If the address filter failed, it would
    // appear first.
    recipient(QStringLiteral("Altro"), QStringLiteral("Altro"), QStringLiteral("bruno@example.it"), QStringLiteral("INVIATO"),
              QStringLiteral("2026-12-01T09:00:00.000"));

    // The spaces around the address must be ignored. The id 7 matches nothing in the campaign
    // rows: the history is found by address.
    ContactModel anna = contact(7, QStringLiteral(" anna@example.it "));
    anna.nome = QStringLiteral("anna");
    anna.cognome = QStringLiteral("rossi");
    anna.ragioneSociale = QString();
    ContactDetailsPanel panel(store, anna, [] {});
    // Reading starts in the constructor and finishes later, so the panel is still loading here.
    EXPECT_TRUE(panel.isLoading());
    waitForHistory(panel);
    ASSERT_EQ(panel.history().size(), 3);
    EXPECT_EQ(texts(panel, QStringLiteral("historyTitle")),
              (QStringList{QStringLiteral("Solo oggetto"), QStringLiteral("Autunno"), QStringLiteral("Inverno")}));
    EXPECT_EQ(texts(panel, QStringLiteral("historySubtitle")),
              (QStringList{QStringLiteral("FALLITO - 2026-11-01T09:00:00.000"), QStringLiteral("INVIATO - 2026-10-01T09:00:00.000"),
                           QStringLiteral("DA_INVIARE - ")}));
    // A click without a recorded open counts as read too.
    QStringList reads, clicks;
    for (const QLabel *badge : panel.findChildren<QLabel *>(QStringLiteral("readBadge")))
        reads.append(badge->toolTip());
    for (const QLabel *badge : panel.findChildren<QLabel *>(QStringLiteral("clickBadge")))
        clicks.append(badge->toolTip());
    // In the order of the titles: the first entry counts as read only through its click, the
    // second through its own mark, and the unsent one is unread.
    EXPECT_EQ(reads, (QStringList{QStringLiteral("Newsletter Letta"), QStringLiteral("Newsletter Letta"), QStringLiteral("Non ancora letta")}));
    EXPECT_EQ(clicks, (QStringList{QStringLiteral("Ha cliccato un link nella newsletter"), QStringLiteral("Nessun click registrato"),
                                   QStringLiteral("Nessun click registrato")}));
    EXPECT_EQ(texts(panel, QStringLiteral("detailsName")), QStringList{QStringLiteral("anna rossi")});
    // An empty company is shown empty, a missing one as "-".
    EXPECT_EQ(texts(panel, QStringLiteral("info_Azienda")), QStringList{QString()});
    EXPECT_EQ(texts(panel, QStringLiteral("info_Telefono")), QStringList{QStringLiteral("-")});
    EXPECT_EQ(texts(panel, QStringLiteral("info_Stato Opt-In")), QStringList{QStringLiteral("ISCRITTO")});
}

// The panel decides by contact id whether to read the history again, so an edit of the open
// contact does not start a new read.
TEST_F(ContactDetailsPanelTest, aContactNeverSentToShowsTheEmptyTextAndTheSameContactIsNotReadAgain)
{
    ContactDetailsPanel panel(store, contact(3, QStringLiteral("nobody@example.it")), [] {});
    waitForHistory(panel);
    EXPECT_EQ(texts(panel, QStringLiteral("noHistory")),
              QStringList{QStringLiteral("Nessuna interazione registrata per questo contatto.")});
    EXPECT_EQ(texts(panel, QStringLiteral("detailsName")), QStringList{QString()});

    // The same contact with another address keeps its history; another contact is read again.
    recipient(QStringLiteral("Nuova"), QStringLiteral("S"), QStringLiteral("other@example.it"), QStringLiteral("INVIATO"),
              QStringLiteral("2026-10-01T09:00:00.000"));
    // The id is still 3, so the empty history stays although the new address now has a campaign
    // row. With id 4 and the same address, that row is found.
    panel.setContact(contact(3, QStringLiteral("other@example.it")));
    EXPECT_FALSE(panel.isLoading());
    EXPECT_TRUE(panel.history().isEmpty());
    panel.setContact(contact(4, QStringLiteral("other@example.it")));
    waitForHistory(panel);
    EXPECT_EQ(panel.history().size(), 1);
}

TEST_F(ContactDetailsPanelTest, aFailedReadEndsTheSpinnerAndTheCloseButtonRunsItsCallback)
{
    // Without this table the history query fails, while the panel itself can still be built. The
    // failed read must still announce its end, or the wait below would time out.
    database.db().execute(QStringLiteral("DROP TABLE ST02_CLICK"));
    int closed = 0;
    ContactDetailsPanel panel(store, contact(1, QStringLiteral("a@example.it")), [&] { ++closed; });
    waitForHistory(panel);
    EXPECT_FALSE(panel.isLoading());
    // After a failure the panel shows the same label as for a contact without history.
    EXPECT_EQ(texts(panel, QStringLiteral("noHistory")).size(), 1);
    panel.findChild<QToolButton *>(QStringLiteral("closeDetailsButton"))->click();
    EXPECT_EQ(closed, 1);
}
