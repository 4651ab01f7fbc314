// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/container_fixture.h"
#include "core/contacts/contact_grid_columns.h"
#include "core/contacts/contact_history.h"
#include "core/contacts/contact_verification.h"
#include "core/database/system_folders.h"
#include "core/database/daos/contact_dao.h"
#include "core/database/daos/folder_dao.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/setting_keys.h"
#include "core/state/contacts_count_notifier.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/services/app_services.h"
#include "support/fake_clock.h"
#include "support/open_dialog.h"
#include "ui/contacts/contact_action_dialogs.h"
#include "ui/contacts/contact_details_panel.h"
#include "ui/contacts/contact_edit_dialog.h"
#include "ui/contacts/contact_form_fields.h"
#include "ui/contacts/contact_grid_view.h"
#include "ui/contacts/contacts_view.h"
#include "ui/contacts/list_verification_dialog.h"
#include "ui/widgets/answering_prompts.h"
#include "ui/contacts/contact_grid_model.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/date_time_pickers.h"
#include "ui/widgets/progress_card.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCoroFuture>
#include <QPromise>
#include <QSignalSpy>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

namespace Columns = ContactGridColumns;

// A calendar closed without a choice: at once, or when the test lets it go.
class NoCalendar : public DateTimePickers
{
public:
    QCoro::Task<std::optional<QDate>> pickDate(QString, QDate, QDate, QDate, QWidget *) override
    {
        // Without hold() the task ends at once, as if the user had closed the calendar. With it,
        // the task stays suspended and the field goes on counting as being picked.
        if (held) {
            // The coroutine keeps a QFuture of its own because release() destroys the promise
            // straight after finishing it.
            QFuture<void> closing = held->future();
            co_await closing;
        }
        co_return std::nullopt;
    }
    // Has to come before the field asks for a date: pickDate looks at `held` only when it starts.
    void hold()
    {
        held = std::make_unique<QPromise<void>>();
        held->start();
    }
    // Valid only after hold(), since `held` is used unchecked. The finish comes before the reset
    // because a QPromise destroyed unfinished cancels its future.
    void release()
    {
        held->finish();
        held.reset();
    }
    // Null means that the calendar closes at once.
    std::unique_ptr<QPromise<void>> held;
};

// Answers with no country and opens no sheet, whatever a test clicks.
class NoCountries : public CountryPicker
{
public:
    QCoro::Task<std::optional<CountriesData::Country>> pick(QWidget *) override { co_return std::nullopt; }
};

// An empty file with two user folders, a screen in a window, and prompts that answer yes.
class ContactsViewTest : public ContainerTest
{
protected:
    ContactsViewTest()
    {
        // The grid's layout and sort are kept in the preferences. They are cleared here and in the
        // destructor so that one test's columns do not reach the next.
        prefs().clear();
        db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
        // System folders have negative ids and stay; only the user's own folders are removed.
        db().execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));
        first = addFolder(QStringLiteral("Clienti"));
        second = addFolder(QStringLiteral("Fornitori"));
        // A set size, for the tests that click and measure by pixels.
        window.resize(1280, 800);
    }
    ~ContactsViewTest() override
    {
        // The tester watches the view's model, so it goes first.
        tester.reset();
        // Left to the window, which is declared first and so destroyed last, the view would
        // outlive the prompts, clock, pickers and history it was given. Deleting it here also
        // takes it out of the window.
        delete view;
        prefs().clear();
    }

    static PreferencesService &prefs() { return AppServices::current().preferences(); }

    qint64 addFolder(const QString &name, std::optional<qint64> parent = std::nullopt)
    {
        FolderModel folder;
        folder.nome = name;
        folder.idPadre = parent;
        folder.icona = QStringLiteral("folder");
        return FolderDao().insertFolder(folder);
    }
    // Writes through the DAO, behind the containers' back: the screen shows the contact only after
    // reload() or open().
    qint64 addContact(std::optional<qint64> folder, const QString &email, const QString &surname = {}, bool selected = false)
    {
        ContactModel contact;
        contact.idCartella = folder;
        contact.email = email;
        // isNull and not isEmpty: the default argument leaves the surname unset, while an empty
        // string passed on purpose would be set.
        if (!surname.isNull())
            contact.cognome = surname;
        contact.selezionato = selected;
        return ContactDao().insertContact(contact);
    }
    // Reads one stored value past every container and model. A column name cannot be bound in SQL,
    // so it is put into the text; the id is bound.
    QVariant column(qint64 contactId, const char *name)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM CO01_CONTATTI WHERE CO01_ID = ?").arg(QLatin1String(name)),
                           {qlonglong(contactId)});
    }
    // The containers read the file again, as after a start.
    void reload()
    {
        scope.read(foldersProvider).refreshFolders();
        scope.read(contactsProvider).refreshContacts();
    }
    // Reloads, selects the folder and builds the screen if there is none. Later calls in the same
    // test keep the screen and only reload and select, so a test that wants a new screen must
    // delete the view and set the pointer to null first.
    ContactsView &open(std::optional<qint64> folder)
    {
        reload();
        // Selected before the screen is built, so the first list it shows is already this
        // folder's.
        scope.read(navigationProvider).selectFolder(folder);
        if (!view) {
            ContactsView::Tools tools{prompts, prefs(), clock, calendar, countries, history};
            // Runs when a verification is asked for, not here, so the DNS options come from the
            // preferences as they stand at that moment.
            tools.verification = [this](QList<ContactModel> contacts) {
                AppServices &services = AppServices::current();
                return new ContactVerification(std::move(contacts), {scope.read(contactsProvider), services.disposableDomains(),
                                                                     services.http(),
                                                                     DnsVerificationService::Options::fromPreferences(prefs()), clock});
            };
            view = new ContactsView(scope, std::move(tools), &window);
            window.setCentralWidget(view);
            window.show();
            // EXPECT and not ASSERT: a fatal assertion returns without a value, and this function
            // has to return a reference.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
            // The editors take the keyboard focus only in the active window.
            window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            // Watches the model through every later change and stops the run at the first broken
            // rule, such as rows changing without their signals.
            tester = std::make_unique<QAbstractItemModelTester>(view->gridModel(),
                                                                QAbstractItemModelTester::FailureReportingMode::Fatal);
        }
        return *view;
    }
    // Addresses in the order of the rows, so the sort tests can compare whole lists.
    QStringList shownEmails() const
    {
        QStringList emails;
        for (const ContactModel &contact : view->shownContacts())
            emails.append(contact.email);
        return emails;
    }
    // Looks the row and column up afresh each time, because rows move under a sort and columns can
    // be hidden. Both lookups give -1 for something not shown, so ask only for cells on display.
    QModelIndex cell(qint64 contactId, const QString &key) const
    {
        return view->gridModel()->index(view->gridModel()->rowOf(contactId), view->gridModel()->columnOf(key));
    }
    QPoint pointOf(const QModelIndex &index) const
    {
        // Scrolled first: visualRect follows the scroll position, and a cell outside the viewport
        // has no point to click.
        view->grid()->scrollTo(index);
        return view->grid()->visualRect(index).center();
    }
    void click(qint64 contactId, const QString &key)
    {
        // Item views take mouse input on their viewport, so the event goes there and not to the
        // grid itself.
        QTest::mouseClick(view->grid()->viewport(), Qt::LeftButton, {}, pointOf(cell(contactId, key)));
    }
    void doubleClick(qint64 contactId, const QString &key)
    {
        // QTest's double click is the second press alone: the first comes before it.
        const QPoint at = pointOf(cell(contactId, key));
        QTest::mouseClick(view->grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->grid()->viewport(), Qt::LeftButton, {}, at);
    }
    void clickHeader(const QString &key)
    {
        QHeaderView *header = view->grid()->horizontalHeader();
        const int section = view->gridModel()->columnOf(key);
        // The point is 12 pixels inside the section, away from the border where a press would
        // start a resize. Nothing scrolls the header here, so the column must already be in view.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 12, header->height() / 2));
    }
    // Checks the button first because click() does nothing on a disabled one, and the test would
    // then fail later and further from the cause. The ASSERTs end this helper only, not the test
    // that called it.
    void press(const QString &button)
    {
        QAbstractButton *found = view->button(button);
        ASSERT_TRUE(found) << qPrintable(button);
        ASSERT_TRUE(found->isEnabled()) << qPrintable(button);
        found->click();
    }
    // The editor of a column of the row in edit, once it shows.
    template<typename Editor = QWidget>
    Editor *rowEditor(const QString &key) const
    {
        // Returns null when the editor does not show in time or is not of the type asked for, so
        // callers can assert on the pointer.
        Editor *found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            found = qobject_cast<Editor *>(view->grid()->rowEditor(key));
            return found && found->isVisible();
        });
        return shown ? found : nullptr;
    }
    // Whether an editor stands over the contact's cell of that column.
    bool standsOver(QWidget *editor, qint64 contactId, const QString &key) const
    {
        // Both rectangles are in viewport coordinates. Only the editor's centre has to lie in the
        // cell, so an editor may be a little larger or smaller than its cell. A null editor gives
        // false.
        const QRect cellRect = view->grid()->visualRect(cell(contactId, key));
        return editor && cellRect.contains(editor->geometry().center());
    }
    // Finds the editor by its object name, such as "cognomeEditor", and waits until it is visible.
    // Unlike rowEditor() it does not ask the grid which editors belong to the row in edit.
    QLineEdit *editor(const QString &key) const
    {
        QLineEdit *line = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            line = view->grid()->findChild<QLineEdit *>(key + QStringLiteral("Editor"));
            return line && line->isVisible();
        });
        return shown ? line : nullptr;
    }

    QMainWindow window;
    // Null until open() builds it. Deleted by hand, in the destructor or by a test that plays a
    // restart.
    ContactsView *view = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    // Answers the questions without a window and records them: `confirmed` holds the titles asked,
    // `informed` the messages shown.
    AnsweringPrompts prompts;
    // A day in December, so that adding a month also crosses into the next year.
    FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 0))};
    NoCalendar calendar;
    NoCountries countries;
    ContactHistoryStore history{DbHelper::instance()};
    qint64 first = 0;
    qint64 second = 0;
};

}

