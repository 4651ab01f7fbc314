// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer_fixture.h"

#include "core/database/db_helper.h"
#include "core/foundation/iso_dates.h"
#include "core/state/saved_messages_notifier.h"
#include "ui/designer/designer_actions.h"
#include "ui/designer/designer_view_state.h"
#include "ui/designer/elements_panel.h"
#include "ui/widgets/app_notify.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>

namespace {

// Runs the designer's actions from start to end with scripted dialogs. A test puts its answers
// into the fixture's dialogs, runs an action until its coroutine ends, then checks the message,
// the page, the database row, the notices and what the dialogs were asked. The answers must be set
// before the action runs, since it reads them on its way. Message and saved identity live in the
// builder, the page in the view state, and saved rows are read back with SQL to check what was
// really written.
const QString templateJson = QStringLiteral(
    R"({"v":2,"pageProps":{"containerBgColor":0,"containerBorderColor":0},"blocks":[{"id":"T1","type":"spacer","properties":{"height":30.0},"children":[]}]})");

class DesignerActionsTest : public DesignerFixture
{
protected:
    DesignerActions &actions() { return view->actions(); }
    // Runs the event loop until the action has ended, so the next line of a test sees its final
    // result. An action waiting for a real dialog would hold the test here.
    void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }
    int savedCount()
    {
        return DbHelper::instance().database().scalar(QStringLiteral("SELECT COUNT(*) FROM ME02_MESSAGGI_SALVATI")).toInt();
    }
    // A row that does not exist gives an empty DbRow, so a check on one of its columns fails with
    // a message instead of reading a missing value.
    DbRow row(qint64 id)
    {
        return DbHelper::instance()
            .database()
            .rawQueryFirst(QStringLiteral("SELECT * FROM ME02_MESSAGGI_SALVATI WHERE ME02_ID = ?"), {id})
            .value_or(DbRow());
    }
    // Reads the texts of the notices AppNotify currently holds, so tests look for a text among
    // them and not for an exact list.
    QStringList toasts()
    {
        QStringList texts;
        for (const NotifyItem &item : AppNotify::items())
            texts.append(item.message);
        return texts;
    }
    // The name counts only for a message without a saved identity, as an update does not ask for
    // one. The answer stays set for later saves, and -1 means that the message still has no id.
    qint64 saveAs(const QString &name)
    {
        dialogs.nameAnswer = name;
        run(actions().saveMessage());
        return builder().messageId().value_or(-1);
    }
};

TEST_F(DesignerActionsTest, savingWritesTheTrimmedSubjectAndAnUpdateKeepsNameAndCreation)
{
    builder().insertBlock(BlockType::button);
    view->elementsPanel()->setSubject(QStringLiteral("  Saldi estivi di stagione  "));
    // No answer stands for a cancelled name dialog.
    dialogs.nameAnswer.reset();
    const int before = savedCount();
    run(actions().saveMessage()); // cancelled: nothing written
    EXPECT_EQ(savedCount(), before);
    EXPECT_EQ(dialogs.named.last().title, QStringLiteral("Salva Messaggio"));

    const qint64 id = saveAs(QStringLiteral("Saldi"));
    const DbRow first = row(id);
    EXPECT_EQ(first.value(QStringLiteral("ME02_OGGETTO")).toString(), QStringLiteral("Saldi estivi di stagione"));
    // On the first save both times must be the same value, so that a later difference shows a real
    // change.
    EXPECT_EQ(first.value(QStringLiteral("ME02_DATA_CREAZIONE")), first.value(QStringLiteral("ME02_DATA_MODIFICA")));
    // Just the stored subject is trimmed. The field keeps the spaces as typed.
    EXPECT_EQ(view->elementsPanel()->subject(), QStringLiteral("  Saldi estivi di stagione  "));
    EXPECT_FALSE(builder().state().isModified);

    builder().insertBlock(BlockType::spacer);
    // The change time has milliseconds: wait until the clock has moved on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsoDates::nowIso() != first.value(QStringLiteral("ME02_DATA_MODIFICA")).toString(); }));
    // Emptied so that the check after the second save can show that no name was asked for.
    dialogs.named.clear();
    run(actions().saveMessage()); // a saved message is updated without asking
    EXPECT_TRUE(dialogs.named.isEmpty());
    const DbRow second = row(id);
    EXPECT_EQ(second.value(QStringLiteral("ME02_NOME")).toString(), QStringLiteral("Saldi"));
    EXPECT_EQ(second.value(QStringLiteral("ME02_DATA_CREAZIONE")), first.value(QStringLiteral("ME02_DATA_CREAZIONE")));
    EXPECT_NE(second.value(QStringLiteral("ME02_DATA_MODIFICA")), first.value(QStringLiteral("ME02_DATA_MODIFICA")));
    // The added spacer must be in the stored blocks: the update writes the content and not merely
    // the new time.
    EXPECT_NE(second.value(QStringLiteral("ME02_JSON_BLOCCHI")), first.value(QStringLiteral("ME02_JSON_BLOCCHI")));
}

