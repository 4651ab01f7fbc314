// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/block_builder_view.h"

#include "core/document/text_block_placeholder.h"
#include "core/l10n/i18n.h"
#include "core/state/builder_notifier.h"
#include "core/state/provider_scope.h"
#include "core/state/saved_messages_notifier.h"
#include "core/state/template_library_notifier.h"
#include "ui/designer/block_editors.h"
#include "ui/designer/block_renderer.h"
#include "ui/designer/canvas_header.h"
#include "ui/designer/canvas_pictures.h"
#include "ui/designer/designer_actions.h"
#include "ui/designer/designer_canvas.h"
#include "ui/designer/designer_dialogs.h"
#include "ui/designer/designer_services.h"
#include "ui/designer/designer_view_state.h"
#include "ui/designer/elements_panel.h"
#include "ui/designer/floating_editor_panel.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/user_action.h"

#include <algorithm>

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>

// Builds the message designer screen and joins its parts: a toolbar on top, the elements panel
// beside the canvas header and a scrolling canvas. Document edits go to m_builder, while
// selection, editing and preview choices go to m_view; the changed signals of both come back here
// to redraw the header and toolbar, lay out the canvas and renew the floating editors. Those
// editors hang from m_panelAnchor, the selected block's frame in this view's coordinates. The same
// scroll bar is driven by m_scroll when a block grows and by the m_reorderScroll timer during a
// reorder drag.
BlockBuilderView::BlockBuilderView(ProviderScope &scope, DesignerDialogs &dialogs, PictureSource &pictures,
                                   QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_builder(scope.read(builderProvider))
    , m_dialogs(dialogs)
    , m_pictures(std::make_unique<CanvasPictures>(pictures))
    , m_renderer(std::make_unique<BlockRenderer>(*m_pictures))
    , m_view(new DesignerViewState(m_builder, this))
    , m_toolbar(new DesignerToolbar)
    , m_panel(new ElementsPanel)
    , m_header(new CanvasHeader)
    , m_area(new QScrollArea)
    , m_canvas(new DesignerCanvas(m_builder, *m_view, *m_renderer))
    , m_dragGhost(new QLabel(this))
    , m_scroll(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("blockBuilderView"));
    m_actions = std::make_unique<DesignerActions>(
        *m_view, dialogs, scope.read(savedMessagesProvider), scope.read(templateLibraryProvider),
        DesignerActions::Subject{[this] { return m_panel->subject(); },
                                 [this](const QString &subject) {
                                     m_panel->setSubject(subject);
                                     // Runs the same step as typing, so the stored draft and the
                                     // advice agree with a subject set by an action.
                                     onSubjectEdited(subject);
                                 }},
        this);

    m_area->setObjectName(QStringLiteral("canvasArea"));
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(true);
    // The scroll area takes ownership of the canvas, which the destructor relies on.
    m_area->setWidget(m_canvas);
    m_area->viewport()->installEventFilter(this);

    auto *divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFrameShape(QFrame::HLine);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_header);
    right->addWidget(divider);
    right->addWidget(m_area, 1);
    auto *panelBorder = new QFrame;
    panelBorder->setProperty("divider", true);
    panelBorder->setFrameShape(QFrame::VLine);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_panel);
    body->addWidget(panelBorder);
    body->addLayout(right, 1);
    auto *toolbarBorder = new QFrame;
    toolbarBorder->setProperty("divider", true);
    toolbarBorder->setFrameShape(QFrame::HLine);
    // The widgets above were made without a parent; joining their nested layouts to this one makes
    // them children of the view.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(toolbarBorder);
    layout->addLayout(body, 1);

    m_toolbar->setAvailable(DesignerToolbar::Command::generateWithAi, dialogs.canGenerate());
    m_toolbar->setAvailable(DesignerToolbar::Command::spamCheck, dialogs.canCheckSpam());
    m_toolbar->setAvailable(DesignerToolbar::Command::pageProperties, dialogs.canEditPageProperties());

    m_dragGhost->setObjectName(QStringLiteral("blockDragImage"));
    // The ghost lies under the pointer during a drag and must not take its mouse events.
    m_dragGhost->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragGhost->hide();

    // Each document change starts the timer again, so a burst of typing leads to one analysis,
    // adviceDelayMs after its last change.
    m_adviceTimer.setSingleShot(true);
    m_adviceTimer.setInterval(adviceDelayMs);
    connect(&m_adviceTimer, &QTimer::timeout, this, &BlockBuilderView::flushAdvice);
    m_scroll->setDuration(150);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_area->verticalScrollBar()->setValue(value.toInt()); });
    m_reorderScroll.setInterval(16);
    connect(&m_reorderScroll, &QTimer::timeout, this, &BlockBuilderView::scrollReorderDrag);

    connect(&m_builder, &Notifier::changed, this, &BlockBuilderView::onDocumentChanged);
    connect(m_view, &DesignerViewState::changed, this, &BlockBuilderView::onViewChanged);
    connect(m_pictures.get(), &CanvasPictures::pictureReady, m_canvas, &DesignerCanvas::relayout);
    connect(m_toolbar, &DesignerToolbar::triggered, this, &BlockBuilderView::onToolbar);
    connect(m_panel, &ElementsPanel::subjectEdited, this, &BlockBuilderView::onSubjectEdited);
    for (BlockKindButton *button : m_panel->kindButtons()) {
        // A click makes the same call as a drop at the end of the canvas.
        connect(button, &BlockKindButton::clicked, this, [this](const QString &kind) { m_builder.insertBlock(kind); });
        connect(button, &BlockKindButton::dragStarted, this, &BlockBuilderView::newBlockDragStarted);
        connect(button, &BlockKindButton::dragMoved, this, &BlockBuilderView::newBlockDragMoved);
        connect(button, &BlockKindButton::dragEnded, this, &BlockBuilderView::newBlockDragEnded);
    }
    connect(m_header, &CanvasHeader::undoRequested, &m_builder, &BuilderNotifier::undo);
    connect(m_header, &CanvasHeader::redoRequested, &m_builder, &BuilderNotifier::redo);
    connect(m_header, &CanvasHeader::widthModeChosen, this, [this](int mode) {
        m_view->chooseWidthMode(mode);
        renderChrome(); // a chip pressed again stays selected
    });
    connect(m_header, &CanvasHeader::mobilePreviewChosen, this, [this](bool mobile) {
        m_view->choosePhonePreview(mobile);
        renderChrome();
    });
    connect(m_canvas, &DesignerCanvas::blockTapped, m_view, &DesignerViewState::selectBlock);
    connect(m_canvas, &DesignerCanvas::blockDoubleTapped, this, [this](const QString &id) {
        // Double clicking inside the block already being edited leaves its editing alone.
        if (m_view->editingBlockId != id)
            m_view->editBlock(id);
    });
    connect(m_canvas, &DesignerCanvas::backgroundTapped, m_view, &DesignerViewState::deselectAndCloseEdit);
    connect(m_canvas, &DesignerCanvas::actionTriggered, this,
            [this](const QString &id, DesignerCanvas::Action action) { onCanvasAction(id, int(action)); });
    connect(m_canvas, &DesignerCanvas::reorderRequested, &m_builder, &BuilderNotifier::reorderBlocks);
    connect(m_canvas, &DesignerCanvas::reorderDragged, this, &BlockBuilderView::followReorderDrag);
    connect(m_canvas, &DesignerCanvas::selectedFrameChanged, this, &BlockBuilderView::updateToolbarPosition);
    // Scrolling leaves the block where it is on the canvas but moves it within this view, so the
    // anchor has to be worked out again.
    connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, &BlockBuilderView::updateToolbarPosition);

    // The subject typed so far outlives the screen, in the notifier.
    const QString draft = m_builder.subjectDraft();
    // A draft wins over the message's own subject; with neither, the field is empty.
    m_panel->setSubject(!draft.isEmpty() ? draft : m_builder.messageSubject().value_or(QString()));
    m_panel->renderSubjectAdvice(MessageAdvice::analyzeSubject(m_panel->subject()));
    // No signal has arrived yet, so the first render and the first body advice are asked for
    // directly, without waiting for the timer.
    onViewChanged();
    flushAdvice();
}

