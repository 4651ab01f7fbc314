// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/container_fixture.h"
#include "core/database/daos/folder_dao.h"
#include "core/state/contacts_count_notifier.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "support/open_dialog.h"
#include "ui/sidebar/folder_choosers.h"
#include "ui/sidebar/folder_edit_dialog.h"
#include "ui/sidebar/folder_tools.h"
#include "ui/sidebar/move_folder_dialog.h"
#include "ui/sidebar/split_folder_dialog.h"
#include "ui/widgets/confirm_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

namespace {

// An empty file (no contacts, no user folders) and a window hosting the tools.
class FolderToolsTest : public ContainerTest
{
protected:
    // The two DELETE statements go straight to the database, behind the folder notifier's back, so
    // it must be told to reload afterwards. Folders with an id of zero or less survive the second
    // DELETE; the tests below use -1 and -2 as such ids.
    FolderToolsTest()
    {
        db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
        db().execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));
        scope.read(foldersProvider).refreshFolders();
        window.resize(1000, 760);
        window.show();
    }

    // Inserts through a DAO of its own rather than through the notifier, then reloads the notifier
    // so that its list holds the new folder before the id is handed back.
    qint64 addFolder(const QString &name, std::optional<qint64> parent = std::nullopt,
                     std::optional<QString> colour = std::nullopt, QString icon = QStringLiteral("folder"))
    {
        FolderModel folder;
        folder.nome = name;
        folder.idPadre = parent;
        folder.colore = colour;
        folder.icona = icon;
        const qint64 id = FolderDao().insertFolder(folder);
        scope.read(foldersProvider).refreshFolders();
        return id;
    }
    // Reads the row afresh from the database at each call, so a value checked after a flow is the
    // stored one. The id must exist, since the optional is dereferenced unchecked; tests for a
    // deleted folder ask FolderDao().getFolder() instead.
    FolderModel folder(qint64 id) { return *FolderDao().getFolder(id); }
    // An omitted surname or name is a null QString and is stored as SQL NULL, while an empty but
    // non-null string would be stored as text. The contact starts out selected (1), which lets the
    // duplicates test see the mark fall to 0. Nothing is reloaded here: a test that depends on
    // contact counts calls refreshCounts() itself.
    qint64 addContact(qint64 folderId, const QString &email, const QString &surname = {}, const QString &name = {})
    {
        return db().rawInsert(QStringLiteral("INSERT INTO CO01_CONTATTI (CO01_ID_CARTELLA_CA01, CO01_EMAIL, CO01_COGNOME, "
                                             "CO01_NOME, CO01_SELEZIONATO) VALUES (?, ?, ?, ?, 1)"),
                              {qlonglong(folderId), email, surname.isNull() ? QVariant() : QVariant(surname),
                               name.isNull() ? QVariant() : QVariant(name)});
    }
    // The column name is pasted into the SQL because a placeholder can stand for a value but not
    // for a name, so pass literal column names here. The contact id is bound as usual.
    QVariant column(qint64 contactId, const char *name)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM CO01_CONTATTI WHERE CO01_ID = ?").arg(QLatin1String(name)),
                           {qlonglong(contactId)});
    }
    // addContact() writes behind the notifiers, so their counts lag until this runs. The split
    // test calls it before each splitFlow(), after the contacts were added and again after they
    // have moved.
    void refreshCounts() { scope.read(contactsProvider).refreshContacts(); }

    // Callers test the result for null with ASSERT_NE before they use it, so a dialog that doesn't
    // open fails the test instead of crashing it.
    template<typename Dialog>
    Dialog *dialog()
    {
        return waitForOpenDialog<Dialog>();
    }
    // The tool dialog now open, after its progress card has gone.
    FolderToolDialog *toolDialog() { return dialog<FolderToolDialog>(); }
    // Collects the text of the labels that aren't hidden within the dialog; isVisibleTo() leaves
    // the state of the dialog's own ancestors out of the question. Labels are joined by line
    // breaks, so a sentence being looked for has to stand whole in one label.
    static QString bodyText(QWidget *dialog)
    {
        QStringList texts;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->isVisibleTo(dialog))
                texts << label->text();
        return texts.join(QLatin1Char('\n'));
    }

    QWidget window;
    // Must stay below window: its initialiser takes the window's address, and as members are
    // destroyed in reverse order the tools go before the window they point to.
    FolderTools tools{scope, &window};
};

}