// The rules are static functions of a folder id and a folder list, so no database or window is
// needed.
TEST(ContactsViewRulesTest, titleIconAndColourByFolder)
{
    FolderModel custom;
    custom.id = 7;
    custom.nome = QStringLiteral("Newsletter Roma");
    const QList<FolderModel> folders{custom};
    struct Case
    {
        std::optional<qint64> folder;
        const char *title;
        AppIcons::Glyph glyph;
        QRgb colour;
    };
    using AppIcons::Glyph;
    // 0 stands for contacts without a folder and no value for all contacts; negative ids are
    // system folders. Folder 7 is in the list and shows its name, while 42 is not and gets a title
    // made from its id.
    const Case cases[] = {
        {0, "Cartelle e Contatti (Non assegnati)", Glyph::folderOpen, 0xFF3B82F6},
        {std::nullopt, "Tutti i Contatti", Glyph::group, 0xFF3B82F6},
        {-1, "Cestino", Glyph::trash, AppColors::trashRow},
        {-2, "Nuove Iscrizioni", Glyph::personAdd, AppColors::subscriptionsRow},
        {-3, "Block List", Glyph::block, AppColors::blockListRow},
        {-4, "Nuove Rimozioni", Glyph::personRemove, AppColors::removalsRow},
        {7, "Newsletter Roma", Glyph::folderOpen, 0xFF3B82F6},
        {42, "Cartella Custom ID #42", Glyph::folderOpen, 0xFF3B82F6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(ContactsView::titleFor(c.folder, folders), QString::fromUtf8(c.title));
        // With no stored icon or colour passed in, the defaults for the folder id come out.
        EXPECT_EQ(ContactsView::glyphFor(c.folder, std::nullopt), c.glyph);
        EXPECT_EQ(ContactsView::iconColorFor(c.folder, std::nullopt).rgba(), c.colour);
    }
    // A stored name the screen knows gives its own glyph. "email" is not one of those and falls
    // back to the open folder.
    EXPECT_EQ(ContactsView::glyphFor(5, QStringLiteral("star")), Glyph::star);
    EXPECT_EQ(ContactsView::glyphFor(5, QStringLiteral("email")), Glyph::folderOpen);

    struct Colour
    {
        const char *text;
        QRgb argb;
    };
    // Six digits, with or without "#", get full alpha; eight digits carry the alpha first.
    // Unreadable and blank text fall back to the default blue. "#ABC" is taken as the plain number
    // 0xABC and not widened to six digits, so its alpha is zero.
    const Colour colours[] = {{"#ff0000", 0xFFFF0000}, {"00ff00", 0xFF00FF00}, {"#80112233", 0x80112233},
                              {"xyz", 0xFF3B82F6},     {"   ", 0xFF3B82F6},     {"#ABC", 0x00000ABC}};
    for (const Colour &c : colours) {
        SCOPED_TRACE(c.text);
        // rgba() keeps the alpha in the comparison; rgb() would report every colour as opaque.
        EXPECT_EQ(ContactsView::iconColorFor(5, QString::fromLatin1(c.text)).rgba(), c.argb);
    }
}

// Uses bare ids and parents, with no database: the walk needs nothing else from a folder.
TEST(ContactsViewRulesTest, systemFolderContextFollowsTheParentsUpTo50Rounds)
{
    QList<FolderModel> folders;
    auto add = [&](qint64 id, std::optional<qint64> parent) {
        FolderModel f;
        f.id = id;
        f.idPadre = parent;
        folders.append(f);
    };
    // Folder 7 reaches -2 through folder 6, so the walk has to go further than the direct parent.
    add(6, -2);
    add(7, 6);
    add(8, -1);
    add(9, -3);
    // A chain of 60 folders under -2: the 50 rounds reach -2 only from the folders near it.
    for (qint64 id = 100; id < 160; ++id)
        add(id, id == 100 ? std::optional<qint64>(-2) : std::optional<qint64>(id - 1));
    EXPECT_FALSE(ContactsView::isSystemFolderContext(std::nullopt, folders));
    EXPECT_FALSE(ContactsView::isSystemFolderContext(0, folders));
    EXPECT_TRUE(ContactsView::isSystemFolderContext(-1, folders));
    EXPECT_TRUE(ContactsView::isSystemFolderContext(7, folders));
    // -1 counts as a system folder itself, but folder 8 right under it does not, and nor does 9
    // under -3. Of the parents tried here only -2 passes the quality down.
    EXPECT_FALSE(ContactsView::isSystemFolderContext(8, folders));
    EXPECT_FALSE(ContactsView::isSystemFolderContext(9, folders));
    EXPECT_TRUE(ContactsView::isSystemFolderContext(148, folders));  // 49 parents above it to 100, then -2
    // From 159 it takes 59 steps to folder 100 and one more to -2, 60 in all and past the limit.
    // The limit also ends the walk if parents should form a ring.
    EXPECT_FALSE(ContactsView::isSystemFolderContext(159, folders));
}

// The highlight is the one row last clicked and is separate from the ticked rows. The buttons for
// a single contact and the details panel depend on it.
TEST_F(ContactsViewTest, aFolderShowsItsContactsAndAnotherFolderClearsHighlightAndPanel)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    addContact(first, QStringLiteral("bruno@example.it"), QStringLiteral("Bianchi"));
    addContact(second, QStringLiteral("carla@example.it"));
    ContactsView &screen = open(first);
    EXPECT_EQ(screen.title()->text(), QStringLiteral("Clienti"));
    EXPECT_EQ(shownEmails(), (QStringList{"bruno@example.it", "anna@example.it"}));
    // Nothing is highlighted yet, so there is no contact to edit.
    EXPECT_FALSE(screen.button(QStringLiteral("editContactButton"))->isEnabled());

    click(anna, QStringLiteral("nome"));
    EXPECT_EQ(screen.highlightedId(), anna);
    // The click was on "nome" and the check is on "email": the highlight covers the whole row.
    EXPECT_TRUE(cell(anna, QStringLiteral("email")).data(ContactGridModel::highlightedRole).toBool());
    press(QStringLiteral("contactInfoButton"));
    ASSERT_TRUE(screen.detailsPanel());
    EXPECT_EQ(screen.detailsPanel()->contact().id, anna);

    scope.read(navigationProvider).selectFolder(second);
    EXPECT_EQ(shownEmails(), QStringList{"carla@example.it"});
    // highlightedId() is optional and must be empty here. Keeping the old id would leave the edit
    // button working on a contact that is no longer shown.
    EXPECT_FALSE(screen.highlightedId());
    EXPECT_FALSE(screen.detailsPanel());
    EXPECT_FALSE(screen.button(QStringLiteral("editContactButton"))->isEnabled());
}