namespace {

// The application's dialogs of the designer screen, kept with the screen.
class StandardDesignerParts : public QObject
{
public:
    // A QObject so that the view can own the dialogs as one of its children.
    StandardDesignerParts(ProviderScope &scope, DesignerServices &services)
        : dialogs(scope, services)
    {
    }
    StandardDesignerDialogs dialogs;
};

}

BlockBuilderView *BlockBuilderView::create(ProviderScope &scope, DesignerServices &services, QWidget *parent)
{
    // The view keeps a reference to the dialogs, so they are built first; the unique_ptr holds
    // them until the view exists to take them over.
    auto parts = std::make_unique<StandardDesignerParts>(scope, services);
    auto *view = new BlockBuilderView(scope, parts->dialogs, services.pictures(), parent);
    DesignerBlockEditors::install(*view);
    // Destroyed after the view's own members: the view's children go last.
    parts.release()->setParent(view);
    return view;
}

BlockBuilderView::~BlockBuilderView()
{
    // The canvas paints through the renderer and the pictures: it goes first. Its viewport sends
    // events while the area is already half destroyed, so this view stops watching it before.
    m_area->viewport()->removeEventFilter(this);
    // Takes the canvas with it while m_renderer and m_pictures are still alive. Those members go
    // when this body ends, before QWidget deletes the remaining children.
    delete m_area;
}