TEST_F(FolderToolsTest, aRootFolderHasFiveMenuEntriesAndAFolderWithAParentSix)
{
    const qint64 root = addFolder(QStringLiteral("Clienti"));
    const qint64 child = addFolder(QStringLiteral("Roma"), root);
    // Reduces the entries to their keys, so that one comparison of lists checks number, kind and
    // order together.
    const auto keys = [](const FolderModel &f) {
        QList<FolderTools::MenuKey> list;
        for (const auto &entry : FolderTools::menuEntries(f))
            list << entry.key;
        return list;
    };
    using K = FolderTools::MenuKey;
    EXPECT_EQ(keys(folder(root)), (QList<K>{K::removeDuplicates, K::fix20, K::splitFolder, K::moveFolder, K::editFolder}));
    EXPECT_EQ(keys(folder(child)),
              (QList<K>{K::removeDuplicates, K::fix20, K::splitFolder, K::extractToRoot, K::moveFolder, K::editFolder}));

    // The menu shows them with a divider between each; "Estrai..." takes the folder (and its
    // own sub-folders) to the top level without a question.
    const qint64 grandchild = addFolder(QStringLiteral("Centro"), child);
    tools.showMenu(folder(child), window.mapToGlobal(QPoint(40, 40)));
    QMenu *menu = tools.openMenu();
    ASSERT_NE(menu, nullptr);
    QList<QAction *> entries;
    // Dividers are actions too, so they are left out here; positions in entries then match the
    // order of menuEntries().
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            entries << action;
    ASSERT_EQ(entries.size(), 6);
    // Six entries with a divider between neighbours give 6 + 5 = 11 actions. A divider at the top
    // or bottom would make it 12.
    EXPECT_EQ(menu->actions().size(), 11);
    EXPECT_EQ(entries.at(3)->text(), QStringLiteral("Estrai come cartella principale"));
    entries.at(3)->trigger();
    // Triggering the action hands back no task to wait for, so the stored row is polled until the
    // parent is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return folder(child).idPadre == std::nullopt; }));
    // Extracting rewrites the parent of the chosen folder alone; the grandchild still hangs from
    // it and so moves along.
    EXPECT_EQ(folder(grandchild).idPadre, child);
}

TEST(FolderMenuPlace, hangsFromThePointerAndStaysInsideTheWindow)
{
    // The window deliberately doesn't start at 0,0, so a calculation that forgot its left or top
    // edge would miss the expected points.
    const QRect window(100, 50, 1000, 700); // right edge at 1100, bottom at 750
    const QSize menu(240, 300);
    // Near the bottom, y is 750 - 8 - 300 = 442. For the pointer at x 900 the menu opens
    // leftwards: its left edge at 700 puts its right edge at 940, 40 pixels right of the pointer.
    // In the corner that same rule would give 890, which is beyond the limit of 1100 - 8 - 240 =
    // 852, so 852 wins. At the top left the limits are 100 + 8 and 50 + 8.
    const struct
    {
        QPoint pointer;
        QPoint origin;
    } cases[] = {
        {{150, 100}, {150, 100}},  // room on every side: the top-left corner at the pointer
        {{900, 100}, {700, 100}},  // nearer the right side: the right edge at the square's
        {{150, 600}, {150, 442}},  // near the bottom: lifted to 8 pixels above it
        {{1090, 740}, {852, 442}}, // in the corner: 8 pixels inside both edges
        {{102, 52}, {108, 58}},    // at the top-left edge: 8 pixels in
    };
    for (const auto &c : cases)
        EXPECT_EQ(FolderTools::menuOrigin(c.pointer, menu, window), c.origin) << c.pointer.x() << "," << c.pointer.y();
    // A window smaller than the menu keeps the menu's top-left corner inside.
    EXPECT_EQ(FolderTools::menuOrigin({300, 300}, menu, QRect(0, 0, 200, 200)), QPoint(8, 8));
}

TEST_F(FolderToolsTest, createTrimsAndRefusesABlankNameAndAlwaysMakesARootFolder)
{
    // A folder is selected before the dialog opens, so the later check for no parent shows that
    // the selection isn't taken as the parent of the new folder.
    const qint64 selected = addFolder(QStringLiteral("Selezionata"));
    scope.read(navigationProvider).selectFolder(selected);
    // The flow returns its task while the dialog is still waiting for an answer. The test
    // therefore works the dialog first and waits for the task last; waiting here would never end,
    // as nobody would press a button. The other flow tests keep the same order.
    auto task = tools.addFolderFlow();
    auto *edit = dialog<FolderEditDialog>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->parentPicker(), nullptr);
    EXPECT_EQ(edit->iconChooser()->chosen(), QStringLiteral("folder"));
    EXPECT_EQ(edit->colorChooser()->markedChoice(), edit->colorChooser()->choices().first());

    // Three spaces count as no name once trimmed, so the save is refused and the dialog stays open
    // for the next attempt.
    edit->nameField()->setText(QStringLiteral("   "));
    edit->saveButton()->click();
    EXPECT_TRUE(edit->isVisible());

    edit->nameField()->setText(QStringLiteral("  Clienti VIP  "));
    edit->descriptionField()->setPlainText(QStringLiteral("   "));
    QAbstractButton *white = edit->colorChooser()->choices().last();
    white->click();
    EXPECT_EQ(edit->colorChooser()->chosen(), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(edit->colorChooser()->markedChoice(), white);
    edit->iconChooser()->tiles().at(2)->click();
    edit->saveButton()->click();
    QCoro::waitFor(std::move(task));

    // Reads the notifier's list and not the database, which also shows that the flow reloaded it.
    // The check relies on the new folder coming last in that list.
    const FolderModel created = scope.read(foldersProvider).state().value()->last();
    EXPECT_EQ(created.nome, QStringLiteral("Clienti VIP"));
    EXPECT_EQ(created.idPadre, std::nullopt);
    EXPECT_EQ(created.colore, QStringLiteral("#FFFFFF"));
    EXPECT_EQ(created.icona, QStringLiteral("star"));
    // The column itself is asked because QString() compares equal to an empty string, so the
    // comparison below can't tell a null string from an empty one. A description of blanks is
    // stored as empty text, not as NULL.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CA01_DESCRIZIONE IS NULL FROM CA01_CARTELLE WHERE CA01_ID = ?"),
                          {qlonglong(*created.id)}),
              0);
    EXPECT_EQ(created.descrizione, QString());
}