TEST_F(DesignerActionsTest, aSavedMessageDeletedMeanwhileIsStoredAgainAsANewOne)
{
    builder().insertBlock(BlockType::text);
    const qint64 id = saveAs(QStringLiteral("Sparito"));
    // The row goes behind the designer's back: the builder still holds its id, so the next save
    // finds nothing to update.
    DbHelper::instance().database().execute(QStringLiteral("DELETE FROM ME02_MESSAGGI_SALVATI WHERE ME02_ID = ?"), {id});
    builder().insertBlock(BlockType::spacer);
    run(actions().saveMessage());
    ASSERT_TRUE(builder().messageId().has_value());
    // The message takes on the new row's id, so further saves update that row.
    EXPECT_NE(*builder().messageId(), id);
    EXPECT_EQ(row(*builder().messageId()).value(QStringLiteral("ME02_NOME")).toString(), QStringLiteral("Sparito"));
    EXPECT_FALSE(builder().state().isModified);
    EXPECT_TRUE(toasts().contains(QStringLiteral(
        "Il messaggio salvato era stato eliminato: è stato salvato di nuovo come nuovo messaggio.")));
}

TEST_F(DesignerActionsTest, aFailedSaveKeepsTheChangesMarkedAndTheIdentity)
{
    builder().insertBlock(BlockType::text);
    const qint64 id = saveAs(QStringLiteral("Guasto"));
    builder().insertBlock(BlockType::spacer);
    // Attached after the first, successful save, so the single signal counted below comes from the
    // failing update.
    QSignalSpy failures(&scope.read(savedMessagesProvider), &Notifier::operationFailed);
    // The trigger makes SQLite abort each update of the table with an error, while inserts and
    // deletes still work.
    DbHelper::instance().database().execute(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON ME02_MESSAGGI_SALVATI "
                                                           "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    run(actions().saveMessage());
    // Dropped before the checks, so the table can be updated again whatever they find.
    DbHelper::instance().database().execute(QStringLiteral("DROP TRIGGER no_update"));
    EXPECT_EQ(failures.size(), 1);
    // The message stays marked as modified under the same id, so the user can simply save again.
    // The star in the marker shows it.
    EXPECT_TRUE(builder().state().isModified);
    EXPECT_EQ(builder().messageId(), id);
    EXPECT_EQ(view->toolbar()->marker()->text(), QStringLiteral("[Guasto*]"));
}

TEST_F(DesignerActionsTest, openingADamagedMessageLeavesTheDesignerAsItWas)
{
    builder().insertBlock(BlockType::text);
    view->elementsPanel()->setSubject(QStringLiteral("Oggetto di prima"));
    // A copy of the blocks from before, to compare with once the action has ended.
    const QList<MailBlock> before = builder().state().blocks;
    // The text is not valid JSON. Subject and id differ from the designer's own, so a change made
    // before the content was parsed would be noticed.
    dialogs.openAnswer = SavedMessage{42, QStringLiteral("Rotto"), QStringLiteral("Oggetto nuovo"), QStringLiteral("{nope"), {}};
    run(actions().openMessage());
    EXPECT_EQ(builder().state().blocks, before);
    EXPECT_EQ(view->elementsPanel()->subject(), QStringLiteral("Oggetto di prima"));
    EXPECT_FALSE(builder().messageId().has_value());
    EXPECT_TRUE(toasts().contains(
        QStringLiteral("Impossibile aprire il messaggio \"Rotto\": il suo contenuto è danneggiato.")));
}

TEST_F(DesignerActionsTest, replacingUnsavedBlocksAsksFirstAndAnEmptyOrSavedMessageDoesNot)
{
    // Each row pairs an action with the title its question must carry, so the three go through the
    // same steps.
    const struct {
        const char *name;
        std::function<QCoro::Task<>(DesignerActions &)> action;
        const char *title;
    } rows[] = {
        {"template", [](DesignerActions &a) { return a.chooseTemplate(); }, "Scegli template"},
        {"open", [](DesignerActions &a) { return a.openMessage(); }, "Apri Messaggio"},
        {"generate", [](DesignerActions &a) { return a.generateWithAi(); }, "Genera con AI"},
    };
    TemplateRecord record;
    record.subject = QStringLiteral("Dal template");
    record.jsonBlocks = templateJson;
    // All three dialogs have a usable answer ready. If the blocks stay the same below, it is the
    // refused question that stopped the action and not a missing answer.
    dialogs.templateAnswer = record;
    dialogs.openAnswer = SavedMessage{7, QStringLiteral("Aperto"), QStringLiteral("Dal salvato"), templateJson, {}};
    dialogs.generatedAnswer = GeneratedNewsletter{QStringLiteral("Generato"), {MailBlock(QStringLiteral("ai_1"), BlockType::spacer)},
                                                  QStringLiteral("Professionale"), std::nullopt};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row leaves blocks behind, and this step needs an empty message again.
        builder().clearAll();
        dialogs.confirmed.clear();
        run(row.action(view->actions())); // empty message: no question
        EXPECT_TRUE(dialogs.confirmed.isEmpty());
        // The run above has loaded content, and this edit turns it into unsaved work, which is
        // what calls for the question.
        builder().insertBlock(BlockType::text);
        dialogs.confirmAnswer = false;
        const QList<MailBlock> before = builder().state().blocks;
        run(row.action(view->actions()));
        // Comparing the whole list also shows that the question came exactly once.
        EXPECT_EQ(dialogs.confirmed, QStringList{QString::fromUtf8(row.title)});
        EXPECT_EQ(builder().state().blocks, before);
        // Consent is restored for the next row.
        dialogs.confirmAnswer = true;
    }
}

