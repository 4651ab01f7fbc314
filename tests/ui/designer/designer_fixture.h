// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"
#include "core/state/builder_notifier.h"
#include "core/state/provider_scope.h"
#include "ui/designer/block_builder_view.h"
#include "ui/designer/canvas_pictures.h"
#include "ui/designer/designer_canvas.h"
#include "ui/designer/designer_dialogs.h"
#include "ui/widgets/app_notify.h"

#include <QTest>
#include <gtest/gtest.h>

// Dialogs that answer for the user at once and remember what they were asked.
class AnsweringDesignerDialogs : public DesignerDialogs
{
public:
    // Questions are answered yes unless a test says otherwise, while the optional answers start
    // empty, which reads as a dialog closed without a choice.
    bool confirmAnswer = true;
    std::optional<QString> nameAnswer;
    std::optional<TemplateRecord> templateAnswer;
    std::optional<SavedMessage> openAnswer;
    std::optional<GeneratedNewsletter> generatedAnswer;

    // Filled before the answer is given, so a refused question is listed as well.
    QStringList confirmed;        // the questions' titles
    QList<SaveMessageDialog::Inputs> named;
    QList<MessagePreviewDialog::Inputs> previewed;
    QList<std::pair<QString, QString>> tested; // subject and HTML of test sends
    QList<std::pair<QString, QString>> scored;
    // Holds the last request only; a second one replaces it.
    std::optional<PagePropertiesRequest> pageRequest;

    // The question and the name are asked with the real dialogs, left open for the test.
    bool openRealDialogs = false;

    QCoro::Task<bool> confirm(ConfirmDialog::Inputs question, QWidget *parent) override
    {
        // The title is copied first because `question` may be moved into the real dialog below.
        confirmed.append(question.title);
        if (openRealDialogs) {
            QCoro::Task<bool> asking = ConfirmDialog::ask(std::move(question), parent);
            // With the real dialog the coroutine stays suspended here until the test closes it;
            // `confirmAnswer` is then not used.
            co_return co_await std::move(asking);
        }
        co_return confirmAnswer;
    }
    QCoro::Task<std::optional<QString>> askName(SaveMessageDialog::Inputs prompt, QWidget *parent) override
    {
        // Kept before the prompt is moved on, so `named` is complete in both ways of answering.
        named.append(prompt);
        if (openRealDialogs) {
            QCoro::Task<std::optional<QString>> asking = SaveMessageDialog::ask(std::move(prompt), parent);
            co_return co_await std::move(asking);
        }
        co_return nameAnswer;
    }
    // This answer and the next leave no record of having been asked; a test sees them only by what
    // the screen does with the result.
    QCoro::Task<std::optional<TemplateRecord>> chooseTemplate(QWidget *) override { co_return templateAnswer; }
    QCoro::Task<std::optional<SavedMessage>> openMessage(QWidget *) override { co_return openAnswer; }
    QCoro::Task<> preview(MessagePreviewDialog::Inputs message, QWidget *) override
    {
        previewed.append(message);
        co_return;
    }
    QCoro::Task<> sendTest(QString subject, QString html, QWidget *) override
    {
        tested.append({subject, html});
        co_return;
    }
    // The generator and the spam check are reported as present, so the screen can offer them
    // without any real service behind them.
    bool canGenerate() const override { return true; }
    QCoro::Task<std::optional<GeneratedNewsletter>> generate(QWidget *) override { co_return generatedAnswer; }
    bool canCheckSpam() const override { return true; }
    QCoro::Task<> checkSpam(QString subject, QString html, QWidget *) override
    {
        scored.append({subject, html});
        co_return;
    }
    std::optional<QColor> colorAnswer;
    QList<std::optional<QColor>> colorsAsked; // the initial colour of each picker opened
    std::optional<QString> fileAnswer;
    int filesAsked = 0;
    std::optional<QByteArray> editAnswer;
    QList<QByteArray> edited;
    // Picture bytes by address, served by fetchPicture() below. An address that is not listed
    // gives an empty array, which is how a failed download looks to the caller.
    QHash<QString, QByteArray> web;

    QCoro::Task<std::optional<QColor>> pickColor(std::optional<QColor> initial, QWidget *) override
    {
        colorsAsked.append(initial);
        co_return colorAnswer;
    }
    QCoro::Task<std::optional<QString>> pickPictureFile(QWidget *) override
    {
        // Counted even when `fileAnswer` is empty, so a cancelled choice can be told from a picker
        // that never opened.
        ++filesAsked;
        co_return fileAnswer;
    }
    QCoro::Task<std::optional<QByteArray>> editPicture(QByteArray bytes, QWidget *) override
    {
        // The bytes are recorded as they came; the result is `editAnswer` whatever they hold.
        edited.append(bytes);
        co_return editAnswer;
    }
    QCoro::Task<QByteArray> fetchPicture(QString url) override { co_return web.value(url); }