// A click beside the dialog gives up a new folder and a move, but not the edit of a folder;
// over the edit form it answers no to the delete question and leaves the form open.
TEST_F(FolderToolsTest, aClickOutsideClosesTheNewFolderAndMoveDialogsButNotTheEditForm)
{
    const qint64 id = addFolder(QStringLiteral("Clienti"));
    // Sends the click to the host window itself, 5 pixels in from its top-left corner, and not to
    // the dialog.
    const auto clickBeside = [&] { QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 5)); };

    auto adding = tools.addFolderFlow();
    auto *create = dialog<FolderEditDialog>();
    ASSERT_NE(create, nullptr);
    create->nameField()->setText(QStringLiteral("Nuova"));
    clickBeside();
    // The wait ends when the flow does, so coming back from it already shows that the click closed
    // the dialog. The query then shows that the typed name was dropped.
    QCoro::waitFor(std::move(adding));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CA01_CARTELLE WHERE CA01_NOME = 'Nuova'")), 0)
        << "a new folder given up by a click outside is not created";

    auto moving = tools.moveFolderFlow(folder(id));
    ASSERT_NE(dialog<MoveFolderDialog>(), nullptr);
    clickBeside();
    // No check follows, because returning from this wait is the check: the flow would still be
    // pending if the move dialog had stayed open.
    QCoro::waitFor(std::move(moving));

    auto editing = tools.editFolderFlow(folder(id));
    auto *edit = dialog<FolderEditDialog>();
    ASSERT_NE(edit, nullptr);
    clickBeside();
    EXPECT_TRUE(edit->isVisible());
    edit->deleteButton()->click();
    auto *question = dialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    // This click goes to the edit form, at the middle of its width and 5 pixels above its lower
    // edge, so that it lands beside the question and not on it.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 2, edit->height() - 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !question->isVisible(); }));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(folder(id).nome, QStringLiteral("Clienti"));
    // The form has survived both clicks, so its flow is still running and has to be ended by hand
    // before the task can be waited for.
    edit->reject();
    QCoro::waitFor(std::move(editing));
    EXPECT_TRUE(FolderDao().getFolder(id).has_value());
}

TEST_F(FolderToolsTest, editKeepsWhatItCannotShowAndOffersNoParentBelowTheFolder)
{
    const qint64 other = addFolder(QStringLiteral("Altra"));
    // Neither this colour nor the empty icon is among the choices the dialog offers. It marks no
    // colour and reports an empty icon, and the save further down must write both back as they
    // were.
    const qint64 parent = addFolder(QStringLiteral("Padre"), std::nullopt, QStringLiteral("#123456"), QString());
    const qint64 child = addFolder(QStringLiteral("Figlio"), parent);
    addFolder(QStringLiteral("Nipote"), child);
    const qint64 web = addFolder(QStringLiteral("Iscritti web"), -2);

    auto task = tools.editFolderFlow(folder(parent));
    auto *edit = dialog<FolderEditDialog>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->colorChooser()->markedChoice(), nullptr);
    EXPECT_EQ(edit->iconChooser()->chosen(), QString());
    QStringList offered;
    for (int i = 0; i < edit->parentPicker()->count(); ++i)
        offered << edit->parentPicker()->itemText(i);
    // Missing from the list are Padre itself and its descendants Figlio and Nipote, since choosing
    // one of them would close a loop in the tree. The first entry stands for no parent, hence
    // index 0 for a root folder.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Nessuna (Cartella principale / Radice)"), QStringLiteral("Altra"),
                                    QStringLiteral("Iscritti web")}));
    EXPECT_EQ(edit->parentPicker()->currentIndex(), 0);
    edit->saveButton()->click();
    QCoro::waitFor(std::move(task));
    EXPECT_EQ(folder(parent).colore, QStringLiteral("#123456"));
    EXPECT_EQ(folder(parent).icona, QString());

    // A sub-folder of new subscriptions: its parent is no entry, so none shows as chosen and
    // saving keeps it; choosing the top-level entry makes it a root folder.
    auto again = tools.editFolderFlow(folder(web));
    edit = dialog<FolderEditDialog>();
    ASSERT_NE(edit, nullptr);
    // Index -1 means that no entry is chosen. The save must read that as "leave the parent alone"
    // and not as the top level, or the folder would lose its parent of -2 through a mere change of
    // name.
    EXPECT_EQ(edit->parentPicker()->currentIndex(), -1);
    edit->nameField()->setText(QStringLiteral("Iscritti dal sito"));
    edit->saveButton()->click();
    QCoro::waitFor(std::move(again));
    EXPECT_EQ(folder(web).idPadre, -2);
    EXPECT_EQ(folder(web).nome, QStringLiteral("Iscritti dal sito"));

    auto third = tools.editFolderFlow(folder(child));
    edit = dialog<FolderEditDialog>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->parentPicker()->currentText(), QStringLiteral("Padre"));
    edit->parentPicker()->setCurrentIndex(0);
    // QComboBox sends activated() when a user picks an entry but not when code calls
    // setCurrentIndex(), so the signal is sent by hand to stand for a real choice.
    Q_EMIT edit->parentPicker()->activated(0);
    edit->saveButton()->click();
    QCoro::waitFor(std::move(third));
    EXPECT_EQ(folder(child).idPadre, std::nullopt);
    Q_UNUSED(other);
}

