// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/designer/message_advice.h"
#include "core/document/mail_block.h"
#include "ui/designer/designer_toolbar.h"

#include <QCoroTask>
#include <QPointer>
#include <QRectF>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class BlockEditors;
class BlockKindButton;
class BlockRenderer;
class BuilderNotifier;
class CanvasHeader;
class CanvasPictures;
class DesignerActions;
class DesignerCanvas;
class DesignerDialogs;
class DesignerServices;
class DesignerViewState;
class ElementsPanel;
class FloatingEditorPanel;
class InlineTextSession;
class PictureSource;
class ProviderScope;
class QLabel;
class QScrollArea;
class QVariantAnimation;

// The message designer screen: the toolbar across the top, the elements panel on the left,
// the canvas header and the canvas on the right, and the floating editors over it all. The
// message lives in the designer's notifier (it outlives the screen); the screen holds only
// its view state and turns gestures into the notifier's edits.
class BlockBuilderView : public QWidget
{
    Q_OBJECT
public:
    // How long the HTML and the body advice wait after the last change before they are
    // worked out again: typing does not render the whole e-mail at every key.
    static constexpr int adviceDelayMs = 250;

    BlockBuilderView(ProviderScope &scope, DesignerDialogs &dialogs, PictureSource &pictures,
                     QWidget *parent = nullptr);
    ~BlockBuilderView() override;
    // The screen over the application's own dialogs, with the services and the pictures of `services`.
    static BlockBuilderView *create(ProviderScope &scope, DesignerServices &services, QWidget *parent = nullptr);

    // Where the editors of the block being edited come from; none by default.
    void setBlockEditors(BlockEditors *editors);
    // The inline editor of text blocks; none by default (nothing to write back).
    void setInlineText(InlineTextSession *session);

    static bool isTextBlockPlaceholder(const MailBlock &block);

    DesignerViewState &viewState() const { return *m_view; }
    DesignerActions &actions() const { return *m_actions; }
    DesignerToolbar *toolbar() const { return m_toolbar; }
    CanvasHeader *header() const { return m_header; }
    ElementsPanel *elementsPanel() const { return m_panel; }
    DesignerCanvas *canvas() const { return m_canvas; }
    QScrollArea *canvasArea() const { return m_area; }
    CanvasPictures &pictures() const { return *m_pictures; }
    BlockRenderer &renderer() const { return *m_renderer; }
    BuilderNotifier &builder() const { return m_builder; }
    DesignerDialogs &dialogs() const { return m_dialogs; }
    // The rectangle of the selected block in the designer's coordinates, when one is shown.
    std::optional<QRectF> panelAnchor() const { return m_panelAnchor; }
    QWidget *floatingToolbar() const;
    QWidget *floatingDesignPanel() const;

    // Works the HTML and the body advice out now instead of after the pause.
    void flushAdvice();
    // A new block dragged from the elements panel (global screen positions); what the panel's
    // buttons report.
    void newBlockDragStarted(const QString &kind, const QPoint &globalPos);
    void newBlockDragMoved(const QPoint &globalPos);
    void newBlockDragEnded(const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onDocumentChanged();
    void onViewChanged();
    void renderChrome();
    void onSubjectEdited(const QString &subject);
    void onToolbar(DesignerToolbar::Command command);
    void onCanvasAction(const QString &id, int action);
    QCoro::Task<> confirmAndRemove(QString id);
    void updateToolbarPosition();
    void syncFloatingEditors();
    void placeFloatingEditors();
    void followGrowingBlock(const QRectF &previous, const QRectF &anchor);
    void followReorderDrag(const QPointF &point);
    void scrollReorderDrag();
    std::optional<QPointF> canvasPoint(const QPoint &globalPos) const;

    ProviderScope &m_scope;
    BuilderNotifier &m_builder;
    DesignerDialogs &m_dialogs;
    std::unique_ptr<CanvasPictures> m_pictures;
    std::unique_ptr<BlockRenderer> m_renderer;
    DesignerViewState *m_view;
    std::unique_ptr<DesignerActions> m_actions;
    DesignerToolbar *m_toolbar;
    ElementsPanel *m_panel;
    CanvasHeader *m_header;
    QScrollArea *m_area;
    DesignerCanvas *m_canvas;
    QLabel *m_dragGhost;
    QString m_dragKind;
    QTimer m_adviceTimer;
    QVariantAnimation *m_scroll;
    QTimer m_reorderScroll;
    QElapsedTimer m_reorderClock;
    double m_reorderSpeed = 0;     // pixels per second, negative upwards
    double m_reorderDistance = 0;  // scrolled but not yet a whole pixel
    QPointF m_reorderPoint;
    std::optional<QRectF> m_panelAnchor;
    BlockEditors *m_editors = nullptr;
    QPointer<FloatingEditorPanel> m_toolbarPanel;
    QPointer<FloatingEditorPanel> m_designPanel;
    QString m_panelsFor;
    bool m_pagePropsApplied = false;
};