bool BlockBuilderView::isTextBlockPlaceholder(const MailBlock &block)
{
    return TextBlockPlaceholder::isTextBlockPlaceholder(block);
}

void BlockBuilderView::setBlockEditors(BlockEditors *editors)
{
    m_editors = editors;
    // No panel can open while there are no editors, so a block already in editing gets its panels
    // now.
    syncFloatingEditors();
}

void BlockBuilderView::setInlineText(InlineTextSession *session)
{
    m_view->setInlineText(session);
}

QWidget *BlockBuilderView::floatingToolbar() const
{
    // Null while no block is edited, or when the editors offer no toolbar for its kind.
    return m_toolbarPanel;
}

QWidget *BlockBuilderView::floatingDesignPanel() const
{
    return m_designPanel;
}

void BlockBuilderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_pagePropsApplied)
        return;
    // Set before the stored page is looked at: a screen first shown without one does not apply a
    // page on a later show.
    m_pagePropsApplied = true;
    // The stored page comes back once the first frame is drawn, if the screen is still there.
    if (m_builder.pageProps().is_object()) {
        QPointer<BlockBuilderView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_view->applyPagePropsFromMap(self->m_builder.pageProps());
        });
    }
}

bool BlockBuilderView::eventFilter(QObject *watched, QEvent *event)
{
    // The canvas is told the viewport's width, not the view's, which also covers the elements
    // panel. The event is only observed and goes on to the viewport.
    if (watched == m_area->viewport() && event->type() == QEvent::Resize)
        m_canvas->setAreaWidth(m_area->viewport()->width());
    return QWidget::eventFilter(watched, event);
}

void BlockBuilderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The floating panels are in no layout, so a new size of the view has to be passed on by hand.
    placeFloatingEditors();
}

void BlockBuilderView::onSubjectEdited(const QString &subject)
{
    m_builder.setSubjectDraft(subject);
    m_panel->renderSubjectAdvice(MessageAdvice::analyzeSubject(subject));
}

void BlockBuilderView::flushAdvice()
{
    // For a direct call with the timer still pending: the same analysis does not run twice.
    m_adviceTimer.stop();
    const QList<MailBlock> &blocks = m_builder.state().blocks;
    QString html;
    // An empty document skips the generator and is analysed as empty HTML.
    if (!blocks.isEmpty()) {
        try {
            html = m_builder.generateHtml(m_view->pagePropsMap());
        } catch (const std::exception &) {
            // A property of the wrong kind: the advice counts what it can (nothing).
        }
    }
    const MessageAdvice::BodyAdvice advice = MessageAdvice::analyzeBody(html, blocks);
    m_panel->renderBodyAdvice(advice);
}