TEST_F(FolderToolsTest, aWriteTheStoreRefusesKeepsTheDialogOpenWithTheError)
{
    const qint64 id = addFolder(QStringLiteral("Clienti"));
    // RAISE(ABORT) makes each UPDATE of a folder row fail while reads go on working, so the save
    // fails in the database and not in the form's own checks.
    db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON CA01_CARTELLE BEGIN SELECT RAISE(ABORT, 'no'); END"));
    auto task = tools.editFolderFlow(folder(id));
    auto *edit = dialog<FolderEditDialog>();
    ASSERT_NE(edit, nullptr);
    edit->nameField()->setText(QStringLiteral("Clienti 2026"));
    edit->saveButton()->click();
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(edit->errorText()->isHidden());
    // The refused write is reported once, in addition to the error text shown in the dialog.
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(folder(id).nome, QStringLiteral("Clienti"));

    db().execute(QStringLiteral("DROP TRIGGER refuse"));
    // The same dialog and the same task are used again: the failed save didn't end the flow, so a
    // second click after the trigger is gone can finish it.
    edit->saveButton()->click();
    QCoro::waitFor(std::move(task));
    EXPECT_EQ(folder(id).nome, QStringLiteral("Clienti 2026"));
}

TEST_F(FolderToolsTest, deletingAsksThenRemovesTheWholeSubTreeAndClearsTheSelection)
{
    const qint64 parent = addFolder(QStringLiteral("Padre"));
    const qint64 child = addFolder(QStringLiteral("Figlio"), parent);
    const qint64 grandchild = addFolder(QStringLiteral("Nipote"), child);
    const qint64 a = addContact(parent, QStringLiteral("a@x.it"));
    const qint64 c = addContact(grandchild, QStringLiteral("c@x.it"));
    // The folder to be deleted is made the current one, so that the last check can see the
    // selection being cleared.
    scope.read(navigationProvider).selectFolder(parent);

    auto task = tools.editFolderFlow(folder(parent));
    auto *edit = dialog<FolderEditDialog>();
    ASSERT_NE(edit, nullptr);
    // A new name is typed but not saved. The question must show the stored name, [Padre], because
    // that is the folder about to go.
    edit->nameField()->setText(QStringLiteral("Mai salvato"));
    edit->deleteButton()->click();
    auto *question = dialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(bodyText(question).contains(QStringLiteral("[Padre]")));
    // "Annulla" closes only the question.
    question->cancelButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !question->isVisible(); }));
    EXPECT_TRUE(edit->isVisible());
    edit->deleteButton()->click();
    question = dialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    question->confirmButton()->click();
    QCoro::waitFor(std::move(task));

    // Asks the DAO directly, since the folder() helper would dereference an empty optional for a
    // deleted id.
    for (qint64 id : {parent, child, grandchild})
        EXPECT_EQ(FolderDao().getFolder(id), std::nullopt);
    // Deleted contacts keep their rows: they move to folder -1, and the PREV column records the
    // folder each one was in. For the contact of the grandchild that is the grandchild, not the
    // folder on which the deletion was started.
    EXPECT_EQ(column(a, "CO01_ID_CARTELLA_CA01"), -1);
    EXPECT_EQ(column(a, "CO01_ID_CARTELLA_PREV"), parent);
    EXPECT_EQ(column(c, "CO01_ID_CARTELLA_CA01"), -1);
    EXPECT_EQ(column(c, "CO01_ID_CARTELLA_PREV"), grandchild);
    EXPECT_EQ(scope.read(navigationProvider).state().selectedFolderId, std::nullopt);
}

