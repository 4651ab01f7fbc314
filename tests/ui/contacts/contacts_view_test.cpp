// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/containers/container_fixture.h"
#include "core/contacts/contact_grid_columns.h"
#include "core/contacts/contact_history.h"
#include "core/contacts/contact_verification.h"
#include "core/database/system_folders.h"
#include "core/database/daos/contact_dao.h"
#include "core/database/daos/folder_dao.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/setting_keys.h"
#include "core/providers/contacts_count_notifier.h"
#include "core/providers/contacts_notifier.h"
#include "core/providers/folders_notifier.h"
#include "core/providers/navigation_notifier.h"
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
#include "ui/messages/answering_prompts.h"
#include "ui/models/contact_grid_model.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/date_time_pickers.h"

#include <QAbstractItemModelTester>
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

class NoCalendar : public DateTimePickers
{
public:
    QCoro::Task<std::optional<QDate>> pickDate(QString, QDate, QDate, QDate, QWidget *) override { co_return std::nullopt; }
};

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
        prefs().clear();
        db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
        db().execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));
        first = addFolder(QStringLiteral("Clienti"));
        second = addFolder(QStringLiteral("Fornitori"));
        window.resize(1280, 800);
    }
    ~ContactsViewTest() override
    {
        tester.reset();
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
    qint64 addContact(std::optional<qint64> folder, const QString &email, const QString &surname = {}, bool selected = false)
    {
        ContactModel contact;
        contact.idCartella = folder;
        contact.email = email;
        if (!surname.isNull())
            contact.cognome = surname;
        contact.selezionato = selected;
        return ContactDao().insertContact(contact);
    }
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
    ContactsView &open(std::optional<qint64> folder)
    {
        reload();
        scope.read(navigationProvider).selectFolder(folder);
        if (!view) {
            ContactsView::Tools tools{prompts, prefs(), clock, calendar, countries, history};
            tools.verification = [this](QList<ContactModel> contacts) {
                AppServices &services = AppServices::current();
                return new ContactVerification(std::move(contacts), {scope.read(contactsProvider), services.disposableDomains(),
                                                                     services.http(),
                                                                     DnsVerificationService::Options::fromPreferences(prefs()), clock});
            };
            view = new ContactsView(scope, std::move(tools), &window);
            window.setCentralWidget(view);
            window.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
            tester = std::make_unique<QAbstractItemModelTester>(view->gridModel(),
                                                                QAbstractItemModelTester::FailureReportingMode::Fatal);
        }
        return *view;
    }
    QStringList shownEmails() const
    {
        QStringList emails;
        for (const ContactModel &contact : view->shownContacts())
            emails.append(contact.email);
        return emails;
    }
    QModelIndex cell(qint64 contactId, const QString &key) const
    {
        return view->gridModel()->index(view->gridModel()->rowOf(contactId), view->gridModel()->columnOf(key));
    }
    QPoint pointOf(const QModelIndex &index) const
    {
        view->grid()->scrollTo(index);
        return view->grid()->visualRect(index).center();
    }
    void click(qint64 contactId, const QString &key)
    {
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
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 12, header->height() / 2));
    }
    void press(const QString &button)
    {
        QAbstractButton *found = view->button(button);
        ASSERT_TRUE(found) << qPrintable(button);
        ASSERT_TRUE(found->isEnabled()) << qPrintable(button);
        found->click();
    }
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
    ContactsView *view = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    AnsweringPrompts prompts;
    FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 0))};
    NoCalendar calendar;
    NoCountries countries;
    ContactHistoryStore history{DbHelper::instance()};
    qint64 first = 0;
    qint64 second = 0;
};

}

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
        EXPECT_EQ(ContactsView::glyphFor(c.folder, std::nullopt), c.glyph);
        EXPECT_EQ(ContactsView::iconColorFor(c.folder, std::nullopt).rgba(), c.colour);
    }
    EXPECT_EQ(ContactsView::glyphFor(5, QStringLiteral("star")), Glyph::star);
    EXPECT_EQ(ContactsView::glyphFor(5, QStringLiteral("email")), Glyph::folderOpen);

    struct Colour
    {
        const char *text;
        QRgb argb;
    };
    const Colour colours[] = {{"#ff0000", 0xFFFF0000}, {"00ff00", 0xFF00FF00}, {"#80112233", 0x80112233},
                              {"xyz", 0xFF3B82F6},     {"   ", 0xFF3B82F6},     {"#ABC", 0x00000ABC}};
    for (const Colour &c : colours) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ContactsView::iconColorFor(5, QString::fromLatin1(c.text)).rgba(), c.argb);
    }
}