TEST_F(DesignerActionsTest, aTemplateReplacesTheMessageWithItsPageAndNoSavedIdentity)
{
    builder().insertBlock(BlockType::text);
    saveAs(QStringLiteral("Mio"));
    // A width other than the template's, so that the 2 expected below can only come from the
    // template.
    view->viewState().chooseWidthMode(1);
    TemplateRecord record;
    record.subject = QStringLiteral("Benvenuti");
    record.jsonBlocks = templateJson;
    dialogs.templateAnswer = record;
    run(actions().chooseTemplate());
    EXPECT_EQ(topIds(), QStringList{QStringLiteral("T1")});
    EXPECT_FALSE(builder().messageId().has_value());
    // The content is not yet stored as a message, so it counts as modified. With the identity gone
    // there is no name for the marker to show.
    EXPECT_TRUE(builder().state().isModified);
    EXPECT_TRUE(view->toolbar()->marker()->text().isEmpty());
    EXPECT_EQ(view->elementsPanel()->subject(), QStringLiteral("Benvenuti"));
    // The template's page has no card and no width: full width.
    EXPECT_EQ(view->viewState().page.canvasWidthMode, 2);
    // A template with page properties leaves an object here, while the older form, a bare list of
    // blocks, leaves null and the default page.
    EXPECT_TRUE(builder().pageProps().is_object());

    record.jsonBlocks = QStringLiteral(R"([{"id":"X","type":"text"}])"); // the older form
    dialogs.templateAnswer = record;
    builder().setSavedMessage(1, QStringLiteral("x"), {}); // not modified: no question
    run(actions().chooseTemplate());
    EXPECT_EQ(view->viewState().page, DesignerPageProps());
    EXPECT_TRUE(builder().pageProps().is_null());
}