TEST_F(FolderToolsTest, theDeleteQuestionSetsTheNameApartAndShowsItsMarkupAsText)
{
    const qint64 id = addFolder(QStringLiteral("Soci <b>attivi</b> & amici"));
    auto task = tools.editFolderFlow(folder(id));
    auto *edit = dialog<FolderEditDialog>();
    ASSERT_NE(edit, nullptr);
    edit->deleteButton()->click();
    auto *question = dialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    auto *text = question->findChild<QLabel *>(QStringLiteral("confirmText"));
    ASSERT_NE(text, nullptr);
    // The label holds rich text, so it is loaded into a document to get the words as the reader
    // sees them. Had the name gone in unescaped, its <b> tags would have turned into formatting
    // and vanished from the plain text.
    QTextDocument shown;
    shown.setHtml(text->text());
    EXPECT_TRUE(shown.toPlainText().contains(QStringLiteral("[Soci <b>attivi</b> & amici]?"))) << shown.toPlainText().toStdString();
    // find() returns a cursor that has the match selected, so charFormat() gives the weight of the
    // matched text. The name must be extra bold, while a word from the rest of the question stays
    // below bold.
    const QTextCursor name = shown.find(QStringLiteral("[Soci"));
    ASSERT_FALSE(name.isNull());
    EXPECT_EQ(name.charFormat().fontWeight(), QFont::ExtraBold);
    EXPECT_LT(shown.find(QStringLiteral("Tutte")).charFormat().fontWeight(), QFont::Bold);

    question->cancelButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !question->isVisible(); }));
    edit->reject();
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(FolderDao().getFolder(id).has_value());
}

TEST_F(FolderToolsTest, theMoveDialogOffersNoFolderBelowItselfAndMovesOnlyOnAChange)
{
    const qint64 parent = addFolder(QStringLiteral("Padre"));
    const qint64 child = addFolder(QStringLiteral("Figlio"), parent);
    addFolder(QStringLiteral("Nipote"), child);
    const qint64 other = addFolder(QStringLiteral("Altra"));
    const qint64 web = addFolder(QStringLiteral("Iscritti web"), -2);

    auto task = tools.moveFolderFlow(folder(child));
    auto *move = dialog<MoveFolderDialog>();
    ASSERT_NE(move, nullptr);
    QStringList offered;
    for (int i = 0; i < move->picker()->count(); ++i)
        offered << move->picker()->itemText(i);
    // Figlio and its child Nipote are left out, as a folder can't go inside its own branch. The
    // present parent, Padre, stays in the list.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Nessuna (Cartella principale / Radice)"), QStringLiteral("Padre"),
                                    QStringLiteral("Altra"), QStringLiteral("Iscritti web")}));
    EXPECT_EQ(move->currentPlace()->text(), QStringLiteral("Attualmente si trova dentro: Padre"));
    // The spy is attached once the setup is done, so it counts just the reloads caused by this
    // confirmation. Confirming the parent the folder already has must cause none.
    QSignalSpy reloads(&scope.read(foldersProvider), &Notifier::changed);
    move->confirmButton()->click();
    QCoro::waitFor(std::move(task));
    EXPECT_EQ(reloads.count(), 0);

    auto second = tools.moveFolderFlow(folder(web));
    move = dialog<MoveFolderDialog>();
    ASSERT_NE(move, nullptr);
    // The parent -2 isn't one of the entries offered, so the dialog shows a general word in place
    // of a name and leaves the picker without a choice.
    EXPECT_EQ(move->currentPlace()->text(), QStringLiteral("Attualmente si trova dentro: Sottocartella"));
    EXPECT_EQ(move->picker()->currentIndex(), -1);
    const int target = move->picker()->findText(QStringLiteral("Altra"));
    move->picker()->setCurrentIndex(target);
    // As in the edit form, activated() is sent by hand because setCurrentIndex() alone doesn't
    // send it.
    Q_EMIT move->picker()->activated(target);
    move->confirmButton()->click();
    QCoro::waitFor(std::move(second));
    EXPECT_EQ(folder(web).idPadre, other);

    // Once out of the new subscriptions, nothing offers it back.
    auto third = tools.moveFolderFlow(folder(web));
    move = dialog<MoveFolderDialog>();
    ASSERT_NE(move, nullptr);
    // findData() gives -1 when no entry carries the value, here the folder id -2.
    EXPECT_EQ(move->picker()->findData(qlonglong(-2)), -1);
    move->reject();
    QCoro::waitFor(std::move(third));
}