TEST(ContactsViewRulesTest, systemFolderContextFollowsTheParentsUpTo50Rounds)
{
    QList<FolderModel> folders;
    auto add = [&](qint64 id, std::optional<qint64> parent) {
        FolderModel f;
        f.id = id;
        f.idPadre = parent;
        folders.append(f);
    };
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
    EXPECT_FALSE(ContactsView::isSystemFolderContext(8, folders));
    EXPECT_FALSE(ContactsView::isSystemFolderContext(9, folders));
    EXPECT_TRUE(ContactsView::isSystemFolderContext(148, folders));  // 49 parents above it to 100, then -2
    EXPECT_FALSE(ContactsView::isSystemFolderContext(159, folders));
}

TEST_F(ContactsViewTest, aFolderShowsItsContactsAndAnotherFolderClearsHighlightAndPanel)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    addContact(first, QStringLiteral("bruno@example.it"), QStringLiteral("Bianchi"));
    addContact(second, QStringLiteral("carla@example.it"));
    ContactsView &screen = open(first);
    EXPECT_EQ(screen.title()->text(), QStringLiteral("Clienti"));
    EXPECT_EQ(shownEmails(), (QStringList{"bruno@example.it", "anna@example.it"}));
    EXPECT_FALSE(screen.button(QStringLiteral("editContactButton"))->isEnabled());

    click(anna, QStringLiteral("nome"));
    EXPECT_EQ(screen.highlightedId(), anna);
    EXPECT_TRUE(cell(anna, QStringLiteral("email")).data(ContactGridModel::highlightedRole).toBool());
    press(QStringLiteral("contactInfoButton"));
    ASSERT_TRUE(screen.detailsPanel());
    EXPECT_EQ(screen.detailsPanel()->contact().id, anna);

    scope.read(navigationProvider).selectFolder(second);
    EXPECT_EQ(shownEmails(), QStringList{"carla@example.it"});
    EXPECT_FALSE(screen.highlightedId());
    EXPECT_FALSE(screen.detailsPanel());
    EXPECT_FALSE(screen.button(QStringLiteral("editContactButton"))->isEnabled());
}

TEST_F(ContactsViewTest, searchWaitsForThePauseAndTheAllFoldersSwitchWidensIt)
{
    addContact(first, QStringLiteral("mario@example.it"), QStringLiteral("Mari"));
    addContact(first, QStringLiteral("luca@example.it"));
    addContact(second, QStringLiteral("marta@example.it"));
    ContactsView &screen = open(first);
    QTest::keyClicks(screen.searchField(), QStringLiteral("  ma"));
    QTest::keyClicks(screen.searchField(), QStringLiteral("r "));
    // Nothing reaches the list before the pause.
    EXPECT_EQ(scope.read(contactsProvider).searchQuery(), QString());
    EXPECT_EQ(shownEmails().size(), 2);
    QTRY_COMPARE(scope.read(contactsProvider).searchQuery(), QStringLiteral("mar"));
    EXPECT_EQ(shownEmails(), QStringList{"mario@example.it"});

    ASSERT_TRUE(screen.allFoldersSwitch()->isVisible());
    screen.allFoldersSwitch()->click();
    EXPECT_TRUE(scope.read(contactsProvider).searchAllFolders());
    const QStringList widened = shownEmails();
    EXPECT_EQ(QSet<QString>(widened.begin(), widened.end()), (QSet<QString>{"mario@example.it", "marta@example.it"}));
    // The field keeps its text in another folder; a system folder hides the switch and turns it off.
    scope.read(navigationProvider).selectFolder(SystemFolders::trashFolderId);
    EXPECT_FALSE(screen.allFoldersSwitch()->isVisible());
    QTRY_VERIFY(!scope.read(contactsProvider).searchAllFolders());
    EXPECT_EQ(screen.searchField()->text(), QStringLiteral("  mar "));

    // Clearing the field searches again at once.
    scope.read(navigationProvider).selectFolder(first);
    screen.searchField()->clear();
    EXPECT_EQ(scope.read(contactsProvider).searchQuery(), QString());
    EXPECT_EQ(shownEmails().size(), 2);
}