// Typing is held back for a pause, while the switch and clearing the field act at once.
TEST_F(ContactsViewTest, searchWaitsForThePauseAndTheAllFoldersSwitchWidensIt)
{
    addContact(first, QStringLiteral("mario@example.it"), QStringLiteral("Mari"));
    addContact(first, QStringLiteral("luca@example.it"));
    addContact(second, QStringLiteral("marta@example.it"));
    ContactsView &screen = open(first);
    // Typed in two bursts with spaces at both ends. What reaches the list is the one trimmed query
    // "mar".
    QTest::keyClicks(screen.searchField(), QStringLiteral("  ma"));
    QTest::keyClicks(screen.searchField(), QStringLiteral("r "));
    // Nothing reaches the list before the pause.
    EXPECT_EQ(scope.read(contactsProvider).searchQuery(), QString());
    EXPECT_EQ(shownEmails().size(), 2);
    QTRY_COMPARE(scope.read(contactsProvider).searchQuery(), QStringLiteral("mar"));
    // Marta also matches but is in the other folder, so she stays out until the search is widened.
    EXPECT_EQ(shownEmails(), QStringList{"mario@example.it"});

    ASSERT_TRUE(screen.allFoldersSwitch()->isVisible());
    screen.allFoldersSwitch()->click();
    EXPECT_TRUE(scope.read(contactsProvider).searchAllFolders());
    const QStringList widened = shownEmails();
    // Compared as sets, because the order across folders is not what is tested here.
    EXPECT_EQ(QSet<QString>(widened.begin(), widened.end()), (QSet<QString>{"mario@example.it", "marta@example.it"}));
    // The field keeps its text in another folder; a system folder hides the switch and turns it off.
    scope.read(navigationProvider).selectFolder(SystemFolders::trashFolderId);
    EXPECT_FALSE(screen.allFoldersSwitch()->isVisible());
    // The switch is hidden at once, but the state behind it may turn off a little later, so this
    // check waits.
    QTRY_VERIFY(!scope.read(contactsProvider).searchAllFolders());
    // The field keeps the spaces as typed, although the query was trimmed.
    EXPECT_EQ(screen.searchField()->text(), QStringLiteral("  mar "));

    // Clearing the field searches again at once.
    scope.read(navigationProvider).selectFolder(first);
    screen.searchField()->clear();
    EXPECT_EQ(scope.read(contactsProvider).searchQuery(), QString());
    EXPECT_EQ(shownEmails().size(), 2);
}

// Sorts by clicking headers, then throws the screen away and builds a new one to see that columns
// and sort come back from the preferences.
TEST_F(ContactsViewTest, headerSortsAndTheLayoutIsKeptForTheNextStart)
{
    addContact(first, QStringLiteral("b@example.it"), QStringLiteral("bianchi"));
    addContact(first, QStringLiteral("a@example.it"), QStringLiteral("Zeta"));
    addContact(first, QStringLiteral("c@example.it"), QStringLiteral("Àlvaro"));
    ContactsView &screen = open(first);
    clickHeader(QStringLiteral("cognome"));
    // "bianchi" comes before "Zeta", so letter case is ignored. "Àlvaro" comes after both: the
    // accented letter sorts behind Z and not next to A.
    EXPECT_EQ(shownEmails(), (QStringList{"b@example.it", "a@example.it", "c@example.it"}));
    clickHeader(QStringLiteral("cognome"));
    // A second click on the same header turns the order round; a click on another column starts
    // ascending again.
    EXPECT_EQ(shownEmails(), (QStringList{"c@example.it", "a@example.it", "b@example.it"}));
    clickHeader(QStringLiteral("email"));
    EXPECT_EQ(shownEmails(), (QStringList{"a@example.it", "b@example.it", "c@example.it"}));
    // A row's write reloads the list: the sort holds.
    scope.read(contactsProvider).toggleSelection(scope.read(contactsProvider).state().value()->ids.first(), true);
    EXPECT_EQ(shownEmails(), (QStringList{"a@example.it", "b@example.it", "c@example.it"}));

    // Column changes from the dialog, the header and the sort, read back by a new screen.
    ContactGridLayout layout = screen.layout();
    // `layout` is a copy: the grid changes only when setLayout hands it back.
    layout.setVisible(QStringLiteral("cap"), false);
    layout.moveColumn(QStringLiteral("email"), QStringLiteral("nome"));
    screen.setLayout(layout);
    EXPECT_EQ(screen.gridModel()->columnOf(QStringLiteral("cap")), -1);
    // Plays a restart. The tester goes before the view whose model it watches, and the null
    // pointer makes open() build a new screen, which can know the layout only from the
    // preferences.
    tester.reset();
    delete view;
    view = nullptr;
    ContactsView &again = open(first);
    EXPECT_EQ(again.layout().sortColumn, QStringLiteral("email"));
    EXPECT_TRUE(again.layout().sortAscending);
    // Dragged left onto "nome", "email" lands before it.
    EXPECT_EQ(again.gridModel()->columns().mid(0, 4), (QStringList{"select", "cognome", "email", "nome"}));
    EXPECT_EQ(again.gridModel()->columnOf(QStringLiteral("cap")), -1);
    // The sort is in force as soon as the screen opens, with no click on a header.
    EXPECT_EQ(shownEmails(), (QStringList{"a@example.it", "b@example.it", "c@example.it"}));
}

TEST_F(ContactsViewTest, manageColumnsHidesShowsAndRestores)
{
    addContact(first, QStringLiteral("a@example.it"));
    ContactsView &screen = open(first);
    press(QStringLiteral("manageColumnsButton"));
    // The dialog does not block the click that opens it, so the test waits for it and then works
    // with dialog and grid side by side.
    auto *dialog = waitForOpenDialog<ManageColumnsDialog>();
    ASSERT_TRUE(dialog);
    dialog->box(QStringLiteral("telefono"))->click();
    // Each box acts on the grid straight away; there is nothing to confirm.
    EXPECT_EQ(screen.gridModel()->columnOf(QStringLiteral("telefono")), -1);
    for (const QString &key : Columns::defaultOrder()) {
        // box() can return null for a key the dialog does not offer. Only ticked boxes are
        // clicked, because "telefono" is already off and a click would bring it back.
        if (QCheckBox *box = dialog->box(key); box && box->isChecked())
            box->click();
    }
    // With every box off, the selection column is still there.
    EXPECT_EQ(screen.gridModel()->columns(), QStringList{Columns::selectKey});
    dialog->resetButton()->click();
    EXPECT_EQ(screen.gridModel()->columns(), Columns::defaultOrder());
    EXPECT_TRUE(dialog->box(QStringLiteral("telefono"))->isChecked());
    // Loaded afresh from the preferences while the dialog is still open: the reset is saved at
    // once and does not wait for the dialog to close.
    EXPECT_EQ(ContactGridLayout::load(prefs()).shownColumns(), Columns::defaultOrder());
    dialog->reject();
}

// Ticks are stored on the contact itself, so most checks read the column and not only the screen.
TEST_F(ContactsViewTest, selectionBoxesAndSelectAll)
{
    const qint64 a = addContact(first, QStringLiteral("a@example.it"), QStringLiteral("A"));
    const qint64 b = addContact(first, QStringLiteral("b@example.it"), QStringLiteral("B"));
    // Stands in another folder, to show that "select all" reaches only the folder on display.
    const qint64 other = addContact(second, QStringLiteral("c@example.it"));
    ContactsView &screen = open(first);
    ContactGridHeader *header = screen.grid()->gridHeader();
    EXPECT_FALSE(screen.button(QStringLiteral("moveSelectedButton"))->isEnabled());
    click(a, Columns::selectKey);
    EXPECT_EQ(column(a, "CO01_SELEZIONATO").toInt(), 1);
    EXPECT_EQ(screen.selectedCount(), 1);
    EXPECT_TRUE(screen.button(QStringLiteral("moveSelectedButton"))->isEnabled());
    EXPECT_FALSE(header->allSelected());
    click(b, Columns::selectKey);
    EXPECT_TRUE(header->allSelected());
    click(a, Columns::selectKey);
    // One unticked row is enough to clear the header's box.
    EXPECT_FALSE(header->allSelected());

    // Clicks the header's own box, in the first column 14 pixels from the left edge.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(14, header->height() / 2));
    EXPECT_EQ(column(a, "CO01_SELEZIONATO").toInt(), 1);
    EXPECT_EQ(column(b, "CO01_SELEZIONATO").toInt(), 1);
    EXPECT_EQ(column(other, "CO01_SELEZIONATO").toInt(), 0);
    EXPECT_TRUE(header->allSelected());
    press(QStringLiteral("deselectAllButton"));
    EXPECT_EQ(screen.selectedCount(), 0);

    // With the panel open, ticking a row moves the panel and the highlight there.
    click(a, QStringLiteral("email"));
    press(QStringLiteral("contactInfoButton"));
    click(b, Columns::selectKey);
    EXPECT_EQ(screen.highlightedId(), b);
    EXPECT_EQ(screen.detailsPanel()->contact().id, b);
}