TEST_F(FolderToolsTest, duplicatesKeepTheFirstRecordOfEachAddressAndGoToTheTrash)
{
    const qint64 f = addFolder(QStringLiteral("Clienti"));
    const qint64 sub = addFolder(QStringLiteral("Sotto"), f);
    // The first three contacts share one address once case and outer blanks are ignored. The
    // others must stay out of it: a longer address, two blank addresses that equal each other, and
    // the same address in a sub-folder.
    const qint64 second = addContact(f, QStringLiteral(" Anna@Mail.it "));
    const qint64 first = addContact(f, QStringLiteral("anna@mail.it"));
    const qint64 third = addContact(f, QStringLiteral("ANNA@MAIL.IT"));
    const qint64 other = addContact(f, QStringLiteral("anna@mail.it.x"));
    const qint64 blank1 = addContact(f, QStringLiteral("  "));
    const qint64 blank2 = addContact(f, QStringLiteral("  "));
    const qint64 inSub = addContact(sub, QStringLiteral("anna@mail.it"));
    // Lifts the contact that was added first above the rest. With ids 1, 2 and 3 it becomes 101,
    // so the lowest id is now 2, the one named first. This shows that the lowest id is kept,
    // whatever the order of insertion.
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_ID = CO01_ID + 100 WHERE CO01_ID = ?"), {qlonglong(second)});

    auto task = tools.deleteDuplicatesFlow(folder(f));
    FolderToolDialog *confirm = toolDialog();
    ASSERT_NE(confirm, nullptr);
    // One address occurs more than once, and of its three records one stays, which leaves two to
    // remove.
    EXPECT_EQ(confirm->findChild<QLabel *>(QStringLiteral("figure0"))->text(), QStringLiteral("1"));
    EXPECT_EQ(confirm->findChild<QLabel *>(QStringLiteral("figure1"))->text(), QStringLiteral("2"));
    confirm->actionButton()->click();
    FolderToolDialog *report = toolDialog();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(bodyText(report).contains(
        QStringLiteral("Sono stati rimossi con successo 2 destinatari duplicati dalla cartella \"Clienti\"")));
    report->actionButton()->click();
    QCoro::waitFor(std::move(task));

    EXPECT_EQ(column(first, "CO01_ID_CARTELLA_CA01"), f);
    // The variable still holds the id from before the UPDATE, so 100 is added to find the row
    // again.
    for (qint64 id : {second + 100, third}) {
        EXPECT_EQ(column(id, "CO01_ID_CARTELLA_CA01"), -1);
        EXPECT_EQ(column(id, "CO01_ID_CARTELLA_PREV"), f);
        EXPECT_EQ(column(id, "CO01_SELEZIONATO"), 0);
    }
    // Blank addresses are not treated as duplicates of each other, or one of these two contacts
    // would be lost.
    for (qint64 id : {other, blank1, blank2})
        EXPECT_EQ(column(id, "CO01_ID_CARTELLA_CA01"), f);
    EXPECT_EQ(column(inSub, "CO01_ID_CARTELLA_CA01"), sub);

    // Nothing left to do: the flow says so and changes nothing.
    auto again = tools.deleteDuplicatesFlow(folder(f));
    FolderToolDialog *none = toolDialog();
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(bodyText(none).contains(QStringLiteral("Non ci sono destinatari duplicati (stessa email)")));
    // With nothing to confirm, the dialog has a single button, and cancelButton() returns null.
    EXPECT_EQ(none->cancelButton(), nullptr);
    none->actionButton()->click();
    QCoro::waitFor(std::move(again));
}

TEST_F(FolderToolsTest, theTwentyFixPreviewsFiveOfItsMatchesAndRewritesThemAll)
{
    const qint64 f = addFolder(QStringLiteral("Clienti"));
    const qint64 sub = addFolder(QStringLiteral("Sotto"), f);
    QList<qint64> matching;
    // This address also has blanks around it, so the match has to look past them, and the
    // corrected address is stored without them. Together with the eleven from the loop it makes
    // the 12 matches expected below.
    matching << addContact(f, QStringLiteral("  20Mario@x.it  "));
    for (int i = 1; i < 12; ++i)
        matching << addContact(f, QStringLiteral("20utente%1@x.it").arg(i));
    // These three must stay as they are: in the first a digit follows the leading 20, in the
    // second a dot, and the third is in a sub-folder, which the tool doesn't enter.
    const qint64 year = addContact(f, QStringLiteral("2020mario@x.it"));
    const qint64 dot = addContact(f, QStringLiteral("20.mario@x.it"));
    const qint64 inSub = addContact(sub, QStringLiteral("20anna@x.it"));

    auto task = tools.fix20Flow(folder(f));
    FolderToolDialog *confirm = toolDialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->findChild<QLabel *>(QStringLiteral("figure0"))->text(), QStringLiteral("12"));
    // findChildren() searches at every depth, so the count is five only as long as each line of
    // the preview is a single widget without child widgets of its own.
    EXPECT_EQ(confirm->findChild<QWidget *>(QStringLiteral("fixPreview"))->findChildren<QWidget *>().size(), 5);
    EXPECT_TRUE(bodyText(confirm).contains(QStringLiteral("Procedere con la correzione di tutti i 12 contatti?")));
    confirm->actionButton()->click();
    FolderToolDialog *report = toolDialog();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(bodyText(report).contains(QStringLiteral("Sono stati corretti con successo 12 contatti")));
    report->actionButton()->click();
    QCoro::waitFor(std::move(task));

    // The prefix and the blanks go, but the capital letter of the address is kept.
    EXPECT_EQ(column(matching.first(), "CO01_EMAIL"), QStringLiteral("Mario@x.it"));
    // The twelfth match lies beyond the five in the preview, so its new value shows that the
    // rewrite doesn't stop at the lines shown.
    EXPECT_EQ(column(matching.last(), "CO01_EMAIL"), QStringLiteral("utente11@x.it"));
    EXPECT_EQ(column(year, "CO01_EMAIL"), QStringLiteral("2020mario@x.it"));
    EXPECT_EQ(column(dot, "CO01_EMAIL"), QStringLiteral("20.mario@x.it"));
    EXPECT_EQ(column(inSub, "CO01_EMAIL"), QStringLiteral("20anna@x.it"));

    auto again = tools.fix20Flow(folder(f));
    FolderToolDialog *none = toolDialog();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->windowTitle(), QStringLiteral("Nessun Contatto da Correggere"));
    none->actionButton()->click();
    QCoro::waitFor(std::move(again));
}