void BlockBuilderView::onDocumentChanged()
{
    renderChrome();
    m_canvas->relayout();
    // An undo or a removal can take away the block being edited; its panels then close here.
    syncFloatingEditors();
    m_adviceTimer.start();
}

void BlockBuilderView::onViewChanged()
{
    renderChrome();
    // Layout comes before updateToolbarPosition(), which reads the block's frame from the canvas.
    // The panels are renewed in between, so that new ones are placed too.
    m_canvas->relayout();
    syncFloatingEditors();
    updateToolbarPosition();
}

void BlockBuilderView::renderChrome()
{
    m_header->render(m_builder.canUndo(), m_builder.canRedo(), m_view->page.canvasWidthMode, m_view->isMobilePreview);
    QString marker;
    // A message named Promo shows as [Promo], or as [Promo*] once modified; without a name the
    // marker stays empty.
    if (const auto &name = m_builder.messageName())
        marker = QStringLiteral("[") + *name + (m_builder.state().isModified ? QStringLiteral("*]") : QStringLiteral("]"));
    m_toolbar->render(m_view->showBlockBorders, m_builder.messageId().has_value(), marker);
}

void BlockBuilderView::onToolbar(DesignerToolbar::Command command)
{
    using C = DesignerToolbar::Command;
    // Borders switch at once; the other commands are handed to runUserAction(), as
    // confirmAndRemove() is. With no default branch, a compiler can warn about a command that has
    // no case.
    switch (command) {
    case C::toggleBorders:
        m_view->toggleBlockBorders();
        return;
    case C::pageProperties:
        return runUserAction(m_actions->editPageProperties());
    case C::generateWithAi:
        return runUserAction(m_actions->generateWithAi());
    case C::chooseTemplate:
        return runUserAction(m_actions->chooseTemplate());
    case C::newMessage:
        return runUserAction(m_actions->newMessage());
    case C::openMessage:
        return runUserAction(m_actions->openMessage());
    case C::saveMessage:
        return runUserAction(m_actions->saveMessage());
    case C::saveAsTemplate:
        return runUserAction(m_actions->saveAsTemplate());
    case C::spamCheck:
        return runUserAction(m_actions->checkSpam());
    case C::preview:
        return runUserAction(m_actions->preview());
    case C::sendTest:
        return runUserAction(m_actions->sendTest());
    }
}

void BlockBuilderView::onCanvasAction(const QString &id, int action)
{
    switch (DesignerCanvas::Action(action)) {
    case DesignerCanvas::Action::edit:
        // The edit mark is a toggle: pressed on the block being edited, it closes the editors.
        if (m_view->editingBlockId == id)
            m_view->closeEditingPanels();
        else
            m_view->editBlock(id);
        return;
    case DesignerCanvas::Action::remove:
        return runUserAction(confirmAndRemove(id));
    case DesignerCanvas::Action::split:
        return m_builder.splitBlockIntoColumns(id);
    case DesignerCanvas::Action::drag:
        // Dragging comes in through reorderDragged and reorderRequested, so there is nothing to do
        // here.
        return;
    }
}

// The id is taken by value: the coroutine goes on after the caller's string may be gone.
QCoro::Task<> BlockBuilderView::confirmAndRemove(QString id)
{
    QPointer<BlockBuilderView> self(this);
    ConfirmDialog::Inputs question;
    question.glyph = AppIcons::Glyph::trash;
    question.title = I18n::tr(QStringLiteral("Elimina blocco"));
    question.subtitle = I18n::tr(QStringLiteral("Questa operazione non può essere annullata."));
    question.text = I18n::tr(QStringLiteral("Sei sicuro di voler eliminare questo blocco?"));
    question.kind = ConfirmDialog::Kind::destructive;
    QCoro::Task<bool> asking = m_dialogs.confirm(std::move(question), this); // apart: see DesignerActions
    // The view can be destroyed while the question is open. The answer is awaited first and self
    // tested after it, before any member is touched.
    if (!co_await std::move(asking) || !self)
        co_return;
    // The view state is told while the block is still in the document; the removal follows.
    m_view->releaseBlock(id);
    m_builder.removeBlock(id);
}