// Follows contacts through a move to the block list, the trash, a restore and a permanent delete,
// and notes which steps ask first.
TEST_F(ContactsViewTest, moveDeleteAndTrashActionsAskFirst)
{
    // `a` and `b` start ticked and are what "move selected" acts on; `c` stays behind for the
    // later steps.
    const qint64 a = addContact(first, QStringLiteral("a@example.it"), QStringLiteral("A"), true);
    const qint64 b = addContact(first, QStringLiteral("b@example.it"), QStringLiteral("B"), true);
    const qint64 c = addContact(first, QStringLiteral("c@example.it"), QStringLiteral("C"));
    // The one contact without a folder, which the "(1)" at the end of the no-folder row counts.
    addContact(std::nullopt, QStringLiteral("loose@example.it"));
    ContactsView &screen = open(first);

    // The move dialog: the source row cannot be chosen, "Conferma" waits for a choice.
    press(QStringLiteral("moveSelectedButton"));
    auto *move = waitForOpenDialog<MoveContactsDialog>();
    ASSERT_TRUE(move);
    EXPECT_FALSE(move->confirmButton()->isEnabled());
    // The rows are found by their target and not by a fixed position. -1 means not found.
    int sourceRow = -1, blockRow = -1, noFolderRow = -1;
    for (int row = 0; row < move->targets()->count(); ++row) {
        if (move->targetAt(row) == first)
            sourceRow = row;
        if (move->targetAt(row) == SystemFolders::blockListFolderId)
            blockRow = row;
        // Having no target is not enough to be the no-folder choice: the row must also be
        // selectable.
        if (!move->targetAt(row) && (move->targets()->item(row)->flags() & Qt::ItemIsSelectable))
            noFolderRow = row;
    }
    ASSERT_GE(sourceRow, 0);
    EXPECT_FALSE(move->targets()->item(sourceRow)->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(move->targets()->item(sourceRow)->text().contains(QStringLiteral("Cartella attuale")));
    EXPECT_TRUE(move->targets()->item(noFolderRow)->text().endsWith(QStringLiteral("(1)")));
    move->targets()->setCurrentRow(blockRow);
    ASSERT_TRUE(move->confirmButton()->isEnabled());
    move->confirmButton()->click();
    // Waits for the first contact's move; the columns after it are then read without waiting.
    QTRY_COMPARE(column(a, "CO01_ID_CARTELLA_CA01").toLongLong(), SystemFolders::blockListFolderId);
    EXPECT_EQ(column(b, "CO01_ID_CARTELLA_CA01").toLongLong(), SystemFolders::blockListFolderId);
    // Moving into the block list also withdraws the opt-in and clears the tick.
    EXPECT_EQ(column(a, "CO01_OPT_IN").toInt(), 0);
    EXPECT_EQ(column(a, "CO01_SELEZIONATO").toInt(), 0);
    EXPECT_EQ(shownEmails(), QStringList{"c@example.it"});

    // Trashing the selection asks with the trash's words; "no" keeps everything.
    click(c, Columns::selectKey);
    // The refusal is tried first, while the contact is still there to be trashed by the second
    // press.
    prompts.confirmAnswer = false;
    press(QStringLiteral("deleteSelectedButton"));
    EXPECT_EQ(prompts.confirmed.last(), QStringLiteral("Sposta Contatti nel Cestino"));
    EXPECT_EQ(column(c, "CO01_ID_CARTELLA_CA01").toLongLong(), first);
    prompts.confirmAnswer = true;
    press(QStringLiteral("deleteSelectedButton"));
    QTRY_COMPARE(column(c, "CO01_ID_CARTELLA_CA01").toLongLong(), SystemFolders::trashFolderId);

    // In the trash: the bar's buttons change, the permanent delete asks, restore needs no question.
    scope.read(navigationProvider).selectFolder(SystemFolders::trashFolderId);
    EXPECT_TRUE(screen.button(QStringLiteral("emptyTrashButton"))->isVisible());
    EXPECT_TRUE(screen.button(QStringLiteral("restoreAllButton"))->isEnabled());
    // The trash does not allow sending, and the tooltip must give that reason.
    EXPECT_FALSE(screen.button(QStringLiteral("sendNewsletterButton"))->isEnabled());
    EXPECT_EQ(screen.button(QStringLiteral("sendNewsletterButton"))->toolTip(),
              QStringLiteral("Invio non consentito da questa cartella"));
    EXPECT_EQ(screen.button(QStringLiteral("deleteContactButton"))->toolTip(), QStringLiteral("Elimina Permanentemente"));
    click(c, QStringLiteral("email"));
    press(QStringLiteral("restoreButton"));
    // The contact goes back to the folder it was trashed from, not to a default one.
    QTRY_COMPARE(column(c, "CO01_ID_CARTELLA_CA01").toLongLong(), first);
    EXPECT_FALSE(screen.highlightedId());

    scope.read(navigationProvider).selectFolder(first);
    click(c, QStringLiteral("email"));
    press(QStringLiteral("deleteContactButton"));  // outside the trash: no question
    QTRY_COMPARE(column(c, "CO01_ID_CARTELLA_CA01").toLongLong(), SystemFolders::trashFolderId);
    scope.read(navigationProvider).selectFolder(SystemFolders::trashFolderId);
    click(c, QStringLiteral("email"));
    // The number of questions so far is also the index of the next one, so at(asked) below is the
    // question this delete raises.
    const int asked = int(prompts.confirmed.size());
    press(QStringLiteral("deleteContactButton"));
    // The row is gone from the table and not just moved to another folder.
    QTRY_COMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_ID = ?"), {qlonglong(c)}).toInt(), 0);
    EXPECT_EQ(prompts.confirmed.at(asked), QStringLiteral("Elimina Contatto Permanentemente"));

    // An empty trash still offers "Svuota Cestino"; "Ripristina tutto" waits for contacts.
    EXPECT_TRUE(screen.button(QStringLiteral("emptyTrashButton"))->isEnabled());
    EXPECT_FALSE(screen.button(QStringLiteral("restoreAllButton"))->isEnabled());
    press(QStringLiteral("emptyTrashButton"));
    QTRY_COMPARE(prompts.confirmed.last(), QStringLiteral("Svuota Cestino"));
}

TEST_F(ContactsViewTest, restoreAllAndEmptyTrash)
{
    const qint64 a = addContact(first, QStringLiteral("a@example.it"));
    const qint64 b = addContact(second, QStringLiteral("b@example.it"));
    // Trashed through the DAO before the screen opens, from two different folders, so the restore
    // has to send each contact back to its own.
    ContactDao().trashContactsByIds({a, b});
    ContactsView &screen = open(SystemFolders::trashFolderId);
    EXPECT_EQ(shownEmails().size(), 2);
    press(QStringLiteral("restoreAllButton"));
    QTRY_COMPARE(column(a, "CO01_ID_CARTELLA_CA01").toLongLong(), first);
    EXPECT_EQ(column(b, "CO01_ID_CARTELLA_CA01").toLongLong(), second);
    // With the last contact restored, the list gives way to the empty-state text.
    EXPECT_EQ(screen.stateText()->text(), QStringLiteral("Nessun contatto trovato."));

    ContactDao().trashContactsByIds({a});
    // The DAO call tells the containers nothing, so the screen would go on showing an empty trash.
    reload();
    EXPECT_EQ(shownEmails().size(), 1);
    press(QStringLiteral("emptyTrashButton"));
    // `a` is deleted for good, while `b`, restored to its folder, is left alone.
    QTRY_COMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")).toInt(), 1);
}

// Goes through each outcome of the check in turn: nothing selected elsewhere, no match, two
// matches, and a failed read.
TEST_F(ContactsViewTest, blockListCleaningFromContactsSelectedElsewhere)
{
    ContactsView &screen = open(SystemFolders::blockListFolderId);
    // Nothing selected elsewhere: the help.
    EXPECT_EQ(screen.button(QStringLiteral("cleanBlockListButton"))->text(), QStringLiteral("Pulisci da Selezionati"));
    press(QStringLiteral("cleanBlockListButton"));
    // While the check reads, a card that nothing closes stands over the window.
    QPointer<ProgressCard> card = waitForOpenDialog<ProgressCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text(), QStringLiteral("Verifica corrispondenze Block List..."));
    EXPECT_TRUE(card->isModal());
    // Escape closes an ordinary QDialog; this card has to stay for as long as the check runs.
    QTest::keyClick(card, Qt::Key_Escape);
    EXPECT_TRUE(card->isVisible());
    auto *help = waitForOpenDialog<BlockListCleaningHelpDialog>();
    ASSERT_TRUE(help);
    // By the time the help shows, the card must be out of the way, or it would lie over a dialog
    // that needs an answer.
    EXPECT_TRUE(!card || !card->isVisible());
    ASSERT_EQ(help->stepNumbers().size(), 3);
    const QStringList steps{"Apri la cartella/gruppo con i contatti validi (es. Gruppo A)",
                            "Seleziona i contatti che desideri rimuovere dalla Block List",
                            "Torna qui nella Block List e premi nuovamente questo pulsante"};
    for (int step = 0; step < 3; ++step) {
        QWidget *number = help->stepNumbers().at(step);
        EXPECT_EQ(number->size(), QSize(22, 22));
        EXPECT_EQ(number->accessibleName(), QString::number(step + 1));
        EXPECT_EQ(help->stepTexts().at(step)->text(), steps.at(step));
        // The number sits at the top left of its text, 10 pixels before it.
        EXPECT_EQ(help->stepTexts().at(step)->geometry().left() - number->geometry().right() - 1, 10);
    }
    // The circle is the accent at 15 percent over the dialog's background.
    const QImage badge = help->stepNumbers().first()->grab().toImage();
    // The corner of the square lies outside the circle and so shows the plain background.
    const QColor around = badge.pixelColor(0, 0);
    // Near the top middle: inside the circle but above the digit, so only the tint is measured.
    const QColor tinted = badge.pixelColor(11, 2);
    const QColor accent = AppTheme::accentColor();
    // Checks each channel as 85 parts background and 15 parts accent. A background of 200 and an
    // accent of 100 give 170 + 15 = 185. The tolerance of 4 allows for rounding.
    for (auto channel : {&QColor::red, &QColor::green, &QColor::blue})
        EXPECT_NEAR((tinted.*channel)(), (around.*channel)() * 0.85 + (accent.*channel)() * 0.15, 4);
    EXPECT_EQ(help->closeButton()->text(), QStringLiteral("Ho capito"));
    help->closeButton()->click();
    QTRY_VERIFY(!help->isVisible());
    // The help is a dialog of its own and does not go through the prompts.
    EXPECT_TRUE(prompts.informed.isEmpty());

    // Selected contacts elsewhere (the trash does not count); two of them are block-listed.
    const qint64 kept = addContact(first, QStringLiteral("Anna@Example.it "), {}, true);
    addContact(second, QStringLiteral("bruno@example.it"), {}, true);
    addContact(std::nullopt, QStringLiteral("carla@example.it"), {}, true);
    const qint64 trashed = addContact(first, QStringLiteral("dario@example.it"), {}, true);
    ContactDao().trashContactsByIds({trashed});
    // Ticked by SQL after the trashing, so the contact is certainly selected while in the trash.
    // It is then its folder, and not a missing tick, that keeps it out of the count of 3.
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_SELEZIONATO = 1 WHERE CO01_ID = ?"), {qlonglong(trashed)});
    // Opted out beforehand, so that the opt-in option has something to change.
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_OPT_IN = 0 WHERE CO01_ID = ?"), {qlonglong(kept)});
    reload();
    EXPECT_EQ(screen.button(QStringLiteral("cleanBlockListButton"))->text(), QStringLiteral("Pulisci da Selezionati (3)"));

    press(QStringLiteral("cleanBlockListButton"));
    // Three are selected but the block list is still empty, so a message comes in place of the
    // cleaning dialog.
    QTRY_COMPARE(prompts.informed.size(), 1);
    EXPECT_EQ(prompts.informed.last().title, QStringLiteral("Nessuna Corrispondenza Trovata"));
    EXPECT_TRUE(prompts.informed.last().text.contains(QStringLiteral("Ci sono 3 contatti")));

    addContact(SystemFolders::blockListFolderId, QStringLiteral("anna@example.it"));
    addContact(SystemFolders::blockListFolderId, QStringLiteral(" BRUNO@example.it"));
    addContact(SystemFolders::blockListFolderId, QStringLiteral("zeta@example.it"));
    reload();
    AppNotify::setHost(&window);
    press(QStringLiteral("cleanBlockListButton"));
    auto *confirm = waitForOpenDialog<BlockListCleaningDialog>();
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->reOptInBox()->isChecked());
    EXPECT_TRUE(confirm->deselectBox()->isChecked());
    // Anna and Bruno match. Carla is selected but not block-listed, and Zeta is block-listed but
    // not selected.
    EXPECT_EQ(confirm->confirmButton()->text(), QStringLiteral("Elimina 2 dalla Block List"));
    confirm->confirmButton()->click();
    QTRY_COMPARE(shownEmails(), QStringList{"zeta@example.it"});
    // The two ticked options at work on the contact itself: opted in again, and no longer
    // selected.
    EXPECT_EQ(column(kept, "CO01_OPT_IN").toInt(), 1);
    EXPECT_EQ(column(kept, "CO01_SELEZIONATO").toInt(), 0);
    ASSERT_FALSE(AppNotify::items().isEmpty());
    EXPECT_TRUE(AppNotify::items().last().message.startsWith(QStringLiteral("Pulizia completata: 2 contatti")));

    // A check that fails closes its card and says so; no dialog follows.
    db().execute(QStringLiteral("ALTER TABLE CO01_CONTATTI RENAME TO CO01_AWAY"));
    // With the table renamed the check cannot read, though the screen and its button are still
    // there.
    press(QStringLiteral("cleanBlockListButton"));
    card = waitForOpenDialog<ProgressCard>();
    ASSERT_TRUE(card);
    QTRY_VERIFY(AppNotify::items().last().message.startsWith(QStringLiteral("Operazione non riuscita")));
    // Put back before the test ends, so that anything that still reads the contacts finds their
    // table.
    db().execute(QStringLiteral("ALTER TABLE CO01_AWAY RENAME TO CO01_CONTATTI"));
    QTRY_VERIFY(!card || !card->isVisible());
    // Still the one message from the earlier step: a failure is reported as a notification, not as
    // "no match".
    EXPECT_EQ(prompts.informed.size(), 1);
}