TEST_F(ContactsViewTest, headerSortsAndTheLayoutIsKeptForTheNextStart)
{
    addContact(first, QStringLiteral("b@example.it"), QStringLiteral("bianchi"));
    addContact(first, QStringLiteral("a@example.it"), QStringLiteral("Zeta"));
    addContact(first, QStringLiteral("c@example.it"), QStringLiteral("Àlvaro"));
    ContactsView &screen = open(first);
    clickHeader(QStringLiteral("cognome"));
    EXPECT_EQ(shownEmails(), (QStringList{"b@example.it", "a@example.it", "c@example.it"}));
    clickHeader(QStringLiteral("cognome"));
    EXPECT_EQ(shownEmails(), (QStringList{"c@example.it", "a@example.it", "b@example.it"}));
    clickHeader(QStringLiteral("email"));
    EXPECT_EQ(shownEmails(), (QStringList{"a@example.it", "b@example.it", "c@example.it"}));
    // A row's write reloads the list: the sort holds.
    scope.read(contactsProvider).toggleSelection(scope.read(contactsProvider).state().value()->ids.first(), true);
    EXPECT_EQ(shownEmails(), (QStringList{"a@example.it", "b@example.it", "c@example.it"}));

    // Column changes from the dialog, the header and the sort, read back by a new screen.
    ContactGridLayout layout = screen.layout();
    layout.setVisible(QStringLiteral("cap"), false);
    layout.moveColumn(QStringLiteral("email"), QStringLiteral("nome"));
    screen.setLayout(layout);
    EXPECT_EQ(screen.gridModel()->columnOf(QStringLiteral("cap")), -1);
    tester.reset();
    delete view;
    view = nullptr;
    ContactsView &again = open(first);
    EXPECT_EQ(again.layout().sortColumn, QStringLiteral("email"));
    EXPECT_TRUE(again.layout().sortAscending);
    // Dragged left onto "nome", "email" lands before it.
    EXPECT_EQ(again.gridModel()->columns().mid(0, 4), (QStringList{"select", "cognome", "email", "nome"}));
    EXPECT_EQ(again.gridModel()->columnOf(QStringLiteral("cap")), -1);
    EXPECT_EQ(shownEmails(), (QStringList{"a@example.it", "b@example.it", "c@example.it"}));
}

TEST_F(ContactsViewTest, manageColumnsHidesShowsAndRestores)
{
    addContact(first, QStringLiteral("a@example.it"));
    ContactsView &screen = open(first);
    press(QStringLiteral("manageColumnsButton"));
    auto *dialog = waitForOpenDialog<ManageColumnsDialog>();
    ASSERT_TRUE(dialog);
    dialog->box(QStringLiteral("telefono"))->click();
    EXPECT_EQ(screen.gridModel()->columnOf(QStringLiteral("telefono")), -1);
    for (const QString &key : Columns::defaultOrder()) {
        if (QCheckBox *box = dialog->box(key); box && box->isChecked())
            box->click();
    }
    EXPECT_EQ(screen.gridModel()->columns(), QStringList{Columns::selectKey});
    dialog->resetButton()->click();
    EXPECT_EQ(screen.gridModel()->columns(), Columns::defaultOrder());
    EXPECT_TRUE(dialog->box(QStringLiteral("telefono"))->isChecked());
    EXPECT_EQ(ContactGridLayout::load(prefs()).shownColumns(), Columns::defaultOrder());
    dialog->reject();
}