TEST_F(DesignerActionsTest, aGeneratedNewsletterTakesItsCardFromTheTone)
{
    // The tone decides only when the newsletter does not say whether it has a container. The
    // informal tone gives width mode 2 by itself, but 0 once a container is asked for.
    const struct {
        const char *tone;
        std::optional<bool> hasContainer;
        int widthMode;
    } rows[] = {{"Informale e amichevole", std::nullopt, 2}, {"Professionale", std::nullopt, 0}, {"Informale e amichevole", true, 0}};
    builder().insertBlock(BlockType::text);
    const qint64 id = saveAs(QStringLiteral("Aperto"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.tone);
        dialogs.generatedAnswer = GeneratedNewsletter{QStringLiteral("Novità"), {MailBlock(QStringLiteral("ai_1"), BlockType::spacer)},
                                                      QString::fromUtf8(row.tone), row.hasContainer};
        run(actions().generateWithAi());
        EXPECT_EQ(view->viewState().page.canvasWidthMode, row.widthMode);
        EXPECT_EQ(view->elementsPanel()->subject(), QStringLiteral("Novità"));
    }
    // The saved identity stays: the next save updates that row.
    EXPECT_EQ(builder().messageId(), id);
    run(actions().saveMessage());
    // The generated block is found in the row saved before the generation, so the content was
    // replaced under the same id.
    EXPECT_TRUE(row(id).value(QStringLiteral("ME02_JSON_BLOCCHI")).toString().contains(QStringLiteral("ai_1")));
}

TEST_F(DesignerActionsTest, aNewMessageIsAlwaysAskedForAndClearsEverything)
{
    // The message is still empty here, where the actions that load content would ask nothing. This
    // one asks all the same.
    dialogs.confirmAnswer = false;
    run(actions().newMessage());
    EXPECT_EQ(dialogs.confirmed, QStringList{QStringLiteral("Nuovo Messaggio")});
    builder().insertBlock(BlockType::text);
    view->elementsPanel()->setSubject(QStringLiteral("Vecchio"));
    view->viewState().chooseWidthMode(2);
    dialogs.confirmAnswer = true;
    run(actions().newMessage());
    // Blocks, subject draft and page are held apart, so each is checked for having been reset.
    EXPECT_TRUE(builder().state().blocks.isEmpty());
    EXPECT_TRUE(builder().subjectDraft().isEmpty());
    EXPECT_EQ(view->viewState().page, DesignerPageProps());
}

// The screen goes (and its actions with it) while an action's dialog is open: the dialog goes
// too, and the action ends without touching the screen, the actions or the message.
TEST_F(DesignerActionsTest, anActionWhoseScreenGoesWhileItsDialogIsOpenEndsWithoutTouchingAnything)
{
    // The action is kept as a pointer to a member, because each round may have a new view and with
    // it a new DesignerActions object.
    struct Case
    {
        const char *name;
        QCoro::Task<> (DesignerActions::*action)();
    };
    const Case cases[] = {
        {"new message", &DesignerActions::newMessage},
        {"save", &DesignerActions::saveMessage},
        {"save as template", &DesignerActions::saveAsTemplate},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The round before destroyed the view. A new one is made on the same scope, from which the
        // builder and its message carry on.
        if (!view) {
            view = std::make_unique<BlockBuilderView>(scope, dialogs, pictures);
            view->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        }
        builder().clearAll();
        builder().insertBlock(BlockType::text);
        const int saved = savedCount();
        // Scripted answers would end the action at once. A real dialog keeps it suspended until
        // the view is gone.
        dialogs.openRealDialogs = true;
        bool ended = false;
        QObject receiver;
        // Starts the action without waiting for it, since run() would not return while the dialog
        // is open. The receiver is declared after the flag and so is destroyed first, which keeps
        // the callback from outliving what it writes to.
        QCoro::connect((actions().*c.action)(), &receiver, [&ended] { ended = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // The dialog is found as a child of the view, which is why destroying the view takes
            // it away as well.
            for (QDialog *dialog : view->findChildren<QDialog *>())
                if (dialog->isVisible())
                    return true;
            return false;
        }));
        // The notices are taken off their host while the view still exists.
        AppNotify::setHost(nullptr);
        view.reset();
        // The coroutine must still come to its end after the view is gone. One left hanging would
        // fail here after five seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
        // A new message carried through would have emptied the list, and a save would have added a
        // row. The builder can still be asked because the view does not own it.
        EXPECT_EQ(builder().state().blocks.size(), 1);
        EXPECT_EQ(savedCount(), saved);
    }
    dialogs.openRealDialogs = false;
}