// The edit covers one whole row. Every editable column has its own editor, and Tab saves the row
// at each step without ending the edit.
TEST_F(ContactsViewTest, aDoubleClickPutsTheWholeRowInEditAndTabSavesAsItGoes)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    const qint64 bruno = addContact(first, QStringLiteral("bruno@example.it"), QStringLiteral("Conti"));
    ContactsView &screen = open(first);

    doubleClick(anna, QStringLiteral("cognome"));
    EXPECT_EQ(screen.grid()->editedId(), anna);
    // Every text, date, gender and flag column of Anna's row has its editor over its cell, and
    // no other row has any.
    QPointer<QLineEdit> surname = rowEditor<QLineEdit>(QStringLiteral("cognome"));
    ASSERT_TRUE(surname);
    for (const QString &key : screen.layout().shownColumns()) {
        // The kind of column decides: text, date, gender and flag get an editor, and any other
        // kind must have none.
        const Columns::Kind kind = Columns::kind(key);
        const bool edited = kind == Columns::Kind::text || kind == Columns::Kind::date || kind == Columns::Kind::gender
                            || kind == Columns::Kind::flag;
        QWidget *shown = screen.grid()->rowEditor(key);
        // Compared in both directions, so a missing editor fails as well as one too many.
        EXPECT_EQ(shown != nullptr, edited) << qPrintable(key);
        if (shown) {
            EXPECT_TRUE(standsOver(shown, anna, key)) << qPrintable(key);
        }
    }
    EXPECT_TRUE(qobject_cast<QComboBox *>(screen.grid()->rowEditor(QStringLiteral("genere"))));
    EXPECT_TRUE(qobject_cast<ContactDateField *>(screen.grid()->rowEditor(QStringLiteral("dataNascita"))));
    const int annasRow = screen.gridModel()->rowOf(anna);
    ASSERT_NE(annasRow, screen.gridModel()->rowOf(bruno));
    // Goes through the viewport's own visible children and not through rowEditor(), to catch a
    // stray editor the grid no longer lists.
    for (QWidget *child : screen.grid()->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            EXPECT_EQ(screen.grid()->rowAt(child->geometry().center().y()), annasRow) << qPrintable(child->objectName());
        }
    }

    // The clicked column takes the focus with its text selected.
    EXPECT_TRUE(surname->hasFocus());
    EXPECT_EQ(surname->selectedText(), QStringLiteral("Rossi"));
    surname->setText(QStringLiteral(" Verdi "));
    // Tab stores the row and goes on to the next text column (nome, then email).
    QTest::keyClick(surname, Qt::Key_Tab);
    // Stored trimmed, and read with no wait: the write happens inside the key press.
    EXPECT_EQ(column(anna, "CO01_COGNOME").toString(), QStringLiteral("Verdi"));
    EXPECT_EQ(screen.grid()->editedId(), anna);
    QPointer<QLineEdit> name = rowEditor<QLineEdit>(QStringLiteral("nome"));
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->hasFocus());
    QTest::keyClick(name, Qt::Key_Tab, Qt::ShiftModifier); // forward too
    QPointer<QLineEdit> email = rowEditor<QLineEdit>(QStringLiteral("email"));
    ASSERT_TRUE(email);
    EXPECT_TRUE(email->hasFocus());
    // Each editor Tab reaches has its text selected, so typing replaces it.
    EXPECT_EQ(email->selectedText(), QStringLiteral("anna@example.it"));
}

