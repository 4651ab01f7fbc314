// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/contact_date_text.h"
#include "core/database/daos/contact_dao.h"
#include "core/foundation/app_path_service.h"
#include "core/state/contacts_notifier.h"
#include "core/state/navigation_notifier.h"
#include "support/fake_clock.h"
#include "ui/contacts/contact_edit_dialog.h"
#include "ui/contacts/contact_form_fields.h"
#include "ui/contacts/country_picker_sheet.h"
#include "ui/widgets/date_time_pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Answers the calendar with a set day and keeps the day it was opened on.
class AnsweringCalendar : public DateTimePickers
{
public:
    // Left empty, the task returns nothing, which a date field takes as a cancel: its text stays
    // as it was.
    std::optional<QDate> answer;
    // Shows which date the field made of its text, since that is the day it asks the calendar to
    // open on.
    QDate openedOn;
    QCoro::Task<std::optional<QDate>> pickDate(QString, QDate, QDate, QDate initial, QWidget *) override
    {
        openedOn = initial;
        co_return answer;
    }
};

// Answers the country question at once, with no window, and counts the calls. The count gives a
// test something to wait for when the answer is empty and nothing on the dialog changes.
class AnsweringCountries : public CountryPicker
{
public:
    std::optional<CountriesData::Country> answer;
    int asked = 0;
    QCoro::Task<std::optional<CountriesData::Country>> pick(QWidget *) override
    {
        ++asked;
        co_return answer;
    }
};

// Gives each test a fresh database file with no contacts, and puts the clock and both pickers
// under the test's control.
class ContactEditDialogTest : public ::testing::Test
{
protected:
    ContactEditDialogTest()
    {
        // The close comes before the remove because DbHelper is shared by the whole process and
        // may still hold the file from an earlier test. The next db() call works on a new file,
        // and the delete empties the table whatever that file starts with.
        DbHelper::instance().close();
        QFile::remove(AppPathService::getDatabasePath());
        db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
    }
    ~ContactEditDialogTest() override { DbHelper::instance().close(); }

    static DbConnection &db() { return DbHelper::instance().database(); }

    ContactEditDialog::Services services()
    {
        // The notifiers come from the fixture's scope, so a folder a test selects there is the one
        // the dialog sees. The pickers are the fixture's own objects: an answer set after the
        // dialog is built still takes effect.
        return {scope.read(contactsProvider), scope.read(navigationProvider), clock, calendar, countries};
    }

    static QList<ContactModel> stored()
    {
        // Reads the table itself and not the notifier's state, so the checks see what was really
        // written. The lowest id comes first.
        return readModels<ContactModel>(db(), QStringLiteral("SELECT * FROM CO01_CONTATTI ORDER BY CO01_ID"));
    }

    ProviderScope scope;
    // Partial dates are completed from this day: "0105" becomes 01/05/2026 and "1" becomes
    // 01/11/2026.
    FakeClock clock{QDateTime(QDate(2026, 11, 17), QTime(10, 0))};
    AnsweringCalendar calendar;
    AnsweringCountries countries;
};

}