std::optional<QPointF> BlockBuilderView::canvasPoint(const QPoint &globalPos) const
{
    // Checked against the viewport, because the canvas reaches beyond the visible part. The result
    // is in canvas coordinates: with the canvas scrolled by 300 px, a pointer 50 px below the
    // viewport's top gives y = 350.
    const QPoint inViewport = m_area->viewport()->mapFromGlobal(globalPos);
    if (!m_area->viewport()->rect().contains(inViewport))
        return std::nullopt;
    return QPointF(m_canvas->mapFromGlobal(globalPos));
}

void BlockBuilderView::newBlockDragStarted(const QString &kind, const QPoint &globalPos)
{
    m_dragKind = kind;
    QWidget *source = nullptr;
    for (BlockKindButton *button : m_panel->kindButtons())
        if (button->kind() == kind)
            source = button;
    if (source) {
        // A 200 px wide copy of the button, with a shadow, follows the pointer.
        const QPixmap face = source->grab().scaledToWidth(200, Qt::SmoothTransformation);
        // The 12 extra pixels leave a margin of 6 on each side for the shadow, which is why the
        // face is drawn at (6, 6).
        QPixmap image(face.width() + 12, face.height() + 12);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        AppTheme::paintShadow(painter, QRectF(6, 6, face.width(), face.height()), 8, 1);
        painter.drawPixmap(6, 6, face);
        // Painting has to end before the label takes a copy of the pixmap.
        painter.end();
        m_dragGhost->setPixmap(image);
        m_dragGhost->resize(image.size());
    }
    m_dragGhost->raise();
    m_dragGhost->show();
    // Puts the ghost and the drop mark in place at once, without waiting for the first move.
    newBlockDragMoved(globalPos);
}

void BlockBuilderView::newBlockDragMoved(const QPoint &globalPos)
{
    // Holds the ghost 20 px in from its left edge, at half its height.
    m_dragGhost->move(mapFromGlobal(globalPos) - QPoint(20, m_dragGhost->height() / 2));
    // Outside the visible canvas the point is empty, which tells the canvas that there is no
    // position to drop at.
    m_canvas->newBlockDragMoved(canvasPoint(globalPos));
}

void BlockBuilderView::newBlockDragEnded(const QPoint &globalPos)
{
    m_dragGhost->hide();
    const CanvasDropTarget target = m_canvas->newBlockDropped(canvasPoint(globalPos));
    // Clears the drag before the insertion sets off any change signals; the local copy carries the
    // kind on.
    const QString kind = std::exchange(m_dragKind, QString());
    switch (target.kind) {
    case CanvasDropTarget::Kind::none:
        return;
    case CanvasDropTarget::Kind::end:
        return m_builder.insertBlock(kind);
    case CanvasDropTarget::Kind::before:
        return m_builder.insertBlock(kind, target.index);
    case CanvasDropTarget::Kind::slot:
        return m_builder.insertBlockToColumn(target.columnsId, target.slot, kind);
    }
}

void BlockBuilderView::updateToolbarPosition()
{
    if (!m_view->selectedBlockId) {
        // Without an anchor the panels are hidden but not destroyed; that is left to
        // syncFloatingEditors().
        m_panelAnchor.reset();
        placeFloatingEditors();
        return;
    }
    const QRectF frame = m_canvas->blockRect(*m_view->selectedBlockId);
    // Only a frame without width is turned away, and the anchor stays as it was. A frame of 600 by
    // 0 is empty for Qt but still gives the panels a place.
    if (frame.isEmpty() && frame.width() <= 0)
        return;
    // The canvas origin moves with scrolling: at y = -200 in this view, a block at 320 on the
    // canvas is anchored at 120.
    const QRectF anchor(QPointF(m_canvas->mapTo(this, QPoint(0, 0))) + frame.topLeft(), frame.size());
    // Several signals lead here for one change; an unchanged anchor ends the work early.
    if (m_panelAnchor == anchor)
        return;
    const std::optional<QRectF> previous = std::exchange(m_panelAnchor, anchor);
    placeFloatingEditors();
    // Growth needs an earlier frame to compare with. The scrolling this starts comes back through
    // valueChanged, but with an unchanged height, so it does not start itself again.
    if (previous)
        followGrowingBlock(*previous, anchor);
}