// Changes several fields of different kinds and saves them with one key. The spy then counts one
// write, and still one after a save with nothing changed.
TEST_F(ContactsViewTest, enterSavesEveryChangedFieldOfTheRowAndEscapeDoesNotEndTheEdit)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    ContactsView &screen = open(first);

    // A double click on a flag starts the edit with no field focused.
    doubleClick(anna, QStringLiteral("consensoGdpr"));
    auto *gdpr = rowEditor<QAbstractButton>(QStringLiteral("consensoGdpr"));
    ASSERT_TRUE(gdpr);
    for (const QString &key : screen.layout().tabOrder())
        EXPECT_FALSE(screen.grid()->rowEditor(key)->hasFocus()) << qPrintable(key);
    EXPECT_FALSE(gdpr->isChecked());
    gdpr->click();
    auto *gender = rowEditor<QComboBox>(QStringLiteral("genere"));
    ASSERT_TRUE(gender);
    // addContact() gave no gender, and the box shows that as "ND".
    EXPECT_EQ(gender->currentData().toString(), QStringLiteral("ND"));
    gender->setCurrentIndex(gender->findData(QStringLiteral("F")));
    rowEditor<QLineEdit>(QStringLiteral("nome"))->setText(QStringLiteral("Anna"));
    rowEditor<QLineEdit>(QStringLiteral("ragioneSociale"))->setText(QStringLiteral("ACME Srl"));
    QPointer<QLineEdit> surname = rowEditor<QLineEdit>(QStringLiteral("cognome"));
    surname->setText(QStringLiteral("Bianchi"));
    // Nothing is written before the row is saved.
    EXPECT_EQ(column(anna, "CO01_COGNOME").toString(), QStringLiteral("Rossi"));
    // Counts writes, not fields: five changed columns must come out as one signal.
    QSignalSpy written(&scope.read(contactsProvider), &ContactsNotifier::rowsChanged);
    QTest::keyClick(surname, Qt::Key_Return);
    // editedId() is empty once no row is in edit.
    EXPECT_FALSE(screen.grid()->editedId());
    EXPECT_EQ(written.size(), 1);
    EXPECT_EQ(column(anna, "CO01_COGNOME").toString(), QStringLiteral("Bianchi"));
    EXPECT_EQ(column(anna, "CO01_NOME").toString(), QStringLiteral("Anna"));
    EXPECT_EQ(column(anna, "CO01_RAGIONE_SOCIALE").toString(), QStringLiteral("ACME Srl"));
    EXPECT_EQ(column(anna, "CO01_GENERE").toString(), QStringLiteral("F"));
    EXPECT_EQ(column(anna, "CO01_CONSENSO_GDPR").toInt(), 1);
    // The editor may be deleted only when events run again, after its own key press, so the test
    // waits for the pointer to clear.
    QTRY_VERIFY(!surname);
    EXPECT_EQ(cell(anna, QStringLiteral("cognome")).data().toString(), QStringLiteral("Bianchi"));

    // Escape has no effect of its own: the row stays in edit with what was typed.
    doubleClick(anna, QStringLiteral("cognome"));
    surname = rowEditor<QLineEdit>(QStringLiteral("cognome"));
    ASSERT_TRUE(surname);
    surname->setText(QStringLiteral("Zeta"));
    QTest::keyClick(surname, Qt::Key_Escape);
    EXPECT_EQ(screen.grid()->editedId(), anna);
    // The editor must still exist before its text is read: a QPointer turns null when its object
    // is deleted.
    ASSERT_TRUE(surname);
    EXPECT_EQ(surname->text(), QStringLiteral("Zeta"));
    EXPECT_EQ(column(anna, "CO01_COGNOME").toString(), QStringLiteral("Bianchi"));
    // A row saved unchanged writes nothing.
    surname->setText(QStringLiteral("Bianchi"));
    QTest::keyClick(surname, Qt::Key_Return);
    EXPECT_FALSE(screen.grid()->editedId());
    // Still the one write from the first save, as the surname is back to its stored value.
    EXPECT_EQ(written.size(), 1);
}

// A refused address blocks the whole row, so the other changed fields are not written either.
TEST_F(ContactsViewTest, aRowWhoseAddressIsBlankOrNoAddressIsNotSavedAndStaysInEdit)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    ContactsView &screen = open(first);
    // Empty, spaces only, nothing after the at sign, no at sign, and an empty part between two
    // dots.
    for (const QString &typed : {QString(), QStringLiteral("   "), QStringLiteral("anna@"), QStringLiteral("anna example.it"),
                                 QStringLiteral("anna@example..it")}) {
        // No round saves the row, so from the second round on it is still in edit when this double
        // click comes.
        doubleClick(anna, QStringLiteral("email"));
        QPointer<QLineEdit> email = rowEditor<QLineEdit>(QStringLiteral("email"));
        ASSERT_TRUE(email) << qPrintable(typed);
        // A valid change next to the bad address: if the row were saved in part, the surname would
        // show it.
        rowEditor<QLineEdit>(QStringLiteral("cognome"))->setText(QStringLiteral("Verdi"));
        email->setText(typed);
        QTest::keyClick(email, Qt::Key_Return);
        EXPECT_EQ(screen.grid()->editedId(), anna) << qPrintable(typed);
        // The mark is a dynamic property on the editor, and the tooltip gives the reason.
        EXPECT_TRUE(email->property("invalid").toBool()) << qPrintable(typed);
        EXPECT_FALSE(email->toolTip().isEmpty()) << qPrintable(typed);
        EXPECT_EQ(column(anna, "CO01_EMAIL").toString(), QStringLiteral("anna@example.it")) << qPrintable(typed);
        EXPECT_EQ(column(anna, "CO01_COGNOME").toString(), QStringLiteral("Rossi")) << qPrintable(typed);
        QTest::keyClick(email, Qt::Key_Escape);
        // Escape is no way out of a refused row: the edit stays open.
        EXPECT_EQ(screen.grid()->editedId(), anna) << qPrintable(typed);
    }
    // Put right, the address saves the row; the mark goes with the first key typed.
    doubleClick(anna, QStringLiteral("email"));
    QPointer<QLineEdit> email = rowEditor<QLineEdit>(QStringLiteral("email"));
    ASSERT_TRUE(email);
    email->setText(QStringLiteral("anna@"));
    QTest::keyClick(email, Qt::Key_Return);
    ASSERT_TRUE(email->property("invalid").toBool());
    QTest::keyClicks(email, QStringLiteral("rossi.it"));
    EXPECT_FALSE(email->property("invalid").toBool());
    QTest::keyClick(email, Qt::Key_Return);
    EXPECT_FALSE(screen.grid()->editedId());
    EXPECT_EQ(column(anna, "CO01_EMAIL").toString(), QStringLiteral("anna@rossi.it"));

    // An address stored as it came (an import's) that is no address does not hold up the row.
    const qint64 mario = addContact(first, QStringLiteral("mario@rossi"), QStringLiteral("Rossi"));
    reload();
    doubleClick(mario, QStringLiteral("cognome"));
    QPointer<QLineEdit> surname = rowEditor<QLineEdit>(QStringLiteral("cognome"));
    ASSERT_TRUE(surname);
    // Only the surname changes. The address is checked when it was edited, not whenever its row is
    // saved.
    surname->setText(QStringLiteral("Neri"));
    QTest::keyClick(surname, Qt::Key_Return);
    EXPECT_EQ(column(mario, "CO01_COGNOME").toString(), QStringLiteral("Neri"));
    EXPECT_EQ(column(mario, "CO01_EMAIL").toString(), QStringLiteral("mario@rossi"));
}