TEST_F(FolderToolsTest, splittingTwentyFiveContactsByTenMakesThreeNumberedParts)
{
    const qint64 f = addFolder(QStringLiteral("Lista"), std::nullopt, QStringLiteral("#22C55E"), QStringLiteral("star"));
    // The eighth contact gets a null surname. The others are numbered with two digits, such as
    // Cognome03, so that sorting them as text gives the same order as sorting by number.
    for (int i = 0; i < 25; ++i)
        addContact(f, QStringLiteral("c%1@x.it").arg(i), i == 7 ? QString() : QStringLiteral("Cognome%1").arg(i, 2, 10, QLatin1Char('0')));
    const qint64 noSurname = db().scalar(QStringLiteral("SELECT CO01_ID FROM CO01_CONTATTI WHERE CO01_COGNOME IS NULL")).toLongLong();
    refreshCounts();

    auto task = tools.splitFlow(folder(f));
    auto *split = dialog<SplitFolderDialog>();
    ASSERT_NE(split, nullptr);
    // The chips are disabled here, and the tooltip gives the reason: the folder holds just 25
    // contacts.
    for (QPushButton *chip : split->chips()) {
        EXPECT_FALSE(chip->isEnabled());
        EXPECT_EQ(chip->toolTip(), QStringLiteral("La cartella ha solo 25 contatti"));
    }
    QTest::keyClicks(split->field(), QStringLiteral("0"));
    // Return submits the field, which brings up the error for 0. The error goes away as soon as
    // the text changes, before anything is submitted again.
    QTest::keyClick(split->field(), Qt::Key_Return);
    EXPECT_EQ(split->errorText()->text(), QStringLiteral("Inserisci un numero valido maggiore di 0"));
    EXPECT_FALSE(split->errorText()->isHidden());
    split->field()->setText(QStringLiteral("10"));
    EXPECT_TRUE(split->errorText()->isHidden());
    // 25 contacts in tens give two full parts and a rest of 5, so three folders in all; the button
    // shows that total.
    EXPECT_EQ(split->detail()->text(), QStringLiteral("2 sottocartelle da 10 contatti + 1 finale da 5 contatti."));
    EXPECT_EQ(split->continueButton()->text(), QStringLiteral("Continua (3)"));
    split->continueButton()->click();

    FolderToolDialog *confirm = toolDialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(bodyText(confirm).contains(QStringLiteral("25 contatti verranno suddivisi a blocchi di max 10.")));
    EXPECT_EQ(confirm->actionButton()->text(), QStringLiteral("Crea 3 Sottocartelle"));
    confirm->actionButton()->click();
    FolderToolDialog *report = toolDialog();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(bodyText(report).contains(
        QStringLiteral("Sono state create 3 sottocartelle per un totale di 25 contatti suddivisi.")));
    report->actionButton()->click();
    QCoro::waitFor(std::move(task));

    QList<FolderModel> parts;
    // Keeps the order in which the DAO returns the folders; the checks below depend on Parte 1 to
    // Parte 3 arriving in that order.
    for (const FolderModel &each : FolderDao().getAllFolders())
        if (each.idPadre == f)
            parts << each;
    ASSERT_EQ(parts.size(), 3);
    const QList<int> sizes{10, 10, 5};
    for (int i = 0; i < 3; ++i) {
        // Each part takes its name from the folder plus a number counted from 1, and inherits the
        // folder's colour and icon.
        EXPECT_EQ(parts.at(i).nome, QStringLiteral("Lista - Parte %1").arg(i + 1));
        EXPECT_EQ(parts.at(i).colore, QStringLiteral("#22C55E"));
        EXPECT_EQ(parts.at(i).icona, QStringLiteral("star"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ?"),
                              {qlonglong(*parts.at(i).id)}),
                  sizes.at(i));
    }
    // The contact without a surname belongs in the first part. An order that put missing surnames
    // last would make it the 25th and send it to the third.
    EXPECT_EQ(column(noSurname, "CO01_ID_CARTELLA_CA01"), *parts.first().id);
    // The folder itself has nothing left, so a second split finds it empty.
    refreshCounts();
    auto again = tools.splitFlow(folder(f));
    FolderToolDialog *empty = toolDialog();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->windowTitle(), QStringLiteral("Cartella Vuota"));
    empty->actionButton()->click();
    QCoro::waitFor(std::move(again));
}

