// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/contact_grid_columns.h"
#include "core/contacts/contact_grid_layout.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/setting_keys.h"
#include "core/services/app_services.h"

#include <gtest/gtest.h>

namespace {

namespace Columns = ContactGridColumns;

// Exercises the contact grid's column vocabulary and the layout built from it and kept in
// preferences. Plain tests call the static column functions on a contact or a key; fixture tests
// write raw text under the setting keys, load a layout and check the order, visibility, widths and
// sort it arrives at. The preferences belong to the whole process, so the fixture empties them
// around each test, while steps inside one test build on what earlier steps stored. Columns and
// sort are saved by separate calls but read back by one load.
PreferencesService &prefs()
{
    return AppServices::current().preferences();
}

class ContactGridLayoutTest : public ::testing::Test
{
protected:
    // Cleared on the way in as well as out, so keys written by tests outside this fixture cannot
    // leak into a load that expects nothing stored.
    ContactGridLayoutTest() { prefs().clear(); }
    ~ContactGridLayoutTest() override { prefs().clear(); }

    // Writes the text as it is, past the layout's own save, so that broken JSON and unknown keys
    // can be put in front of load().
    static void store(const char *key, const QString &text) { prefs().setString(QLatin1String(key), text); }
};

ContactModel contact(qint64 id, const QString &surname = {})
{
    ContactModel c;
    c.id = id;
    c.email = QStringLiteral("c%1@example.it").arg(id);
    // The default argument is a null QString and leaves the surname unset; an empty but non-null
    // string would be stored as a value.
    if (!surname.isNull())
        c.cognome = surname;
    return c;
}

}

TEST(ContactGridColumnsTest, vocabularyHas35ColumnsWithTheirDefaults)
{
    const QStringList &keys = Columns::defaultOrder();
    ASSERT_EQ(keys.size(), 35);
    EXPECT_EQ(keys.first(), Columns::selectKey);
    EXPECT_EQ(keys.at(1), QStringLiteral("cognome"));
    EXPECT_EQ(keys.at(17), QStringLiteral("consensoTracking"));
    EXPECT_EQ(keys.last(), Columns::tagKey);
    EXPECT_EQ(Columns::defaultWidth(QStringLiteral("email")), 160);
    EXPECT_EQ(Columns::defaultWidth(QStringLiteral("provincia")), 45);
    EXPECT_EQ(Columns::defaultWidth(QStringLiteral("datapers5")), 115);
    // A key outside the vocabulary still gets a width, the fallback 90, rather than an error.
    EXPECT_EQ(Columns::defaultWidth(QStringLiteral("nothing")), 90);
    EXPECT_EQ(Columns::label(QStringLiteral("ragioneSociale")), QStringLiteral("Azienda"));
    EXPECT_EQ(Columns::label(QStringLiteral("alfpers10")), QStringLiteral("Alf Pers 10"));
    EXPECT_EQ(Columns::label(Columns::selectKey), Columns::selectKey);
    // Every text or date key names a field of the contact, so its cells show stored values.
    for (const QString &key : keys) {
        if (Columns::isTabStop(key)) {
            EXPECT_NE(ContactModel::fields().byName(key), nullptr) << qPrintable(key);
        }
    }
    int tabStops = 0;
    for (const QString &key : keys)
        tabStops += Columns::isTabStop(key) ? 1 : 0;
    // 29 of the 35 columns take part in the Tab order. The tab order test below relies on this
    // number: hiding one of them leaves 28.
    EXPECT_EQ(tabStops, 29);
}

TEST(ContactGridColumnsTest, cellValuesAndEditsThatClearAField)
{
    ContactModel c = contact(1, QStringLiteral("Rossi"));
    c.alfpers3 = QStringLiteral("tre");
    // The contact has no gender set, and the cell shows ND instead of staying blank.
    EXPECT_EQ(Columns::value(c, QStringLiteral("genere")), QStringLiteral("ND"));
    EXPECT_EQ(Columns::value(c, QStringLiteral("alfpers3")), QStringLiteral("tre"));
    // Flags and tags have no text value, so asking for one gives an empty string.
    EXPECT_EQ(Columns::value(c, QStringLiteral("optIn")), QString());
    EXPECT_EQ(Columns::value(c, QStringLiteral("tag")), QString());
    EXPECT_EQ(Columns::genderLabel(QStringLiteral("X")), QStringLiteral("X"));

    // An emptied cell clears the stored field (copyWith would keep it).
    EXPECT_EQ(Columns::withText(c, QStringLiteral("cognome"), QStringLiteral("  ")).cognome, std::nullopt);
    // The text is trimmed before it is stored, which is also why the blanks above count as an
    // emptied cell.
    EXPECT_EQ(Columns::withText(c, QStringLiteral("cognome"), QStringLiteral(" Bianchi ")).cognome, QStringLiteral("Bianchi"));
    EXPECT_EQ(Columns::withText(c, QStringLiteral("datapers2"), QStringLiteral("01/02/2020")).datapers2, QStringLiteral("01/02/2020"));
    // Keys that are no text field change nothing.
    EXPECT_EQ(Columns::withText(c, QStringLiteral("optIn"), QStringLiteral("x")), c);
    EXPECT_EQ(Columns::withText(c, QStringLiteral("select"), QStringLiteral("x")), c);
    EXPECT_FALSE(Columns::withFlag(c, QStringLiteral("optIn"), false).optIn);
}