TEST_F(ContactsViewTest, anEmptiedFieldIsStoredEmptyAndDatesTakeTheirKeys)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    // Not a full date, and so something the date field could spoil if it wrote back text that
    // nobody had changed. Set before open(), whose reload brings it to the screen.
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_DATA_CONSENSO = '1990' WHERE CO01_ID = ?"), {qlonglong(anna)});
    open(first);

    doubleClick(anna, QStringLiteral("cognome"));
    QPointer<QLineEdit> surname = rowEditor<QLineEdit>(QStringLiteral("cognome"));
    ASSERT_TRUE(surname);
    surname->clear();
    QPointer<QLineEdit> birth = rowEditor<QLineEdit>(QStringLiteral("dataNascita"));
    ASSERT_TRUE(birth);
    birth->setFocus();
    QTest::keyClicks(birth, QStringLiteral("d"));
    EXPECT_EQ(birth->text(), QStringLiteral("17/12/2026"));
    // Plus adds a day, 17/12 to 18/12/2026, and Up then adds a month, which crosses the year to
    // 18/01/2027.
    QTest::keyClick(birth, Qt::Key_Plus);
    QTest::keyClick(birth, Qt::Key_Up);
    EXPECT_EQ(birth->text(), QStringLiteral("18/01/2027"));
    // Six digits are day, month and a two-digit year: 15, 03 and 90, stored as 15/03/1990.
    birth->setText(QStringLiteral("150390"));
    QTest::keyClick(birth, Qt::Key_Return);
    // The typed date is stored as dd/MM/yyyy; a date nobody touched stays as it was stored.
    EXPECT_TRUE(column(anna, "CO01_COGNOME").isNull());
    EXPECT_EQ(column(anna, "CO01_DATA_NASCITA").toString(), QStringLiteral("15/03/1990"));
    EXPECT_EQ(column(anna, "CO01_DATA_CONSENSO").toString(), QStringLiteral("1990"));
    EXPECT_EQ(column(anna, "CO01_EMAIL").toString(), QStringLiteral("anna@example.it"));
}

// A press outside the row saves it first. If that is refused, the edit stays where it is.
TEST_F(ContactsViewTest, oneRowAtATimeAndAPressOutsideTheRowSavesIt)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    const qint64 bruno = addContact(first, QStringLiteral("bruno@example.it"), QStringLiteral("Conti"));
    ContactsView &screen = open(first);
    QSignalSpy written(&scope.read(contactsProvider), &ContactsNotifier::rowsChanged);

    doubleClick(anna, QStringLiteral("cognome"));
    QPointer<QLineEdit> surname = rowEditor<QLineEdit>(QStringLiteral("cognome"));
    ASSERT_TRUE(surname);
    surname->setText(QStringLiteral("Verdi"));
    // Another editor of the same row is inside it: nothing is saved.
    QTest::mouseClick(rowEditor<QLineEdit>(QStringLiteral("nome")), Qt::LeftButton);
    EXPECT_EQ(screen.grid()->editedId(), anna);
    // Focus moved between two editors of one row, which must not count as leaving it.
    EXPECT_EQ(written.size(), 0);
    // A press on another row saves once and ends the edit.
    click(bruno, QStringLiteral("email"));
    EXPECT_FALSE(screen.grid()->editedId());
    // A press outside saves once, even though the editors also lose the focus at that moment.
    EXPECT_EQ(written.size(), 1);
    EXPECT_EQ(column(anna, "CO01_COGNOME").toString(), QStringLiteral("Verdi"));

    // A double click on another row moves the edit there: Anna's editors go.
    doubleClick(anna, QStringLiteral("cognome"));
    ASSERT_TRUE(rowEditor(QStringLiteral("cognome")));
    doubleClick(bruno, QStringLiteral("cognome"));
    EXPECT_EQ(screen.grid()->editedId(), bruno);
    // Looked up again after the move, because the editors of Anna's row are no longer the ones in
    // use.
    QWidget *brunoSurname = rowEditor(QStringLiteral("cognome"));
    ASSERT_TRUE(brunoSurname);
    EXPECT_TRUE(standsOver(brunoSurname, bruno, QStringLiteral("cognome")));

    // A row that cannot be saved keeps its edit: a double click elsewhere does not take it away.
    auto *email = rowEditor<QLineEdit>(QStringLiteral("email"));
    // Bruno's address is now invalid, so his row cannot be saved.
    email->setText(QStringLiteral("bruno@"));
    // The first of the two presses tries to save Bruno's row and is refused, so the second must
    // not open Anna's.
    doubleClick(anna, QStringLiteral("nome"));
    EXPECT_EQ(screen.grid()->editedId(), bruno);
    EXPECT_EQ(email->text(), QStringLiteral("bruno@"));
    EXPECT_EQ(column(bruno, "CO01_EMAIL").toString(), QStringLiteral("bruno@example.it"));
}

// While the calendar is open, and for a short time after it closes, a press outside must not end
// the edit: it may be the very press that closed the calendar.
TEST_F(ContactsViewTest, aPressOutsideTheRowWaitsWhileTheCalendarIsOpenAndJustAfter)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    const qint64 bruno = addContact(first, QStringLiteral("bruno@example.it"), QStringLiteral("Conti"));
    ContactsView &screen = open(first);
    doubleClick(anna, QStringLiteral("dataNascita"));
    auto *birth = rowEditor<ContactDateField>(QStringLiteral("dataNascita"));
    ASSERT_TRUE(birth);
    birth->setText(QStringLiteral("01/02/2003"));
    // Without this the calendar would close at once and there would be no time in which it is
    // open.
    calendar.hold();
    QAction *calendarButton = birth->findChild<QAction *>(QStringLiteral("calendarButton"));
    ASSERT_TRUE(calendarButton);
    calendarButton->trigger();
    // The picker is suspended on the held promise, so the field counts as picking as soon as the
    // action has run.
    ASSERT_TRUE(birth->isPicking());

    click(bruno, QStringLiteral("email"));
    // The same click would save the row and end the edit if no calendar were open.
    EXPECT_EQ(screen.grid()->editedId(), anna);
    calendar.release();
    QTRY_VERIFY(!birth->isPicking());
    // The press that closed the calendar, or one right after it, is not a press outside.
    EXPECT_TRUE(screen.grid()->holdsPressesOutside());
    click(bruno, QStringLiteral("email"));
    EXPECT_EQ(screen.grid()->editedId(), anna);
    // The hold ends by itself after a while; from then on a press outside works as usual.
    QTRY_VERIFY(!screen.grid()->holdsPressesOutside());
    click(bruno, QStringLiteral("email"));
    EXPECT_FALSE(screen.grid()->editedId());
    // The calendar closed without a choice, so the date typed before it opened is what gets saved.
    EXPECT_EQ(column(anna, "CO01_DATA_NASCITA").toString(), QStringLiteral("01/02/2003"));
}

// Tab follows the layout's own order, so hiding a column also takes it out of the way of the keys.
TEST_F(ContactsViewTest, tabSkipsTheGenderAndHiddenColumnsAndEndsTheEditAfterTheLastColumn)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    ContactsView &screen = open(first);
    ContactGridLayout layout = screen.layout();
    layout.setVisible(QStringLiteral("nome"), false);
    screen.setLayout(layout);
    const QStringList order = screen.layout().tabOrder();
    ASSERT_FALSE(order.contains(QStringLiteral("nome")));

    doubleClick(anna, QStringLiteral("cognome"));
    // "nome" would come next but is hidden, so Tab goes straight on to "email".
    QTest::keyClick(rowEditor(QStringLiteral("cognome")), Qt::Key_Tab);
    EXPECT_TRUE(rowEditor(QStringLiteral("email"))->hasFocus());
    // The key goes to this editor directly, wherever the focus is. The next stop is the birth
    // date; the gender box is not one.
    QTest::keyClick(rowEditor(QStringLiteral("partitaIva")), Qt::Key_Tab);
    EXPECT_TRUE(rowEditor(QStringLiteral("dataNascita"))->hasFocus());

    // Taken from the layout and not named, so the test holds whichever column comes last.
    QPointer<QLineEdit> last = rowEditor<QLineEdit>(order.last());
    ASSERT_TRUE(last);
    last->setFocus();
    last->setText(QStringLiteral("ultimo"));
    QTest::keyClick(last, Qt::Key_Tab);
    // There is nowhere further to go, so Tab saves the row and closes the edit; it does not wrap
    // round to the first column.
    EXPECT_FALSE(screen.grid()->editedId());
    EXPECT_EQ(cell(anna, order.last()).data().toString(), QStringLiteral("ultimo"));
}