TEST_F(ContactsViewTest, selectionBoxesAndSelectAll)
{
    const qint64 a = addContact(first, QStringLiteral("a@example.it"), QStringLiteral("A"));
    const qint64 b = addContact(first, QStringLiteral("b@example.it"), QStringLiteral("B"));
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
    EXPECT_FALSE(header->allSelected());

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

TEST_F(ContactsViewTest, moveDeleteAndTrashActionsAskFirst)
{
    const qint64 a = addContact(first, QStringLiteral("a@example.it"), QStringLiteral("A"), true);
    const qint64 b = addContact(first, QStringLiteral("b@example.it"), QStringLiteral("B"), true);
    const qint64 c = addContact(first, QStringLiteral("c@example.it"), QStringLiteral("C"));
    addContact(std::nullopt, QStringLiteral("loose@example.it"));
    ContactsView &screen = open(first);

    // The move dialog: the source row cannot be chosen, "Conferma" waits for a choice.
    press(QStringLiteral("moveSelectedButton"));
    auto *move = waitForOpenDialog<MoveContactsDialog>();
    ASSERT_TRUE(move);
    EXPECT_FALSE(move->confirmButton()->isEnabled());
    int sourceRow = -1, blockRow = -1, noFolderRow = -1;
    for (int row = 0; row < move->targets()->count(); ++row) {
        if (move->targetAt(row) == first)
            sourceRow = row;
        if (move->targetAt(row) == SystemFolders::blockListFolderId)
            blockRow = row;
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
    QTRY_COMPARE(column(a, "CO01_ID_CARTELLA_CA01").toLongLong(), SystemFolders::blockListFolderId);
    EXPECT_EQ(column(b, "CO01_ID_CARTELLA_CA01").toLongLong(), SystemFolders::blockListFolderId);
    EXPECT_EQ(column(a, "CO01_OPT_IN").toInt(), 0);
    EXPECT_EQ(column(a, "CO01_SELEZIONATO").toInt(), 0);
    EXPECT_EQ(shownEmails(), QStringList{"c@example.it"});

    // Trashing the selection asks with the trash's words; "no" keeps everything.
    click(c, Columns::selectKey);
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
    EXPECT_FALSE(screen.button(QStringLiteral("sendNewsletterButton"))->isEnabled());
    EXPECT_EQ(screen.button(QStringLiteral("sendNewsletterButton"))->toolTip(),
              QStringLiteral("Invio non consentito da questa cartella"));
    EXPECT_EQ(screen.button(QStringLiteral("deleteContactButton"))->toolTip(), QStringLiteral("Elimina Permanentemente"));
    click(c, QStringLiteral("email"));
    press(QStringLiteral("restoreButton"));
    QTRY_COMPARE(column(c, "CO01_ID_CARTELLA_CA01").toLongLong(), first);
    EXPECT_FALSE(screen.highlightedId());

    scope.read(navigationProvider).selectFolder(first);
    click(c, QStringLiteral("email"));
    press(QStringLiteral("deleteContactButton"));  // outside the trash: no question
    QTRY_COMPARE(column(c, "CO01_ID_CARTELLA_CA01").toLongLong(), SystemFolders::trashFolderId);
    scope.read(navigationProvider).selectFolder(SystemFolders::trashFolderId);
    click(c, QStringLiteral("email"));
    const int asked = int(prompts.confirmed.size());
    press(QStringLiteral("deleteContactButton"));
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
    ContactDao().trashContactsByIds({a, b});
    ContactsView &screen = open(SystemFolders::trashFolderId);
    EXPECT_EQ(shownEmails().size(), 2);
    press(QStringLiteral("restoreAllButton"));
    QTRY_COMPARE(column(a, "CO01_ID_CARTELLA_CA01").toLongLong(), first);
    EXPECT_EQ(column(b, "CO01_ID_CARTELLA_CA01").toLongLong(), second);
    EXPECT_EQ(screen.stateText()->text(), QStringLiteral("Nessun contatto trovato."));

    ContactDao().trashContactsByIds({a});
    reload();
    EXPECT_EQ(shownEmails().size(), 1);
    press(QStringLiteral("emptyTrashButton"));
    QTRY_COMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")).toInt(), 1);
}

TEST_F(ContactsViewTest, blockListCleaningFromContactsSelectedElsewhere)
{
    ContactsView &screen = open(SystemFolders::blockListFolderId);
    // Nothing selected elsewhere: the help.
    EXPECT_EQ(screen.button(QStringLiteral("cleanBlockListButton"))->text(), QStringLiteral("Pulisci da Selezionati"));
    press(QStringLiteral("cleanBlockListButton"));
    QTRY_COMPARE(prompts.informed.size(), 1);
    EXPECT_EQ(prompts.informed.last().title, QStringLiteral("Nessun Contatto Selezionato"));

    // Selected contacts elsewhere (the trash does not count); two of them are block-listed.
    const qint64 kept = addContact(first, QStringLiteral("Anna@Example.it "), {}, true);
    addContact(second, QStringLiteral("bruno@example.it"), {}, true);
    addContact(std::nullopt, QStringLiteral("carla@example.it"), {}, true);
    const qint64 trashed = addContact(first, QStringLiteral("dario@example.it"), {}, true);
    ContactDao().trashContactsByIds({trashed});
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_SELEZIONATO = 1 WHERE CO01_ID = ?"), {qlonglong(trashed)});
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_OPT_IN = 0 WHERE CO01_ID = ?"), {qlonglong(kept)});
    reload();
    EXPECT_EQ(screen.button(QStringLiteral("cleanBlockListButton"))->text(), QStringLiteral("Pulisci da Selezionati (3)"));

    press(QStringLiteral("cleanBlockListButton"));
    QTRY_COMPARE(prompts.informed.size(), 2);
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
    EXPECT_EQ(confirm->confirmButton()->text(), QStringLiteral("Elimina 2 dalla Block List"));
    confirm->confirmButton()->click();
    QTRY_COMPARE(shownEmails(), QStringList{"zeta@example.it"});
    EXPECT_EQ(column(kept, "CO01_OPT_IN").toInt(), 1);
    EXPECT_EQ(column(kept, "CO01_SELEZIONATO").toInt(), 0);
    ASSERT_FALSE(AppNotify::items().isEmpty());
    EXPECT_TRUE(AppNotify::items().last().message.startsWith(QStringLiteral("Pulizia completata: 2 contatti")));
}

TEST_F(ContactsViewTest, inlineEditingStoresClearsAndRefuses)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    open(first);

    doubleClick(anna, QStringLiteral("cognome"));
    QPointer<QLineEdit> surname = editor(QStringLiteral("cognome"));
    ASSERT_TRUE(surname);
    EXPECT_EQ(surname->text(), QStringLiteral("Rossi"));
    surname->setText(QStringLiteral(" Verdi "));
    // Tab stores the cell and goes on to the next text column (nome, then email).
    QTest::keyClick(surname, Qt::Key_Tab);
    EXPECT_EQ(column(anna, "CO01_COGNOME").toString(), QStringLiteral("Verdi"));
    QPointer<QLineEdit> name = editor(QStringLiteral("nome"));
    ASSERT_TRUE(name);
    QTest::keyClick(name, Qt::Key_Tab, Qt::ShiftModifier);  // forward too
    QPointer<QLineEdit> email = editor(QStringLiteral("email"));
    ASSERT_TRUE(email);
    // Escape throws nothing away; an emptied address is refused: nothing is written.
    QTest::keyClick(email, Qt::Key_Escape);
    EXPECT_TRUE(email->isVisible());
    email->clear();
    QTest::keyClick(email, Qt::Key_Return);
    QTRY_VERIFY(!email || !email->isVisible());
    EXPECT_EQ(column(anna, "CO01_EMAIL").toString(), QStringLiteral("anna@example.it"));

    // An emptied cell clears the field.
    doubleClick(anna, QStringLiteral("cognome"));
    surname = editor(QStringLiteral("cognome"));
    ASSERT_TRUE(surname);
    surname->clear();
    QTest::keyClick(surname, Qt::Key_Return);
    QTRY_VERIFY(column(anna, "CO01_COGNOME").isNull());

    // Dates take their keys and are stored as dd/MM/yyyy.
    doubleClick(anna, QStringLiteral("dataNascita"));
    QPointer<QLineEdit> birth = editor(QStringLiteral("dataNascita"));
    ASSERT_TRUE(birth);
    QTest::keyClicks(birth, QStringLiteral("d"));
    EXPECT_EQ(birth->text(), QStringLiteral("17/12/2026"));
    QTest::keyClick(birth, Qt::Key_Plus);
    QTest::keyClick(birth, Qt::Key_Up);
    EXPECT_EQ(birth->text(), QStringLiteral("18/01/2027"));
    birth->setText(QStringLiteral("150390"));
    QTest::keyClick(birth, Qt::Key_Return);
    QTRY_COMPARE(column(anna, "CO01_DATA_NASCITA").toString(), QStringLiteral("15/03/1990"));

    // A double click on a flag switches it.
    QTRY_VERIFY(!birth || !birth->isVisible());
    doubleClick(anna, QStringLiteral("consensoGdpr"));
    EXPECT_EQ(column(anna, "CO01_CONSENSO_GDPR").toInt(), 1);
}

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
    QTest::keyClick(surname, Qt::Key_Tab);

    // The stored surname sorts Anna last: her row moved, and the highlight and the next
    // editor went with her, not with the row she left.
    EXPECT_EQ(shownEmails(), (QStringList{"bruno@example.it", "carla@example.it", "anna@example.it"}));
    EXPECT_TRUE(cell(anna, QStringLiteral("email")).data(ContactGridModel::highlightedRole).toBool());
    EXPECT_FALSE(cell(bruno, QStringLiteral("email")).data(ContactGridModel::highlightedRole).toBool());
    QPointer<QLineEdit> name = editor(QStringLiteral("nome"));
    ASSERT_TRUE(name);
    EXPECT_EQ(screen.grid()->currentIndex().row(), 2);
    EXPECT_EQ(screen.grid()->currentIndex().data(ContactGridModel::idRole).toLongLong(), anna);
}

