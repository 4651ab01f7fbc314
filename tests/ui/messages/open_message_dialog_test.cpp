// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/answering_prompts.h"
#include "core/database/db_helper.h"
#include "core/state/saved_messages_notifier.h"
#include "support/open_dialog.h"
#include "ui/messages/saved_message_list_model.h"
#include "ui/preview/email_preview_card.h"
#include "ui/messages/open_message_dialog.h"
#include "ui/messages/saved_message_row_delegate.h"
#include "ui/widgets/save_message_dialog.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Part = SavedMessageRowDelegate::Part;

// Each test works on its own database file in a temporary directory, read through a real notifier.
// Tests insert their messages first and then open the dialog, which loads them; the prompts object
// answers its questions.
class OpenMessageDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes straight to the table so that the test picks the modification time, which decides the
    // order of the list. The subject is derived from the name, "Promo" giving "Oggetto Promo", and
    // the new row's id is returned.
    qint64 insert(const QString &name, const QString &modified, const QString &json = {}, const QString &html = {})
    {
        return helper.database().rawInsert(
            QStringLiteral("INSERT INTO ME02_MESSAGGI_SALVATI (ME02_NOME, ME02_OGGETTO, ME02_JSON_BLOCCHI, ME02_CORPO_HTML,"
                           " ME02_DATA_CREAZIONE, ME02_DATA_MODIFICA) VALUES (?, ?, ?, ?, ?, ?)"),
            {name, QStringLiteral("Oggetto ") + name, json, html, modified, modified});
    }

    // Asks the database itself, so a test can tell a name that was really stored from one that
    // only changed in the list.
    QString storedName(qint64 id)
    {
        return helper.database()
            .scalar(QStringLiteral("SELECT ME02_NOME FROM ME02_MESSAGGI_SALVATI WHERE ME02_ID = ?"), {id})
            .toString();
    }

    // The dialog on screen, once it has read the list.
    std::unique_ptr<OpenMessageDialog> open(const OpenMessageDialog::Inputs &inputs = {},
                                            Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        auto dialog = std::make_unique<OpenMessageDialog>(inputs, messages, prompts);
        dialog->setLayoutDirection(direction);
        // The spy has to exist before the dialog is shown, since showing it starts the read. The
        // wait counts only signals that come after it begins, so it relies on the list arriving
        // through the event loop.
        QSignalSpy loaded(&messages, &Notifier::changed);
        dialog->show();
        EXPECT_TRUE(loaded.wait(5000));
        return dialog;
    }

    // Clicks a part of a message's row like the pointer does.
    void click(OpenMessageDialog &dialog, qint64 id, Part part = Part::row, bool twice = false)
    {
        // Rows are looked up by id, because their position depends on the modification times and
        // on the search text.
        QListView *list = dialog.list();
        QModelIndex index;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data(SavedMessageListModel::IdRole).toLongLong() == id)
                index = list->model()->index(row, 0);
        // A failed assertion leaves only this helper, not the calling test, which goes on to its
        // own checks.
        ASSERT_TRUE(index.isValid());
        // The target comes from the delegate's own geometry, with the list's font and direction,
        // so the click follows the layout in both directions without fixed coordinates.
        const QPoint point =
            SavedMessageRowDelegate::partRect(list->visualRect(index), part, index, list->font(), list->layoutDirection()).center();
        // A double-click is a click, then the second press that the window system reports as one.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, point);
    }

    // The order of these members matters: the helper's path comes from the directory, the notifier
    // uses the helper and the spy watches the notifier. They are destroyed in reverse, so the
    // directory is removed last.
    QTemporaryDir dir;
    DbHelper helper{[this] { return std::optional<QString>(dir.filePath(QStringLiteral("test.db"))); }};
    SavedMessagesNotifier messages{helper};
    // Answers the confirmations without showing a dialog: confirmAnswer is the reply it gives, and
    // confirmed collects the titles asked about.
    AnsweringPrompts prompts;
    // Counts every reported failure from the start of the test, so later checks compare with an
    // earlier count or expect zero.
    QSignalSpy failures{&messages, &Notifier::operationFailed};
};

}