    std::optional<std::pair<QString, QString>> linkAnswer;
    std::optional<QString> aiActionAnswer;
    std::optional<QString> aiTextAnswer;
    QList<AiTextAssistantDialog::Inputs> aiAsked;
    std::optional<QString> variableAnswer;
    QStringList emojiAnswers; // chosen one after the other while the picker is open

    QCoro::Task<std::optional<std::pair<QString, QString>>> askLink(QString, QWidget *) override { co_return linkAnswer; }
    QCoro::Task<std::optional<QString>> chooseAiAction(QPoint, QWidget *) override { co_return aiActionAnswer; }
    QCoro::Task<std::optional<QString>> askAiText(AiTextAssistantDialog::Inputs inputs, QWidget *) override
    {
        aiAsked.append(inputs);
        co_return aiTextAnswer;
    }
    QCoro::Task<std::optional<QString>> chooseContactVariable(QWidget *) override { co_return variableAnswer; }
    QCoro::Task<> pickEmoji(std::function<void(const QString &)> onSelect, QWidget *) override
    {
        // All the emoji are handed over within the one call, before the picker counts as closed,
        // as when several are inserted in a row.
        for (const QString &emoji : emojiAnswers)
            onSelect(emoji);
        co_return;
    }

    bool canEditPageProperties() const override { return true; }
    QCoro::Task<> editPageProperties(PagePropertiesRequest request, QWidget *) override
    {
        // No dialog is opened: the request stays here, and a test can look at it or use it later.
        pageRequest = request;
        co_return;
    }
};

// Pictures served from memory by address; an unknown address fails.
class MemoryPictures : public PictureSource
{
public:
    QHash<QString, QByteArray> bytes;
    QStringList asked;
    QCoro::Task<QByteArray> fetch(QUrl url) override
    {
        // Noted before the lookup, so failed addresses appear too. The key is the text QUrl gives
        // back, so `bytes` must be filled with addresses in that same form.
        asked.append(url.toString());
        co_return bytes.value(url.toString());
    }
};

// A designer screen on the offscreen platform over a fresh designer notifier and the test
// process's database.
class DesignerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = std::make_unique<BlockBuilderView>(scope, dialogs, pictures);
        // A fixed size keeps the positions computed from the layout the same from test to test.
        view->resize(1280, 800);
        view->show();
        AppNotify::setHost(view.get());
        // A failure here skips the test body, but TearDown() still runs and clears the host.
        // Clicks need a window that is really exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        // The host goes first: the view is destroyed on the next line, and a notice shown after
        // that would reach a widget that is gone.
        AppNotify::setHost(nullptr);
        view.reset();
    }

    BuilderNotifier &builder() { return scope.read(builderProvider); }
    DesignerCanvas &canvas() { return *view->canvas(); }
    // Ids in the order of the message. Only the top level is walked, so blocks held inside columns
    // do not appear.
    QStringList topIds()
    {
        QStringList ids;
        for (const MailBlock &block : builder().state().blocks)
            ids.append(block.id());
        return ids;
    }
    QStringList topTypes()
    {
        QStringList types;
        for (const MailBlock &block : builder().state().blocks)
            types.append(block.type());
        return types;
    }
    // In the canvas's own coordinates, rounded to whole pixels, as a mouse event sent to the
    // canvas needs them.
    QPoint centreOf(const QString &id) { return canvas().blockRect(id).center().toPoint(); }
    void click(const QString &id) { QTest::mouseClick(&canvas(), Qt::LeftButton, {}, centreOf(id)); }
    // A new block of `kind` dragged from the elements panel to a point of the canvas.
    void dragKindTo(const QString &kind, const QPoint &canvasPoint)
    {
        // The drag calls take screen positions, so the canvas point is converted once and used for
        // all three.
        const QPoint global = canvas().mapToGlobal(canvasPoint);
        // Start, move and end must follow in this order. All three use the same point, so the drop
        // place depends on `canvasPoint` alone and not on the path.
        view->newBlockDragStarted(kind, global);
        view->newBlockDragMoved(global);
        view->newBlockDragEnded(global);
    }
    // Presses an action strip button of a block shown with its strip.
    void pressAction(const QString &id, DesignerCanvas::Action action)
    {
        // An action that the strip does not offer leads to no click and no failure here; the test
        // notices it by the missing effect.
        for (const auto &[which, rect] : canvas().actionButtons(id))
            if (which == action)
                QTest::mouseClick(&canvas(), Qt::LeftButton, {}, rect.center().toPoint());
    }

    ProviderScope scope;
    AnsweringDesignerDialogs dialogs;
    MemoryPictures pictures;
    // Declared last so that it is destroyed before the scope, the dialogs and the pictures it was
    // built with, even if TearDown() has not reset it.
    std::unique_ptr<BlockBuilderView> view;
};