TEST_F(ContactGridLayoutTest, nothingStoredGivesEveryColumnInDefaultOrderUnsorted)
{
    const ContactGridLayout layout = ContactGridLayout::load(prefs());
    EXPECT_EQ(layout.shownColumns(), Columns::defaultOrder());
    // The widths map holds only stored or dragged widths; width() falls back to the column's
    // default for the rest, here 160 for email.
    EXPECT_TRUE(layout.widths.isEmpty());
    EXPECT_EQ(layout.width(QStringLiteral("email")), 160);
    EXPECT_FALSE(layout.sortColumn);
    EXPECT_TRUE(layout.sortAscending);
}

TEST_F(ContactGridLayoutTest, aStoredOrderIsRepaired)
{
    // Each case shows rules of the repair: select goes first wherever it was stored, an unknown
    // key such as ignota is dropped, missing keys are appended, and consensoTracking is placed
    // right behind a stored consent column. In the first case the stored nome, consensoGdpr,
    // select, ignota, email becomes select, nome, consensoGdpr, consensoTracking, email, and then
    // the missing keys.
    struct Case
    {
        const char *stored;
        QStringList startsWith;    // the repaired order's first keys
        const char *trackingAfter; // the key consensoTracking follows
    };
    const Case cases[] = {
        {R"(["nome","consensoGdpr","select","ignota","email"])", {"select", "nome", "consensoGdpr", "consensoTracking", "email"}, "consensoGdpr"},
        {R"(["email","optIn"])", {"select", "email", "optIn", "consensoTracking"}, "optIn"},
        // Missing keys come in default order, so the consents appended before it lead it.
        {R"(["email"])", {"select", "email", "cognome"}, "consensoGdpr"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        prefs().clear();
        store(SettingKeys::contactsColumnOrder, QString::fromUtf8(c.stored));
        const ContactGridLayout layout = ContactGridLayout::load(prefs());
        EXPECT_EQ(layout.order.mid(0, c.startsWith.size()), c.startsWith);
        EXPECT_EQ(layout.order.size(), 35);
        // 35 entries and 35 distinct entries together prove that the repair neither loses nor
        // doubles a column.
        EXPECT_EQ(QSet<QString>(layout.order.begin(), layout.order.end()).size(), 35);
        const qsizetype tracking = layout.order.indexOf(QStringLiteral("consensoTracking"));
        EXPECT_EQ(layout.order.at(tracking - 1), QString::fromLatin1(c.trackingAfter));
    }
}

TEST_F(ContactGridLayoutTest, anOrderWithoutVisibilityHidesWhatItLackedAndVisibilityAddsTracking)
{
    store(SettingKeys::contactsColumnOrder, QStringLiteral(R"(["email","nome"])"));
    ContactGridLayout layout = ContactGridLayout::load(prefs());
    // With no visibility list stored, the two ordered keys are the visible ones. The keys the
    // repair appended stay hidden, and select shows although it was not stored.
    EXPECT_EQ(layout.shownColumns(), (QStringList{"select", "email", "nome"}));

    store(SettingKeys::contactsVisibleColumns, QStringLiteral(R"(["email","optIn","boh"])"));
    layout = ContactGridLayout::load(prefs());
    // The unknown key boh is dropped and consensoTracking is added although the stored list lacks
    // it.
    EXPECT_EQ(layout.visible, (QStringList{"email", "optIn", "consensoTracking"}));
    // The selection column shows whatever the list says.
    EXPECT_EQ(layout.shownColumns().first(), Columns::selectKey);
}

TEST_F(ContactGridLayoutTest, readingStopsAtTheFirstBadValueKeepingWhatCameBefore)
{
    // The sort stays stored through the steps below, so an unset sortColumn after a load shows
    // that reading stopped before it reached the sort.
    store(SettingKeys::contactsSortColumn, QStringLiteral("email"));
    prefs().setBool(QLatin1String(SettingKeys::contactsSortAscending), false);

    // A broken order applies nothing stored, not even the sort.
    store(SettingKeys::contactsColumnOrder, QStringLiteral("[not json"));
    ContactGridLayout layout = ContactGridLayout::load(prefs());
    EXPECT_EQ(layout.order, Columns::defaultOrder());
    EXPECT_FALSE(layout.sortColumn);

    // A bad width keeps the order and the widths before it, and the sort at its default.
    store(SettingKeys::contactsColumnOrder, QStringLiteral(R"(["email"])"));
    store(SettingKeys::contactsColumnWidths, QStringLiteral(R"({"email": 10, "nome": 900, "cap": "wide", "cognome": 70})"));
    layout = ContactGridLayout::load(prefs());
    EXPECT_EQ(layout.order.at(1), QStringLiteral("email"));
    EXPECT_EQ(layout.width(QStringLiteral("email")), 10);  // as stored: no limit until a drag
    EXPECT_EQ(layout.width(QStringLiteral("nome")), 900);
    // cognome stands after the bad cap in the stored text, so its 70 is not applied and the
    // default 95 shows. This depends on reading the widths in the order they were written: a
    // reader that sorted the keys would meet cap first and lose email and nome too.
    EXPECT_EQ(layout.width(QStringLiteral("cognome")), 95);
    EXPECT_FALSE(layout.sortColumn);

    // A value of the wrong type under any key applies nothing.
    store(SettingKeys::contactsColumnWidths, QStringLiteral(R"({"email": 10})"));
    // Order and widths are valid now and only the sort column has the wrong type, yet both fall
    // back to their defaults. Unlike a bad width inside well-typed text, a wrong type has to be
    // noticed before anything is applied.
    prefs().setInt(QLatin1String(SettingKeys::contactsSortColumn), 3);
    layout = ContactGridLayout::load(prefs());
    EXPECT_EQ(layout.order, Columns::defaultOrder());
    EXPECT_TRUE(layout.widths.isEmpty());
}

TEST_F(ContactGridLayoutTest, savedLayoutReadsBackAndResetKeepsTheSort)
{
    ContactGridLayout layout;
    ASSERT_TRUE(layout.moveColumn(QStringLiteral("cognome"), QStringLiteral("email")));
    layout.setVisible(QStringLiteral("cap"), false);
    layout.setDraggedWidth(QStringLiteral("nome"), 10);
    // 10 and 900 lie outside the drag limits, so they are clamped to minDragWidth and
    // maxDragWidth. The same numbers read from preferences in the test above are kept unclamped.
    layout.setDraggedWidth(QStringLiteral("email"), 900);
    layout.toggleSort(QStringLiteral("nome"));
    // The second toggle on the same column turns the direction, so the sort ends as nome
    // descending.
    layout.toggleSort(QStringLiteral("nome"));
    layout.saveColumns(prefs());
    layout.saveSort(prefs());

    ContactGridLayout read = ContactGridLayout::load(prefs());
    EXPECT_EQ(read.order, layout.order);
    EXPECT_FALSE(read.shownColumns().contains(QStringLiteral("cap")));
    EXPECT_EQ(read.width(QStringLiteral("nome")), ContactGridLayout::minDragWidth);
    EXPECT_EQ(read.width(QStringLiteral("email")), ContactGridLayout::maxDragWidth);
    EXPECT_EQ(read.sortColumn, QStringLiteral("nome"));
    EXPECT_FALSE(read.sortAscending);

    read.resetColumns();
    EXPECT_EQ(read.shownColumns(), Columns::defaultOrder());
    EXPECT_TRUE(read.widths.isEmpty());
    // Resetting restores order, visibility and widths but leaves the sort column as it was loaded.
    EXPECT_EQ(read.sortColumn, QStringLiteral("nome"));
}

TEST_F(ContactGridLayoutTest, columnMovesAndTheTabOrder)
{
    // With A B C D E, C onto E gives A B D E C and E onto C gives A B E C D; hidden columns count.
    ContactGridLayout layout;
    layout.order = {"select", "a", "b", "c", "d", "e"};
    // d is left out of the visible list, so it plays the hidden column that the moves must still
    // count.
    layout.visible = {"a", "b", "c", "e"};
    ContactGridLayout right = layout;
    ASSERT_TRUE(right.moveColumn("c", "e"));
    // Moving right, the column lands behind its target; moving left, as below, it lands in front.
    // The hidden d keeps its own place in the order.
    EXPECT_EQ(right.order, (QStringList{"select", "a", "b", "d", "e", "c"}));
    ContactGridLayout left = layout;
    ASSERT_TRUE(left.moveColumn("e", "c"));
    EXPECT_EQ(left.order, (QStringList{"select", "a", "b", "e", "c", "d"}));
    // The selection column can be neither moved nor used as a target, which keeps it first. A
    // refused move returns false.
    EXPECT_FALSE(layout.moveColumn("select", "c"));
    EXPECT_FALSE(layout.moveColumn("c", "select"));

    ContactGridLayout real;
    real.setVisible(QStringLiteral("nome"), false);
    const QStringList tab = real.tabOrder();
    // One of the 29 tab stops is hidden, which leaves 28. With nome gone, Tab goes from cognome
    // straight to email.
    EXPECT_EQ(tab.size(), 28);
    EXPECT_FALSE(tab.contains(QStringLiteral("nome")));
    EXPECT_FALSE(tab.contains(QStringLiteral("genere")));
    EXPECT_FALSE(tab.contains(QStringLiteral("optIn")));
    EXPECT_EQ(tab.first(), QStringLiteral("cognome"));
    EXPECT_EQ(tab.at(1), QStringLiteral("email"));
}