TEST_F(OpenMessageDialogTest, listsNewestFirstSearchesAnywhereInTheNameAndOpensTheChosenRow)
{
    // The word searched for starts this name, sits at the end of the second and is missing from
    // the third, which is how the search is shown to match anywhere.
    const qint64 older = insert(QStringLiteral("Newsletter Marzo"), QStringLiteral("2025-03-01T10:00:00.000"),
                                {}, QStringLiteral("<p>stored</p>"));
    const qint64 newer = insert(QStringLiteral("Ultime news"), QStringLiteral("2025-03-05T09:07:00.000"));
    insert(QStringLiteral("Promo"), QStringLiteral("2025-02-01T10:00:00.000"));
    auto dialog = open();
    // Checks the model's signals and indexes on every later change and aborts the test program on
    // the first inconsistency.
    QAbstractItemModelTester tester(dialog->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Ids run on in a fresh table, so older + 2 is "Promo". It was inserted last but has the
    // oldest date and therefore comes last: the order follows the dates and not the ids.
    EXPECT_EQ(dialog->visibleIds(), (QList<qint64>{newer, older, older + 2}));
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());

    // Typed in capitals to show that letter case is ignored.
    dialog->searchField()->setText(QStringLiteral("NEWS"));
    EXPECT_EQ(dialog->visibleIds(), (QList<qint64>{newer, older}));

    click(*dialog, older);
    EXPECT_EQ(dialog->selectedId(), older);
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
    // An empty document is previewed from the stored HTML.
    EXPECT_EQ(dialog->previewCard()->inputs().html, QStringLiteral("<p>stored</p>"));
    // A double-click on another row opens that one at once.
    click(*dialog, newer, Part::row, true);
    // The double-click alone sets the result and closes the dialog, without the confirm button.
    ASSERT_TRUE(dialog->result().has_value());
    EXPECT_EQ(dialog->result()->id, newer);
    EXPECT_EQ(dialog->result()->name, QStringLiteral("Ultime news"));
    EXPECT_EQ(dialog->result()->subject, QStringLiteral("Oggetto Ultime news"));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(OpenMessageDialogTest, renameKeepsThePlaceWritesTheTimeAndIgnoresBlankOrSameNames)
{
    const qint64 older = insert(QStringLiteral("Vecchio"), QStringLiteral("2025-01-01T10:00:00.000"));
    const qint64 newer = insert(QStringLiteral("Nuovo"), QStringLiteral("2025-03-01T10:00:00.000"));
    auto dialog = open();
    QAbstractItemModelTester tester(dialog->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Case
    {
        const char *name;
        QString typed;
        QString stored;
    };
    // All three cases run on the same row in one dialog. The first two must leave "Vecchio"
    // stored, so the real rename comes last; its surrounding blanks are trimmed before it is
    // written.
    const Case cases[] = {{"blank", QStringLiteral("   "), QStringLiteral("Vecchio")},
                          {"same", QStringLiteral(" Vecchio "), QStringLiteral("Vecchio")},
                          {"new", QStringLiteral("  Rinominato "), QStringLiteral("Rinominato")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        click(*dialog, older, Part::pencil);
        ASSERT_EQ(dialog->editingId(), older);
        ASSERT_NE(dialog->nameEditor(), nullptr);
        // Fetched anew in each round, because the editor goes away when an edit ends and takes its
        // field with it.
        QLineEdit *field = dialog->nameEditor()->field();
        EXPECT_EQ(field->selectedText(), field->text()) << "the whole name is selected";
        field->setText(c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        // The edit has to end in all three cases, including those that write nothing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->editingId().has_value(); }));
        EXPECT_EQ(dialog->nameEditor(), nullptr);
        EXPECT_EQ(storedName(older), c.stored);
    }
    // The rename did write a new modification time, which would put this message first in a
    // freshly sorted list. The next check shows that the open dialog keeps it in second place all
    // the same.
    EXPECT_NE(helper.database().scalar(QStringLiteral("SELECT ME02_DATA_MODIFICA FROM ME02_MESSAGGI_SALVATI WHERE ME02_ID = ?"),
                                       {older}).toString(), QStringLiteral("2025-01-01T10:00:00.000"));
    EXPECT_EQ(dialog->visibleIds(), (QList<qint64>{newer, older}));
    EXPECT_EQ(dialog->model()->rows().at(1).name, QStringLiteral("Rinominato"));

    // Escape in the editor ends the edit and keeps the dialog open.
    dialog->startEditing(newer);
    // The key goes to the dialog and not to the field: the first Escape is used up by the open
    // edit, and only the second one closes the dialog, without a result.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->editingId().has_value());
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->result().has_value());
    EXPECT_EQ(failures.count(), 0);
}

TEST_F(OpenMessageDialogTest, deleteAsksFirstAndTheCallersMessageIsPreselected)
{
    const qint64 a = insert(QStringLiteral("A"), QStringLiteral("2025-01-01T10:00:00.000"));
    const qint64 b = insert(QStringLiteral("B"), QStringLiteral("2025-02-01T10:00:00.000"));
    // The second value is the confirm button's text and the third the id to preselect. That
    // message is the older one, second in the list, so its selection cannot come from a default of
    // taking the first row.
    auto dialog = open({QStringLiteral("Scegli Messaggio da Inviare"), QStringLiteral("Seleziona Messaggio"), a});
    EXPECT_EQ(dialog->selectedId(), a);
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Seleziona Messaggio"));
    // The first click on delete is answered with no and must change nothing; the second, answered
    // with yes, removes the row.
    prompts.confirmAnswer = false;
    click(*dialog, a, Part::remove);
    EXPECT_EQ(dialog->visibleIds(), (QList<qint64>{b, a}));
    prompts.confirmAnswer = true;
    click(*dialog, a, Part::remove);
    // Two titles mean that both clicks asked, also the one that was refused.
    EXPECT_EQ(prompts.confirmed, (QStringList{QStringLiteral("Elimina Messaggio"), QStringLiteral("Elimina Messaggio")}));
    EXPECT_EQ(dialog->visibleIds(), QList<qint64>{b});
    // The deleted message was the selected one, so the selection goes with it instead of moving to
    // a neighbour.
    EXPECT_FALSE(dialog->selectedId().has_value());

    // A preselected id that is gone selects nothing.
    auto other = open({std::nullopt, std::nullopt, a});
    EXPECT_FALSE(other->selectedId().has_value());
}

// Right to left a row is mirrored as a whole: the document icon at the right, the title beside it,
// the rename pencil past the title's end without covering it, delete at the left; the pointer
// finds the pencil and delete where they are drawn, and the name editor takes the title's place.
TEST_F(OpenMessageDialogTest, rowsMirrorRightToLeftWithThePencilPastTheTitlesEnd)
{
    const qint64 id = insert(QStringLiteral("Newsletter di marzo"), QStringLiteral("2025-03-01T10:00:00.000"));
    // Both passes open a new dialog on the same stored message, which survives the first pass
    // because the deletion is refused.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto dialog = open({}, direction);
        QListView *list = dialog->list();
        const QModelIndex index = list->model()->index(0, 0);
        const QRect row = list->visualRect(index);
        // Uses the same geometry function as the click helper, so the positions checked here are
        // the ones the pointer will hit.
        const auto part = [&](Part which) {
            return SavedMessageRowDelegate::partRect(row, which, index, list->font(), list->layoutDirection());
        };
        const QRect icon = part(Part::icon);
        const QRect title = part(Part::title);
        const QRect pencil = part(Part::pencil);
        const QRect remove = part(Part::remove);
        // The row read from its leading edge: icon, title, pencil, and delete at the far end.
        const auto leading = [&](const QRect &r) { return rtl ? row.right() - r.right() : r.left() - row.left(); };
        // Distances are measured from the edge where reading starts. In a row spanning 0 to 399,
        // an icon at 10 to 29 has leading 10 and trailing 29; mirrored to 370 to 389 it gives 399
        // - 389 = 10 and 399 - 370 = 29, so one set of checks serves both directions.
        const auto trailing = [&](const QRect &r) { return rtl ? row.right() - r.left() : r.right() - row.left(); };
        // Strict comparisons, so neighbouring parts may not even touch on the same pixel column.
        EXPECT_LT(trailing(icon), leading(title));
        EXPECT_LT(trailing(title), leading(pencil));
        EXPECT_LT(trailing(pencil), leading(remove));
        // The order alone says nothing about where the parts lie; these two bounds pin the icon to
        // the first quarter of the row and delete to the last.
        EXPECT_LT(leading(icon), row.width() / 4);
        EXPECT_GT(leading(remove), 3 * row.width() / 4);

        prompts.confirmAnswer = false;
        // The prompts object outlives both passes, so the count is compared with its value before
        // the click: it goes from 0 to 1 in the first pass and from 1 to 2 in the second.
        const qsizetype asked = prompts.confirmed.size();
        click(*dialog, id, Part::remove);
        EXPECT_EQ(prompts.confirmed.size(), asked + 1);
        click(*dialog, id, Part::pencil);
        ASSERT_EQ(dialog->editingId(), id);
        ASSERT_NE(dialog->nameEditor(), nullptr);
        const QRect editor = dialog->nameEditor()->geometry();
        EXPECT_FALSE(editor.intersects(icon));
        EXPECT_FALSE(editor.intersects(remove));
        // The editor may begin a little before the title it replaces, but not after it, or part of
        // the old title would show beside it.
        EXPECT_LE(leading(editor), leading(title));
        dialog->cancelEditing();
    }
}

// A database that fails under the dialog (its table dropped while it is open) ends every action
// in an error the user sees, never in an exception escaping into the event loop, and the
// dialog stays usable.
TEST_F(OpenMessageDialogTest, everyActionOnAFailingDatabaseEndsInAnErrorAndTheDialogStaysOpen)
{
    const qint64 a = insert(QStringLiteral("A"), QStringLiteral("2025-01-01T10:00:00.000"));
    const qint64 b = insert(QStringLiteral("B"), QStringLiteral("2025-02-01T10:00:00.000"));
    auto dialog = open();
    // Dropped only after the list has been read, so the dialog still shows its rows while each
    // later read or write fails.
    helper.database().execute(QStringLiteral("DROP TABLE ME02_MESSAGGI_SALVATI"));
    struct Step
    {
        const char *name;
        std::function<void()> act;
    };
    // The order counts: opening acts on the row that the first step selected, even though that
    // row's preview could not be read.
    const Step steps[] = {
        {"select (reads the preview)", [&] { click(*dialog, a); }},
        {"open (reads the message)", [&] { dialog->openSelected(); }},
        {"rename", [&] {
             click(*dialog, b, Part::pencil);
             // A failure here leaves only the lambda, which is enough to skip the lines that use
             // the editor.
             ASSERT_NE(dialog->nameEditor(), nullptr);
             dialog->nameEditor()->field()->setText(QStringLiteral("Nuovo nome"));
             QTest::keyClick(dialog->nameEditor()->field(), Qt::Key_Return);
             // A rename that cannot be stored still ends the edit, so the user is not left in an
             // editor that never closes.
             EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->editingId().has_value(); }));
         }},
        {"delete", [&] { click(*dialog, b, Part::remove); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Each step is measured from its own starting count, so exactly one error per action is
        // required and a doubled report fails as well.
        const qsizetype before = failures.count();
        step.act();
        EXPECT_EQ(failures.count(), before + 1) << "one error toast";
        EXPECT_TRUE(dialog->isVisible());
        // Also holds for the failed delete: the row may leave the list only once the database has
        // let go of it.
        EXPECT_EQ(dialog->visibleIds(), (QList<qint64>{b, a})) << "the list stays as it was";
    }
    EXPECT_FALSE(dialog->result().has_value());

    // A list that cannot be read shows why in its panel.
    messages.refresh();
    // Unlike the steps above, this failure is also shown inside the dialog, because a reread that
    // fails concerns the list itself.
    EXPECT_TRUE(dialog->listMessage()->isVisible());
    EXPECT_EQ(dialog->listMessage()->text(), QStringLiteral("Impossibile caricare i messaggi salvati."));
}

// The browser goes with the window it was opened over while its caller awaits it: the caller
// gets no message (and reads nothing from the dialog that is gone).
TEST_F(OpenMessageDialogTest, aBrowserThatGoesWithItsWindowHandsBackNoMessage)
{
    insert(QStringLiteral("Newsletter"), QStringLiteral("2025-03-01T10:00:00.000"));
    auto window = std::make_unique<QWidget>();
    window->show();
    // The outer optional tells whether the caller has been answered at all, the inner one carries
    // the answer. A single level could not tell "still waiting" from "no message chosen".
    std::optional<std::optional<SavedMessage>> outcome;
    QObject receiver;
    // The callback runs when the task finishes, provided the receiver is still alive then.
    QCoro::connect(OpenMessageDialog::ask({}, messages, window.get()), &receiver,
                   [&outcome](const std::optional<SavedMessage> &message) { outcome = message; });
    // The browser must be open before its window is destroyed, or the test would not reach the
    // case it is about.
    ASSERT_NE(waitForOpenDialog<OpenMessageDialog>(), nullptr);
    // Deletes the browser as a child of the window, while the task is suspended waiting for it.
    window.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_TRUE(outcome.has_value() && !outcome->has_value());
}

TEST(SavedMessageListModelTest, aRenameChangesRowsInPlaceAndAnotherListReplacesThem)
{
    SavedMessageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // The second row has an empty subject and a date that cannot be parsed; its subtitle keeps
    // both labels and leaves their values blank.
    const QList<SavedMessageRow> rows{{1, QStringLiteral("Uno"), QStringLiteral("S1"), QStringLiteral("2025-03-05T09:07:00.000")},
                                      {2, QStringLiteral("Due"), QString(), QStringLiteral("non una data")}};
    model.setRows(rows);
    EXPECT_EQ(resets.count(), 1);
    // The stored ISO time 2025-03-05T09:07 is shown with the day first and without seconds.
    EXPECT_EQ(model.index(0).data(SavedMessageListModel::SubtitleRole).toString(),
              QStringLiteral("Oggetto: S1\nModificato il: 05/03/2025 09:07"));
    EXPECT_EQ(model.index(1).data(SavedMessageListModel::SubtitleRole).toString(), QStringLiteral("Oggetto: \nModificato il: "));

    // The same ids in the same order with one new name: the model reports a change of row 1 only
    // and does not reset, which would cost a view its selection and scroll position.
    QList<SavedMessageRow> renamed = rows;
    renamed[1].name = QStringLiteral("Due bis");
    model.setRows(renamed);
    EXPECT_EQ(resets.count(), 1);
    // An assertion, since the next line reads the first recorded signal and there has to be one.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.index(1).data().toString(), QStringLiteral("Due bis"));

    // Both setters take message ids and not row numbers: id 2 is found at row 1 and id 1 at row 0.
    model.setSelectedId(2);
    model.setEditingId(1);
    EXPECT_TRUE(model.index(1).data(SavedMessageListModel::SelectedRole).toBool());
    EXPECT_TRUE(model.index(0).data(SavedMessageListModel::EditingRole).toBool());
    // A list with other ids cannot be matched row by row, so this one arrives as a second reset.
    model.setRows({rows[1]});
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(SaveMessageDialogTest, submitsTheTrimmedNameAndStaysOpenOnBlanks)
{
    // The first value is the name to start from; the other four are optional and left unset.
    SaveMessageDialog dialog({QStringLiteral("Iniziale"), std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    dialog.show();
    QLineEdit *field = dialog.nameField();
    EXPECT_EQ(field->text(), QStringLiteral("Iniziale"));
    field->setText(QStringLiteral("   "));
    // Return submits just like the button used further down, so the two ways of saving are both
    // covered; a name of blanks is refused and the dialog stays.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    field->setText(QStringLiteral("  Marzo  "));
    dialog.saveButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    // This is the code of QDialog, set by accept(), unlike the result() of the message browser,
    // which hands back a message.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.name(), QStringLiteral("Marzo"));
}

// The prompt opens ready for typing: the name field has the keyboard, so a rename is typed at
// once (the frame used to take the focus for itself when it showed).
TEST(SaveMessageDialogTest, opensWithTheCursorInTheNameField)
{
    QWidget window;
    window.show();
    SaveMessageDialog dialog({QStringLiteral("Webinar"), QStringLiteral("Rinomina template"), std::nullopt, std::nullopt,
                              std::nullopt},
                             &window);
    // Opens modal to the window but returns at once, so the test can go on typing.
    dialog.open();
    // Qt reports no focus widget until one of the application's windows is active, so the focus
    // can be checked only after this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.nameField());
    // Moves the cursor to the end and drops any selection, so that the typed text is appended to
    // "Webinar" and does not replace it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" 2025"));
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Webinar 2025"));
}

TEST_F(OpenMessageDialogTest, previewingAMessageKeepsTheDialogsWindowInPlace)
{
    const qint64 id = insert(QStringLiteral("Promo"), QStringLiteral("2025-02-01T10:00:00.000"), {},
                             QStringLiteral("<p>Anteprima</p>"));
    auto dialog = open();
    // An explicit place, so that a window made anew and placed by default would be noticed.
    dialog->move(150, 90);
    // The native window exists because the dialog has been shown. Its handle, id and position are
    // noted before the first preview and compared after it.
    QWindow *window = dialog->windowHandle();
    ASSERT_NE(window, nullptr);
    const WId native = dialog->winId();
    const QPoint place = dialog->pos();

    // Created before the row is selected, since selecting it starts the load this spy waits for.
    QSignalSpy loaded(dialog->previewCard(), &EmailPreviewCard::loadFinished);
    dialog->selectRow(id);
    ASSERT_TRUE(loaded.wait(15000));
    // The engine's drawing surface joins a window that was made for it: no new native window.
    EXPECT_EQ(dialog->windowHandle(), window);
    EXPECT_EQ(dialog->winId(), native);
    EXPECT_EQ(dialog->pos(), place);
}

// The campaign wizard's choice of a message is given up by a click beside the browser; the
// designer's "Apri Messaggio" ignores such a click.
TEST_F(OpenMessageDialogTest, aClickBesideTheBrowserGivesUpTheChoiceOnlyWhereTheCallerAllowsIt)
{
    insert(QStringLiteral("Newsletter"), QStringLiteral("2025-03-01T10:00:00.000"));
    // Larger than the browser, so that a strip of the window stays free beside it for the click
    // near the corner.
    QWidget window;
    window.resize(1200, 900);
    window.show();
    for (const bool outsideCloses : {true, false}) {
        SCOPED_TRACE(outsideCloses);
        OpenMessageDialog::Inputs inputs;
        inputs.closesOnOutsideClick = outsideCloses;
        // The task is kept and not awaited yet: the dialog has to be found and clicked while the
        // choice is still pending.
        auto choosing = OpenMessageDialog::ask(inputs, messages, &window);
        OpenMessageDialog *dialog = waitForOpenDialog<OpenMessageDialog>();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(dialog->isVisible(), !outsideCloses);
        // In the second pass the browser is still open and must be closed by hand, or the wait for
        // the task below would never return.
        if (dialog->isVisible())
            dialog->reject();
        // The task can only be moved into the wait. Both ways of leaving, the outside click and
        // the rejection, give the caller an empty choice.
        EXPECT_FALSE(QCoro::waitFor(std::move(choosing)).has_value());
    }
}