// The dialog gets the folder and the total through its constructor, so no database or fixture is
// needed. The chips must come in the same order as quickChoices(), because the last check pairs
// them by index.
TEST(SplitFolderDialogText, theSummaryFollowsTheFieldInEachOfItsForms)
{
    FolderModel lista;
    lista.id = 1;
    lista.nome = QStringLiteral("Lista");
    // A null summary marks the rows where the field holds no usable number. The rest cover a split
    // with a remainder (2500 = 2 x 1000 + 500), an exact one (3000 = 3 x 1000), a size equal to
    // the total and a size above it. The last two both end in a single sub-folder.
    const struct
    {
        int total;
        const char *typed;
        const char *summary;
        const char *detail;
        const char *button;
    } cases[] = {
        {2500, "1000", "3 sottocartelle", "2 sottocartelle da 1.000 contatti + 1 finale da 500 contatti.", "Continua (3)"},
        {3000, "1000", "3 sottocartelle", "3 sottocartelle con esattamente 1.000 contatti ciascuna.", "Continua (3)"},
        {2500, "2500", "1 sottocartella", "Tutti i 2.500 contatti rimarranno in un'unica sottocartella.", "Continua (1)"},
        {99, "5000", "1 sottocartella", "Tutti i 99 contatti rimarranno in un'unica sottocartella.", "Continua (1)"},
        {12345, "", nullptr, nullptr, "Continua"},
        {12345, "0", nullptr, nullptr, "Continua"},
    };
    for (const auto &c : cases) {
        // Adds the typed value and the total to any failure message, as the checks in the loop are
        // the same for each row.
        SCOPED_TRACE(std::string(c.typed) + " of " + std::to_string(c.total));
        SplitFolderDialog dialog(lista, c.total);
        dialog.field()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.continueButton()->text(), QString::fromLatin1(c.button));
        if (!c.summary) {
            // The total is written out here because both rows without a summary use 12345; a new
            // row of that kind with another total would need its own text.
            EXPECT_TRUE(dialog.summary()->text().contains(QStringLiteral("(totale: 12.345 contatti)")));
            // The dialog is never shown in this test, so isVisible() would be false for each of
            // its widgets. isHidden() still tells whether the label itself was hidden.
            EXPECT_TRUE(dialog.detail()->isHidden());
            continue;
        }
        EXPECT_TRUE(dialog.summary()->text().contains(QString::fromLatin1(c.summary))) << dialog.summary()->text().toStdString();
        EXPECT_EQ(dialog.detail()->text(), QString::fromUtf8(c.detail));
        // The chip of the typed value is marked when there is one.
        for (int i = 0; i < dialog.chips().size(); ++i)
            EXPECT_EQ(dialog.chips().at(i)->isChecked(), QString::number(SplitFolderDialog::quickChoices().at(i)) == QLatin1String(c.typed));
    }
}

TEST_F(FolderToolsTest, everyMenuEntryOpensItsTool)
{
    const qint64 root = addFolder(QStringLiteral("Clienti"));
    const qint64 child = addFolder(QStringLiteral("Roma"), root);
    // Opens the menu anew for each call and triggers an entry by its position without the
    // dividers. Since the folder has a parent, the positions run from 0 to 5.
    const auto trigger = [&](int entry) {
        tools.showMenu(folder(child), window.mapToGlobal(QPoint(40, 40)));
        QList<QAction *> entries;
        for (QAction *action : tools.openMenu()->actions())
            if (!action->isSeparator())
                entries << action;
        entries.at(entry)->trigger();
    };
    // Returns false for a null dialog, so the caller's check fails without a crash. Otherwise it
    // waits until the dialog has gone, so that the next search can't find the old one.
    const auto closes = [](QDialog *dialog) {
        if (!dialog)
            return false;
        dialog->reject();
        return QTest::qWaitFor([&] { return !dialog->isVisible(); });
    };
    // An empty folder: no duplicates, nothing to fix, nothing to split.
    const char *titles[] = {"Nessun Duplicato", "Nessun Contatto da Correggere", "Cartella Vuota"};
    // The flows start from the menu here, so the test holds no tasks; closing each dialog and
    // waiting for it to disappear takes their place.
    for (int entry = 0; entry < 3; ++entry) {
        trigger(entry);
        FolderToolDialog *shown = toolDialog();
        ASSERT_NE(shown, nullptr) << entry;
        EXPECT_EQ(shown->windowTitle(), QString::fromLatin1(titles[entry]));
        EXPECT_TRUE(closes(shown));
    }
    // Position 3, which takes the folder to the top level, is skipped: it asks nothing and would
    // clear the parent that is checked at the end.
    trigger(4);
    EXPECT_TRUE(closes(dialog<MoveFolderDialog>()));
    trigger(5);
    auto *edit = dialog<FolderEditDialog>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->nameField()->text(), QStringLiteral("Roma"));
    EXPECT_TRUE(closes(edit));
    // Giving up each dialog must leave the folder where it was and report no failure.
    EXPECT_EQ(folder(child).idPadre, root);
    EXPECT_EQ(failures.count(), 0);
}