TEST_F(DesignerActionsTest, theChecksGetTheTrimmedSubjectAndTheRenderedEmail)
{
    builder().insertBlock(BlockType::button);
    view->elementsPanel()->setSubject(QStringLiteral("  Prova  "));
    run(actions().preview());
    run(actions().sendTest());
    run(actions().checkSpam());
    // Generated after the three actions from the same blocks and page, so equality with what they
    // received also shows that none of them changed the message.
    const QString html = builder().generateHtml(view->viewState().pagePropsMap());
    ASSERT_EQ(dialogs.previewed.size(), 1);
    EXPECT_EQ(dialogs.previewed[0].subject, QStringLiteral("Prova"));
    EXPECT_EQ(dialogs.previewed[0].html, html);
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(Json::dump(*dialogs.previewed[0].pageProps), Json::dump(view->viewState().pagePropsMap()));
    EXPECT_EQ(dialogs.tested, (QList<std::pair<QString, QString>>{{QStringLiteral("Prova"), html}}));
    // The spam check must get the very same pair of trimmed subject and HTML as the test message.
    EXPECT_EQ(dialogs.scored, dialogs.tested);
}

TEST_F(DesignerActionsTest, anEmptyMessageIsNotSavedAsATemplate)
{
    run(actions().saveAsTemplate());
    // The refusal comes before the name dialog, so the user is not asked for a name in vain.
    EXPECT_TRUE(dialogs.named.isEmpty());
    EXPECT_TRUE(toasts().contains(
        QStringLiteral("Il messaggio è vuoto: aggiungi almeno un blocco prima di salvarlo come template.")));
}

TEST_F(DesignerActionsTest, pagePropertiesChangesShowAndAreStoredAtOnce)
{
    run(actions().editPageProperties());
    // The scripted dialog keeps its request, and the test then calls the callback in it just as an
    // edit in the open dialog would.
    ASSERT_TRUE(dialogs.pageRequest.has_value());
    EXPECT_TRUE(dialogs.pageRequest->hasContainer);
    // Switched on so that the new page's width mode has to switch it off again.
    view->viewState().choosePhonePreview(true);
    dialogs.pageRequest->onChange(OrderedJson{{"pageBackgroundColor", 0xFF102030}, {"containerPadding", 32.0},
                                              {"containerBgColor", 0}, {"containerTextColor", 0xFF000000},
                                              {"containerBorderColor", 0}, {"containerBorderRadius", 4.0},
                                              {"containerShadowColor", 0}, {"containerShadowDepth", 0.0},
                                              {"canvasWidthMode", 2}});
    EXPECT_EQ(canvas().cardLook().radius, 12) << "the card's look moves to the new one, it does not jump";
    const DesignerViewState &state = view->viewState();
    EXPECT_EQ(state.page.pagePadding, 32);
    EXPECT_EQ(state.page.canvasWidthMode, 2);
    EXPECT_FALSE(state.isMobilePreview);
    // The builder has the same page at once, without a save or the closing of the dialog.
    EXPECT_EQ(Json::dump(builder().pageProps()), Json::dump(state.pagePropsMap()));
    // Full width is the visible area less the page padding of 32 on both sides, 64 in all.
    const double full = view->canvasArea()->viewport()->width() - 64;
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas().cardRect().width() == full; })) << canvas().cardRect().width();
    EXPECT_EQ(canvas().cardLook().radius, 4);
    EXPECT_EQ(canvas().cardLook().border, 0u) << "no border";
}

}