TEST_F(ContactsViewTest, aFailedWriteKeepsTheStoredValueAndSaysSo)
{
    const qint64 anna = addContact(first, QStringLiteral("anna@example.it"), QStringLiteral("Rossi"));
    open(first);
    db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON CO01_CONTATTI BEGIN SELECT RAISE(ABORT, 'no'); END"));
    doubleClick(anna, QStringLiteral("cognome"));
    QPointer<QLineEdit> surname = editor(QStringLiteral("cognome"));
    ASSERT_TRUE(surname);
    surname->setText(QStringLiteral("Verdi"));
    QTest::keyClick(surname, Qt::Key_Return);
    QTRY_COMPARE(failures.size(), 1);
    EXPECT_EQ(cell(anna, QStringLiteral("cognome")).data().toString(), QStringLiteral("Rossi"));
    EXPECT_EQ(column(anna, "CO01_COGNOME").toString(), QStringLiteral("Rossi"));
    db().execute(QStringLiteral("DROP TRIGGER refuse"));
}

TEST_F(ContactsViewTest, newsletterRulesPerFolder)
{
    const qint64 a = addContact(first, QStringLiteral("a@example.it"), {}, true);
    addContact(first, QStringLiteral("b@example.it"));
    const qint64 loose = addContact(std::nullopt, QStringLiteral("loose@example.it"));
    ContactsView &screen = open(first);
    // A user folder always may send; the hand-off carries its selection and name.
    EXPECT_TRUE(screen.canSendNewsletter());
    CampaignHandOff handOff = screen.campaignHandOff();
    ASSERT_EQ(handOff.selectedContacts.size(), 1);
    EXPECT_EQ(handOff.selectedContacts.first().id, a);
    EXPECT_EQ(handOff.folderId, first);
    EXPECT_EQ(handOff.folderName, QStringLiteral("Clienti"));
    // Without a wizard the button says it cannot open one yet.
    EXPECT_FALSE(screen.button(QStringLiteral("sendNewsletterButton"))->isEnabled());

    scope.read(navigationProvider).selectFolder(0);
    EXPECT_EQ(screen.title()->text(), QStringLiteral("Cartelle e Contatti (Non assegnati)"));
    EXPECT_FALSE(screen.canSendNewsletter());
    scope.read(contactsProvider).toggleSelection(loose, true);
    EXPECT_TRUE(screen.canSendNewsletter());
    handOff = screen.campaignHandOff();
    EXPECT_EQ(handOff.folderId, 0);
    EXPECT_FALSE(handOff.folderName);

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
    EXPECT_TRUE(screen.allFoldersSwitch()->isVisible());
}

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
    QTRY_VERIFY((form = waitForOpenDialog<ContactEditDialog>()) && form->field(QStringLiteral("email"))->text() == QStringLiteral("anna@example.it"));
    form->reject();

    press(QStringLiteral("verifyButton"));
    auto *verification = waitForOpenDialog<ListVerificationDialog>();
    ASSERT_TRUE(verification);
    EXPECT_EQ(verification->verification().contacts().size(), 1);
    verification->reject();
    Q_UNUSED(screen);
}