void BlockBuilderView::followGrowingBlock(const QRectF &previous, const QRectF &anchor)
{
    // A block growing past the canvas' bottom (typing) scrolls into view, 40 px above it.
    const double areaBottom = m_area->mapTo(this, QPoint(0, m_area->viewport()->height())).y();
    if (anchor.height() <= previous.height() || anchor.bottom() <= areaBottom)
        return;
    QScrollBar *bar = m_area->verticalScrollBar();
    // With the bar at 100, the block's bottom at 730 and the area's at 700, the target is 100 + 30
    // + 40 = 170, or the bar's maximum if that is less.
    const int target = std::clamp(int(bar->value() + (anchor.bottom() - areaBottom) + 40), 0, bar->maximum());
    // Further growth during the animation starts it anew from where the bar stands, so the canvas
    // does not jump.
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

void BlockBuilderView::followReorderDrag(const QPointF &point)
{
    // A block dragged near the top or the bottom of the canvas area scrolls it, the faster the
    // nearer the edge, so it can go anywhere in a message taller than the window. The speed is
    // per second, not per tick: a busy machine scrolls as far, in fewer steps.
    constexpr int edge = 48;
    constexpr double pixelsPerSecondAtTheEdge = 1200;
    m_reorderPoint = point;
    // The point comes in canvas coordinates, while nearness to an edge is judged in the viewport.
    const int y = m_canvas->mapTo(m_area->viewport(), point.toPoint()).y();
    const int height = m_area->viewport()->height();
    // Negative near the top, positive near the bottom, 0 between. In a viewport 600 high, y = 10
    // gives -38, y = 580 gives 28 and y = 300 gives 0.
    const int depth = y < edge ? y - edge : y > height - edge ? y - (height - edge) : 0;
    // A pointer beyond the viewport counts as being at its edge, so the speed stays within 1200
    // either way. A depth of 24 gives 600 pixels per second.
    m_reorderSpeed = std::clamp(depth, -edge, edge) * pixelsPerSecondAtTheEdge / edge;
    if (depth == 0) {
        m_reorderScroll.stop();
    } else if (!m_reorderScroll.isActive()) {
        m_reorderClock.start();
        m_reorderDistance = 0;
        m_reorderScroll.start();
    }
}

void BlockBuilderView::scrollReorderDrag()
{
    // The timer finds out here that the drag is over and stops itself.
    if (!m_canvas->isReordering()) {
        m_reorderScroll.stop();
        return;
    }
    // A long stall (the window moved, a debugger) does not throw the canvas to its end.
    m_reorderDistance += m_reorderSpeed * std::min(m_reorderClock.restart(), qint64(250)) / 1000.0;
    // Whole pixels go to the bar and the fraction waits for the next tick: 1.6 px scrolls 1 and
    // keeps 0.6, so slow speeds are not rounded away.
    const int step = int(m_reorderDistance);
    m_reorderDistance -= step;
    QScrollBar *bar = m_area->verticalScrollBar();
    // The bar stops at its limits, so the distance really moved is measured: from 95 with a
    // maximum of 100, a step of 19 moves only 5.
    const int before = bar->value();
    bar->setValue(before + step);
    // The pointer stays where it is on screen: over the canvas it moved by the scroll.
    m_reorderPoint.ry() += bar->value() - before;
    m_canvas->moveReorder(m_reorderPoint);
}

void BlockBuilderView::syncFloatingEditors()
{
    const std::optional<QString> &editing = m_view->editingBlockId;
    const QString type = m_view->blockType(editing);
    // Panels need a block in editing, a type found for it in the document, and editors to build
    // them. If one is missing, the wanted id is empty and open panels close.
    const QString wanted = editing && !type.isEmpty() && m_editors ? *editing : QString();
    // This runs on every document change; panels of the same block are kept, or typing in one
    // would destroy it.
    if (wanted == m_panelsFor)
        return;
    // Later: the close mark that ended the editing is still inside its click.
    for (FloatingEditorPanel *panel : {m_toolbarPanel.data(), m_designPanel.data()}) {
        if (panel) {
            panel->hide();
            panel->deleteLater();
        }
    }
    // deleteLater() leaves the old panels alive until the event loop runs, so the pointers are
    // cleared now and placement cannot reach them.
    m_toolbarPanel = nullptr;
    m_designPanel = nullptr;
    m_panelsFor = wanted;
    if (wanted.isEmpty())
        return;
    // A copy, so that building the panels does not hold on to an element of the document's list.
    const MailBlock block = *DesignerViewState::findBlockById(m_builder.state().blocks, wanted);
    const auto panel = [this](QWidget *content, bool closeLeft) -> FloatingEditorPanel * {
        // The editors may offer nothing for a kind of block; then there is no frame either.
        if (!content)
            return nullptr;
        auto *frame = new FloatingEditorPanel(content, closeLeft, this);
        // Closing goes through the view state, whose change leads back to this method to remove
        // both panels.
        connect(frame, &FloatingEditorPanel::closeRequested, m_view, &DesignerViewState::closeEditingPanels);
        frame->show();
        return frame;
    };
    m_toolbarPanel = panel(m_editors->toolbarFor(block, nullptr), false);
    m_designPanel = panel(m_editors->designPanelFor(block, nullptr), true);
    placeFloatingEditors();
}

void BlockBuilderView::placeFloatingEditors()
{
    const bool shown = m_panelAnchor.has_value();
    for (FloatingEditorPanel *panel : {m_toolbarPanel.data(), m_designPanel.data()})
        if (panel)
            panel->setVisible(shown);
    if (!shown)
        return;
    const QRectF anchor = *m_panelAnchor;
    if (m_toolbarPanel) {
        const double canvasTop = m_area->mapTo(this, QPoint(0, 0)).y();
        // The first pass places the panel by its size hint, which settles the width. A wrapping
        // toolbar is then placed again with the height it needs at that width.
        auto placement = FloatingPanelPlacement::place(anchor, QSizeF(size()), canvasTop,
                                                       m_toolbarPanel->sizeHint().height());
        // A toolbar whose rows wrap is as tall as the width it is given asks.
        if (m_toolbarPanel->hasHeightForWidth())
            placement = FloatingPanelPlacement::place(anchor, QSizeF(size()), canvasTop,
                                                      m_toolbarPanel->heightForWidth(int(placement.rect.width())));
        m_toolbarPanel->setRoundedBelow(placement.below);
        m_toolbarPanel->setGeometry(placement.rect.toRect());
        m_toolbarPanel->raise();
    }
    if (m_designPanel) {
        const QSize hint = m_designPanel->sizeHint();
        // Against the block's leading edge (the right one right to left, where the canvas stands
        // at the designer's left), kept inside the designer below the toolbar row.
        const double canvasTop = m_area->mapTo(this, QPoint(0, 0)).y();
        // In a view 800 high, a panel of 300 beside a block at 650 moves up to 500. When the panel
        // is taller than the room, the canvas top wins and it runs off the bottom.
        const double top = std::max(canvasTop, std::min(anchor.top(), double(height() - hint.height())));
        const double leading = layoutDirection() == Qt::RightToLeft ? anchor.right() : anchor.left() - hint.width();
        // A panel 320 wide left of a block at 250 would start at -70 and is moved to 0. The inner
        // max keeps the upper bound from going below 0 in a view narrower than the panel, which
        // std::clamp does not allow.
        const double left = std::clamp(leading, 0.0, std::max(0.0, double(width() - hint.width())));
        m_designPanel->setGeometry(QRectF(left, top, hint.width(), hint.height()).toRect());
        m_designPanel->raise();
    }
}