// One dialog goes through every row, so a refused save must also leave it open and ready for the
// next try.
TEST_F(ContactEditDialogTest, onlyAValidAddressIsSaved)
{
    ContactEditDialog dialog(services(), std::nullopt);
    EXPECT_EQ(dialog.field(QStringLiteral("email"))->text(), QString());
    struct Row { const char *typed; const char *message; };
    // Blank input gets the "required" message even when it holds spaces. The others fail on
    // format: no dot after the at sign, a one-letter ending, an inner space, an empty part between
    // two dots, an accented letter.
    const Row rows[] = {
        {"", "Obbligatorio"},
        {"   ", "Obbligatorio"},
        {"anna@example", "Formato non valido"},
        {"anna@example.i", "Formato non valido"},
        {"an na@example.it", "Formato non valido"},
        {"anna@example..it", "Formato non valido"},
        {"annà@example.it", "Formato non valido"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        // The texts are UTF-8 in the source; read as Latin-1, the accented letter would turn into
        // two characters.
        dialog.field(QStringLiteral("email"))->setText(QString::fromUtf8(row.typed));
        dialog.saveButton()->click();
        EXPECT_FALSE(dialog.emailError()->isHidden());
        EXPECT_EQ(dialog.emailError()->text(), QString::fromUtf8(row.message));
        // QDialog's result stays 0 until the dialog is accepted, which would make it 1.
        EXPECT_EQ(dialog.result(), 0);
    }
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(ContactEditDialogTest, aNewContactIsStoredTrimmedInTheSelectedFolder)
{
    // Selected before the dialog is built; the stored contact must carry this folder's id.
    scope.read(navigationProvider).selectFolder(DbHelper::trashFolderId);
    ContactEditDialog dialog(services(), std::nullopt);
    EXPECT_TRUE(dialog.optInBox()->isChecked());
    EXPECT_FALSE(dialog.gdprBox()->isChecked());
    EXPECT_EQ(dialog.genderBox()->currentData().toString(), QStringLiteral("ND"));
    dialog.field(QStringLiteral("email"))->setText(QStringLiteral("  anna.rossi@example.it  "));
    dialog.field(QStringLiteral("nome"))->setText(QStringLiteral("  Anna "));
    // Spaces alone trim down to nothing, and nothing is stored as null, not as an empty string.
    dialog.field(QStringLiteral("cognome"))->setText(QStringLiteral("   "));
    dialog.field(QStringLiteral("alfpers10"))->setText(QStringLiteral("dieci"));
    dialog.field(QStringLiteral("datapers5"))->setText(QStringLiteral("0105"));  // saved as typed: never left
    dialog.gdprBox()->click();
    dialog.saveButton()->click();
    // Read right after the click with no wait: the save has to finish inside it.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QList<ContactModel> contacts = stored();
    ASSERT_EQ(contacts.size(), 1);
    const ContactModel &c = contacts.first();
    EXPECT_EQ(c.email, QStringLiteral("anna.rossi@example.it"));
    EXPECT_EQ(c.nome, QStringLiteral("Anna"));
    EXPECT_EQ(c.cognome, std::nullopt);
    EXPECT_EQ(c.alfpers10, QStringLiteral("dieci"));
    EXPECT_EQ(c.datapers5, QStringLiteral("0105"));
    EXPECT_EQ(c.genere, QStringLiteral("ND"));
    EXPECT_EQ(c.idCartella, DbHelper::trashFolderId);
    EXPECT_TRUE(c.optIn);
    EXPECT_TRUE(c.consensoGdpr);
    EXPECT_FALSE(c.consensoTracking);
    // Ticking the GDPR box does not fill in the consent date.
    EXPECT_FALSE(c.dataConsenso);
    EXPECT_TRUE(c.guid && !c.guid->isEmpty());
}

// Saves one contact twice: first with only the name changed, to see that the rest survives, then
// with a new gender and country.
TEST_F(ContactEditDialogTest, editingKeepsFoldersAndWhatTheUserDidNotTouch)
{
    ContactModel original;
    original.email = QStringLiteral("mario@example.it");
    original.idCartella = DbHelper::trashFolderId;
    original.idCartellaPrev = DbHelper::blockListFolderId;
    // "X" is not among the gender box's choices, so the box shows no selection (-1). A save that
    // leaves the box alone must write "X" back and not clear it.
    original.genere = QStringLiteral("X");
    original.nazione = QStringLiteral("germania");
    original.optIn = false;
    original.consensoTracking = true;
    original.selezionato = true;
    original.id = ContactDao().insertContact(original);
    // Read back so that `original` also holds what the insert filled in, such as the guid compared
    // after the save.
    original = stored().first();

    ContactEditDialog dialog(services(), original);
    EXPECT_EQ(dialog.genderBox()->currentIndex(), -1);
    EXPECT_EQ(dialog.countryField()->text(), QStringLiteral("germania"));
    // The flag is found although the stored name is in lower case and the list has "Germania".
    EXPECT_TRUE(dialog.countryField()->showsFlag());
    EXPECT_FALSE(dialog.optInBox()->isChecked());
    EXPECT_TRUE(dialog.trackingBox()->isChecked());
    dialog.field(QStringLiteral("nome"))->setText(QStringLiteral("Mario"));
    dialog.saveButton()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const ContactModel saved = stored().first();
    EXPECT_EQ(saved.id, original.id);
    EXPECT_EQ(saved.guid, original.guid);
    EXPECT_EQ(saved.idCartella, DbHelper::trashFolderId);
    EXPECT_EQ(saved.idCartellaPrev, DbHelper::blockListFolderId);
    EXPECT_TRUE(saved.selezionato);
    EXPECT_EQ(saved.genere, QStringLiteral("X"));
    EXPECT_EQ(saved.nazione, QStringLiteral("germania"));
    EXPECT_EQ(saved.nome, QStringLiteral("Mario"));
    EXPECT_FALSE(saved.optIn);

    // Picking a gender and a country replaces them; the country is stored by its Italian name.
    ContactEditDialog again(services(), saved);
    again.genderBox()->setCurrentIndex(1);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it by hand.
    Q_EMIT again.genderBox()->activated(1);
    countries.answer = CountriesData::byName(QStringLiteral("Francia"));
    QTest::mouseClick(again.countryField(), Qt::LeftButton);
    // The picker answers through a coroutine, so the text may change only after the click has
    // returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.countryField()->text() == QStringLiteral("Francia"); }));
    EXPECT_TRUE(again.countryField()->showsFlag());
    again.saveButton()->click();
    EXPECT_EQ(stored().first().genere, QStringLiteral("F"));
    EXPECT_EQ(stored().first().nazione, QStringLiteral("Francia"));
}

TEST_F(ContactEditDialogTest, aCountryOutsideTheListShowsNoFlagAndAClosedPickerChangesNothing)
{
    ContactModel contact;
    contact.email = QStringLiteral("a@example.it");
    // The list goes by Italian names, so this English one finds no flag, yet it is shown as it was
    // stored.
    contact.nazione = QStringLiteral("Germany");
    ContactEditDialog dialog(services(), contact);
    EXPECT_FALSE(dialog.countryField()->showsFlag());
    QTest::mouseClick(dialog.countryField(), Qt::LeftButton);
    // Text that must stay the same gives nothing to wait for. The test waits for the picker to be
    // asked, then lets pending events run before it looks at the field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return countries.asked == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.countryField()->text(), QStringLiteral("Germany"));
    // The field cannot be typed into.
    QTest::keyClicks(dialog.countryField(), QStringLiteral("xyz"));
    EXPECT_EQ(dialog.countryField()->text(), QStringLiteral("Germany"));
}

TEST_F(ContactEditDialogTest, aFailedWriteKeepsTheDialogOpenWithWhatWasTyped)
{
    ContactEditDialog dialog(services(), std::nullopt);
    dialog.field(QStringLiteral("email"))->setText(QStringLiteral("anna@example.it"));
    dialog.field(QStringLiteral("nome"))->setText(QStringLiteral("Anna"));
    // With the table renamed the insert fails while the connection stays open, so the same dialog
    // can try again later.
    db().execute(QStringLiteral("ALTER TABLE CO01_CONTATTI RENAME TO CO01_GONE"));
    dialog.saveButton()->click();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_FALSE(dialog.saveError()->isHidden());
    EXPECT_EQ(dialog.field(QStringLiteral("nome"))->text(), QStringLiteral("Anna"));
    db().execute(QStringLiteral("ALTER TABLE CO01_GONE RENAME TO CO01_CONTATTI"));
    dialog.saveButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Exactly one row: the failed first try left nothing behind.
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(ContactEditDialogTest, dateFieldsReformatAndMoveByKeys)
{
    ContactEditDialog dialog(services(), std::nullopt);
    dialog.show();
    dialog.activateWindow();
    // Focus changes reach the fields only in an active window, and leaving a field is what the
    // later steps depend on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto *birth = qobject_cast<ContactDateField *>(dialog.field(QStringLiteral("dataNascita")));
    ASSERT_NE(birth, nullptr);
    birth->setFocus();
    QTest::keyClicks(birth, QStringLiteral("0105"));
    QTest::keyClick(birth, Qt::Key_Return);
    EXPECT_EQ(birth->text(), QStringLiteral("01/05/2026"));
    // Up adds a month, 01/05 to 01/06. Minus takes a day off and crosses the month, back to 31/05;
    // Plus, here from the keypad, adds the day again.
    QTest::keyClick(birth, Qt::Key_Up);
    EXPECT_EQ(birth->text(), QStringLiteral("01/06/2026"));
    QTest::keyClick(birth, Qt::Key_Minus);
    EXPECT_EQ(birth->text(), QStringLiteral("31/05/2026"));
    QTest::keyClick(birth, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(birth->text(), QStringLiteral("01/06/2026"));
    // D writes the fake clock's day, not the machine's.
    QTest::keyClick(birth, Qt::Key_D);
    EXPECT_EQ(birth->text(), QStringLiteral("17/11/2026"));
    // Typing stays free; leaving the field reformats.
    birth->clear();
    QTest::keyClicks(birth, QStringLiteral("12345"));
    dialog.field(QStringLiteral("nome"))->setFocus();
    // Five digits make no date, so the text is left alone and not cleared.
    EXPECT_EQ(birth->text(), QStringLiteral("12345"));
    // setText alone does not reformat. The field has to gain and lose the focus, and then the day
    // alone takes its month and year from the clock.
    birth->setText(QStringLiteral("1"));
    birth->setFocus();
    dialog.field(QStringLiteral("nome"))->setFocus();
    EXPECT_EQ(birth->text(), QStringLiteral("01/11/2026"));

    // The calendar opens on the field's date and writes the chosen day; a cancel keeps the text.
    birth->setText(QStringLiteral("31/04/2024"));
    calendar.answer = QDate(1999, 12, 24);
    QCoro::waitFor(birth->selectDate());
    // April has 30 days, so 31/04/2024 runs over into 1 May 2024.
    EXPECT_EQ(calendar.openedOn, QDate(2024, 5, 1));
    EXPECT_EQ(birth->text(), QStringLiteral("24/12/1999"));
    calendar.answer.reset();
    QCoro::waitFor(birth->selectDate());
    EXPECT_EQ(birth->text(), QStringLiteral("24/12/1999"));
}

TEST(CountryPickerSheetTest, searchingFiltersInListOrderAndARowIsChosen)
{
    CountryPickerSheet sheet;
    EXPECT_EQ(sheet.list()->model()->rowCount(), 194);
    QTest::keyClicks(sheet.searchField(), QStringLiteral("it"));
    // The same model pointer serves every later search, so the sheet has to filter this model in
    // place and not swap in another.
    QAbstractItemModel *rows = sheet.list()->model();
    ASSERT_EQ(rows->rowCount(), 14);
    // "it" is found in the middle of "Egitto": a match need not start the name.
    EXPECT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("Egitto"));
    sheet.searchField()->setText(QStringLiteral("xx"));
    EXPECT_EQ(rows->rowCount(), 0);
    sheet.searchField()->setText(QStringLiteral("germ"));
    ASSERT_EQ(rows->rowCount(), 1);
    // Emitted by hand because the sheet is never shown, so there is no row on screen to click.
    Q_EMIT sheet.list()->clicked(rows->index(0, 0));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    ASSERT_TRUE(sheet.chosen());
    EXPECT_EQ(sheet.chosen()->code, QStringLiteral("DE"));
    EXPECT_EQ(sheet.chosen()->name, QStringLiteral("Germania"));
}