// The panel is opened with a copy of the contact, which would keep the old surname if the save did
// not pass on the new one.
TEST_F(ContactsViewTest, savingTheRowTheDetailsPanelShowsRefreshesThePanel)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    ContactsView &screen = open(first);
    // contactById() returns an optional, used unchecked here because open() has just loaded this
    // contact.
    screen.showDetails(*scope.read(contactsProvider).contactById(anna));
    doubleClick(anna, QStringLiteral("cognome"));
    QPointer<QLineEdit> surname = rowEditor<QLineEdit>(QStringLiteral("cognome"));
    ASSERT_TRUE(surname);
    surname->setText(QStringLiteral("Verdi"));
    QTest::keyClick(surname, Qt::Key_Return);
    ASSERT_TRUE(screen.detailsContact());
    EXPECT_EQ(screen.detailsContact()->cognome, QStringLiteral("Verdi"));
}

// Grid and screen have to follow the contact's id and not its row number, because saving can move
// the row in the middle of an edit.
TEST_F(ContactsViewTest, anEditThatMovesItsRowUnderTheSortKeepsTheHighlightAndTheEditOnItsContact)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Bianchi"));
    const qint64 bruno = addContact(first, QStringLiteral("bruno@example.it"), QStringLiteral("Conti"));
    addContact(first, QStringLiteral("carla@example.it"), QStringLiteral("Esposito"));
    ContactsView &screen = open(first);
    clickHeader(QStringLiteral("cognome"));
    ASSERT_EQ(shownEmails(), (QStringList{"anna@example.it", "bruno@example.it", "carla@example.it"}));
    click(anna, QStringLiteral("email"));
    ASSERT_EQ(screen.highlightedId(), anna);

    doubleClick(anna, QStringLiteral("cognome"));
    QPointer<QLineEdit> surname = editor(QStringLiteral("cognome"));
    ASSERT_TRUE(surname);
    surname->setText(QStringLiteral("Zanetti"));
    // Tab and not Return: it saves and also goes on to the next editor, so the edit is still
    // running when the row moves.
    QTest::keyClick(surname, Qt::Key_Tab);

    // The stored surname sorts Anna last: her row moved, and the highlight and the next
    // editor went with her, not with the row she left.
    EXPECT_EQ(shownEmails(), (QStringList{"bruno@example.it", "carla@example.it", "anna@example.it"}));
    EXPECT_TRUE(cell(anna, QStringLiteral("email")).data(ContactGridModel::highlightedRole).toBool());
    EXPECT_FALSE(cell(bruno, QStringLiteral("email")).data(ContactGridModel::highlightedRole).toBool());
    QPointer<QLineEdit> name = editor(QStringLiteral("nome"));
    ASSERT_TRUE(name);
    // Anna went from row 0 to row 2, and the current index has to go with her.
    EXPECT_EQ(screen.grid()->currentIndex().row(), 2);
    EXPECT_EQ(screen.grid()->currentIndex().data(ContactGridModel::idRole).toLongLong(), anna);
}

TEST_F(ContactsViewTest, aFailedWriteKeepsTheStoredValueAndSaysSo)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    open(first);
    // The trigger refuses updates only. The table can still be read, so both the grid and the
    // stored value can be checked after the failure.
    db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON CO01_CONTATTI BEGIN SELECT RAISE(ABORT, 'no'); END"));
    doubleClick(anna, QStringLiteral("cognome"));
    QPointer<QLineEdit> surname = editor(QStringLiteral("cognome"));
    ASSERT_TRUE(surname);
    surname->setText(QStringLiteral("Verdi"));
    QTest::keyClick(surname, Qt::Key_Return);
    // One failed save, reported once.
    QTRY_COMPARE(failures.size(), 1);
    // The cell shows the stored surname again, not the one that could not be written.
    EXPECT_EQ(cell(anna, QStringLiteral("cognome")).data().toString(), QStringLiteral("Rossi"));
    EXPECT_EQ(column(anna, "CO01_COGNOME").toString(), QStringLiteral("Rossi"));
    db().execute(QStringLiteral("DROP TRIGGER refuse"));
}

// Whether a folder may send is asked through canSendNewsletter(), apart from whether the button is
// enabled.
TEST_F(ContactsViewTest, newsletterRulesPerFolder)
{
    const qint64 a = addContact(first, QStringLiteral("a@example.it"), {}, true);
    addContact(first, QStringLiteral("b@example.it"));
    const qint64 loose = addContact(std::nullopt, QStringLiteral("loose@example.it"));
    ContactsView &screen = open(first);
    // A user folder always may send; the hand-off carries its selection and name.
    EXPECT_TRUE(screen.canSendNewsletter());
    CampaignHandOff handOff = screen.campaignHandOff();
    // Two contacts are in the folder but only the ticked one is handed over.
    ASSERT_EQ(handOff.selectedContacts.size(), 1);
    EXPECT_EQ(handOff.selectedContacts.first().id, a);
    EXPECT_EQ(handOff.folderId, first);
    EXPECT_EQ(handOff.folderName, QStringLiteral("Clienti"));
    // Without a wizard the button says it cannot open one yet.
    EXPECT_FALSE(screen.button(QStringLiteral("sendNewsletterButton"))->isEnabled());

    scope.read(navigationProvider).selectFolder(0);
    EXPECT_EQ(screen.title()->text(), QStringLiteral("Cartelle e Contatti (Non assegnati)"));
    // Contacts without a folder can be sent to only when one of them is ticked. The tick on `a` in
    // the other folder does not count here.
    EXPECT_FALSE(screen.canSendNewsletter());
    scope.read(contactsProvider).toggleSelection(loose, true);
    EXPECT_TRUE(screen.canSendNewsletter());
    handOff = screen.campaignHandOff();
    EXPECT_EQ(handOff.folderId, 0);
    // Folder 0 is no stored folder, so it has an id to hand over but no name.
    EXPECT_FALSE(handOff.folderName);

    // These system folders refuse sending and also hide the switch that widens the search.
    for (const qint64 refusing : {SystemFolders::trashFolderId, SystemFolders::blockListFolderId, SystemFolders::newRemovalsFolderId}) {
        scope.read(navigationProvider).selectFolder(refusing);
        EXPECT_FALSE(screen.canSendNewsletter());
        EXPECT_FALSE(screen.allFoldersSwitch()->isVisible());
    }
    scope.read(navigationProvider).selectFolder(SystemFolders::newSubscriptionsFolderId);
    EXPECT_FALSE(screen.canSendNewsletter());
    EXPECT_FALSE(screen.allFoldersSwitch()->isVisible());
    scope.read(navigationProvider).selectFolder(std::nullopt);
    EXPECT_EQ(screen.title()->text(), QStringLiteral("Tutti i Contatti"));
    // The switch comes back once the selected folder is not a system one.
    EXPECT_TRUE(screen.allFoldersSwitch()->isVisible());
}

// Each button opens its dialog without blocking. The test looks at the contents, then rejects the
// dialog so that the next search does not settle on it.
TEST_F(ContactsViewTest, theContactButtonsOpenTheirDialogs)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    ContactsView &screen = open(first);
    press(QStringLiteral("newContactButton"));
    auto *form = waitForOpenDialog<ContactEditDialog>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->field(QStringLiteral("email"))->text().isEmpty());
    form->reject();

    click(anna, QStringLiteral("email"));
    press(QStringLiteral("editContactButton"));
    // The search can still find the form that was just rejected, so it is repeated until the one
    // showing Anna's address turns up.
    QTRY_VERIFY((form = waitForOpenDialog<ContactEditDialog>()) && form->field(QStringLiteral("email"))->text() == QStringLiteral("anna@example.it"));
    form->reject();

    press(QStringLiteral("verifyButton"));
    auto *verification = waitForOpenDialog<ListVerificationDialog>();
    ASSERT_TRUE(verification);
    // Nothing is ticked, and yet the folder's one contact is handed to the verification.
    EXPECT_EQ(verification->verification().contacts().size(), 1);
    verification->reject();
    Q_UNUSED(screen);
}
