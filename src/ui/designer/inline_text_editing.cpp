// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/inline_text_editing.h"

#include "core/designer/delta_text_document.h"
#include "core/document/text_block_placeholder.h"
#include "core/l10n/i18n.h"
#include "core/mail/html_to_quill_delta.h"
#include "core/mail/quill_delta_html.h"
#include "core/state/builder_notifier.h"
#include "ui/designer/block_builder_view.h"
#include "ui/designer/block_renderer.h"
#include "ui/designer/designer_canvas.h"
#include "ui/theme/editor_colors.h"
#include "ui/widgets/app_notify.h"

#include <algorithm>
#include <cmath>
#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>

// Edits a text block in place on the canvas. open() fills a QTextDocument from the block's stored
// operations or HTML, syncEditor() lays a transparent editor over the block while the view state
// says it is being edited, and writeBack() stores the text as operations and HTML. The renderer
// receives the same document as live text, so canvas and editor share one layout. The document
// outlives the editor and is dropped when another block opens or close() is called; m_writing
// keeps one write-back from starting inside another.
QSizeF DividerEmbedBuilder::intrinsicSize(QTextDocument *document, int, const QTextFormat &)
{
    // Qt reports -1 while no text width is set, hence the fallback of 100. A 400 px document
    // without margins gives a divider 399 px wide.
    const double width = document->textWidth() > 0 ? document->textWidth() : 100;
    return {std::max(1.0, width - 2 * document->documentMargin() - 1), 17};
}

void DividerEmbedBuilder::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppTheme::color(AppColors::textDivider));
    // The 1 px line sits in the middle of the 17 px object: 8 above, 1, 8 below.
    painter->drawRect(QRectF(rect.left(), rect.top() + 8, rect.width(), 1));
    painter->restore();
}

InlineTextEdit::InlineTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("inlineTextEditor"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    // The viewport paints its own background, so it must be switched off as well as the frame's
    // for the canvas to show through.
    viewport()->setAutoFillBackground(false);
    setInk(QColor::fromRgba(BlockDefaults::text));
    viewport()->setCursor(Qt::IBeamCursor);
    setInputMethodHints(Qt::ImhNone);
}

void InlineTextEdit::setInk(const QColor &color)
{
    // The application's look gives text fields a border, an inner padding and the theme's text
    // colour, focused or not: here the text must sit exactly where, and look as, the canvas
    // draws it.
    setStyleSheet(QStringLiteral("QTextEdit#inlineTextEditor, QTextEdit#inlineTextEditor:focus"
                                 " { background: transparent; border: none; padding: 0; margin: 0; color: %1; }")
                      .arg(color.name(QColor::HexArgb)));
}

void InlineTextEdit::focusOutEvent(QFocusEvent *event)
{
    // The base class finishes its own handling first, because focusLost leads straight to a
    // write-back.
    QTextEdit::focusOutEvent(event);
    // A popup of the editor itself (its context menu) is not leaving the text.
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT focusLost();
}

void InlineTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Enter always starts a new line: no soft line breaks the e-mail could not tell apart.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier)) {
        textCursor().insertBlock();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// Qt asks this for both paste and drop, so data without a text form, such as a bare image, is
// refused before any insertion.
bool InlineTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void InlineTextEdit::insertFromMimeData(const QMimeData *source)
{
    // Pasted markup comes in as its text: outside styles never reach the e-mail unchecked.
    if (source->hasText())
        textCursor().insertText(source->text());
}

InlineTextEditing::InlineTextEditing(BlockBuilderView &view)
    : QObject(&view)
    , m_view(view)
{
    view.setInlineText(this);
    connect(&view.viewState(), &DesignerViewState::changed, this, &InlineTextEditing::syncEditor);
    connect(view.canvas(), &DesignerCanvas::selectedFrameChanged, this, &InlineTextEditing::placeEditor);
    connect(&view.builder(), &Notifier::changed, this, &InlineTextEditing::followBlockLook);
    connect(&view.viewState(), &DesignerViewState::textEditingStarted, this, [this](const QString &id) {
        // After the frame: the editor is placed before it takes the keys.
        QTimer::singleShot(0, this, [this, id] {
            // By the time the timer fires, editing may have ended or moved to another block; then
            // the focus is left alone.
            if (m_editor && m_blockId == id) {
                m_editor->setFocus(Qt::OtherFocusReason);
                m_editor->moveCursor(QTextCursor::End);
            }
        });
    });
}

InlineTextEditing::~InlineTextEditing()
{
    // Goes with the screen, after its canvas (and the editor on it): nothing of the screen is
    // touched here.
    delete m_editor;
}

std::unique_ptr<QTextDocument> InlineTextEditing::makeDocument()
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    document->setDefaultFont(font);
    // The layout calls this handler to measure and draw dividers; as a child of the document it
    // lives as long as the document does.
    document->documentLayout()->registerHandler(DeltaTextDocument::dividerObject, new DividerEmbedBuilder(document.get()));
    return document;
}

bool InlineTextEditing::isOpenFor(const QString &blockId) const
{
    return m_document && m_blockId == blockId;
}

// A block that is already open keeps its document, and with it the unsaved typing and the undo
// history.
void InlineTextEditing::prepare(const MailBlock &block)
{
    if (isOpenFor(block.id())) {
        syncEditor();
        return;
    }
    open(block);
}

void InlineTextEditing::open(const MailBlock &block)
{
    if (m_document) {
        // Must precede closeDocument(), which clears the document and the id the write-back needs.
        writeBack();
        closeDocument();
    }
    // Other block types leave no document open, but listeners still hear that the previous one is
    // gone.
    if (block.type() != BlockType::text) {
        Q_EMIT documentChanged();
        return;
    }
    m_blockId = block.id();
    m_document = makeDocument();
    m_look = TextLook::of(block);
    m_look.applyTo(*m_document);
    fill(*m_document, block);
    // Otherwise the first undo would take away the text just loaded.
    m_document->clearUndoRedoStacks();
    syncEditor();
    Q_EMIT documentChanged();
}

// Tries the sources from richest to poorest: stored operations, operations converted from the
// HTML, then the bare text of the HTML. Each later step runs only if the document is still blank.
void InlineTextEditing::fill(QTextDocument &document, const MailBlock &block)
{
    const auto loadOps = [&document](const OrderedJson &ops) {
        try {
            DeltaTextDocument::load(document, ops);
        } catch (const std::exception &) {
            document.clear(); // not a document: it is rebuilt from the HTML below
        }
    };
    // Lines typed into an empty editor take the look the canvas draws them with (line height,
    // no margins) like loaded ones: the block keeps its height when the text is written back.
    const auto plainOps = [](const QString &text) {
        return OrderedJson::array({OrderedJson{{"insert", Json::str(text + QLatin1Char('\n'))}}});
    };
    loadOps(plainOps(QString()));
    // A placeholder block keeps just the empty line loaded above, so its stored content does not
    // turn into editable text.
    if (TextBlockPlaceholder::isTextBlockPlaceholder(block))
        return;
    std::optional<QString> deltaText;
    // The operations may be stored as a JSON string or as an array; both become text here, so a
    // single parse below serves them.
    if (const OrderedJson *delta = block.property("delta")) {
        if (delta->is_string())
            deltaText = Json::qstr(delta->get<std::string>());
        else if (delta->is_array())
            deltaText = QString::fromUtf8(Json::dump(*delta));
    }
    const OrderedJson *content = block.property("content");
    const QString html = content && content->is_string() ? Json::qstr(content->get<std::string>()) : QString();
    // Operations that hold no more than a newline count as missing: with a content reading "Hi",
    // the text is then taken from the content.
    const bool noDelta = !deltaText || deltaText->trimmed().isEmpty() || *deltaText == QLatin1String("[]")
                         || *deltaText == QLatin1String(R"([{"insert":"\n"}])");
    if (noDelta && !html.isEmpty())
        deltaText = HtmlToQuillDelta::htmlToDeltaJson(html);
    if (deltaText && !deltaText->isEmpty()) {
        // Unreadable JSON leaves the document blank, which sends it on to the HTML.
        if (const auto ops = Json::tryParse(deltaText->toUtf8()))
            loadOps(*ops);
    }
    // Nothing readable in the operations: the HTML, then its bare text.
    const auto blank = [&document] { return DeltaTextDocument::plainText(document).trimmed().isEmpty(); };
    if (blank() && !html.trimmed().isEmpty())
        loadOps(HtmlToQuillDelta::htmlToDelta(html));
    if (blank() && !html.trimmed().isEmpty()) {
        const QString text = QTextDocumentFragment::fromHtml(html).toPlainText().trimmed();
        if (!text.isEmpty())
            loadOps(plainOps(text));
    }
}

// Returns the properties to store, or nothing when the block already says the same, so that
// leaving a text untouched causes no update.
std::optional<OrderedJson> InlineTextEditing::writtenProperties(const QTextDocument &document, const MailBlock &block)
{
    const OrderedJson *placeholder = block.property("isPlaceholder");
    const bool isPlaceholder = placeholder && placeholder->is_boolean() && placeholder->get<bool>();
    const OrderedJson *content = block.property("content");
    const bool contentEmpty = !content || (content->is_string() && content->get_ref<const std::string &>().empty());
    if (DeltaTextDocument::plainText(document).trimmed().isEmpty()) {
        if (isPlaceholder && contentEmpty)
            return std::nullopt;
        // Text that has been erased turns the block back into a placeholder and clears both stored
        // forms, so the old text cannot come back from either.
        return OrderedJson{{"isPlaceholder", true}, {"content", ""}, {"delta", ""}};
    }
    const OrderedJson ops = DeltaTextDocument::toDelta(document);
    const QString html = QuillDeltaHtml::toHtml(ops);
    // A placeholder that has gained text, or a block without content, skips the comparison and is
    // written, so its HTML gets filled in.
    if (!isPlaceholder && !contentEmpty) {
        // Unchanged text leaves the block as it is, whatever form its operations were stored in.
        std::optional<OrderedJson> stored;
        if (const OrderedJson *delta = block.property("delta")) {
            if (delta->is_string())
                stored = Json::tryParse(QByteArray::fromStdString(delta->get<std::string>()));
            else if (delta->is_array())
                stored = *delta;
        }
        if (stored && DeltaTextDocument::sameDocument(*stored, ops))
            return std::nullopt;
    }
    // The operations are stored as a string even if they were an array before; fill() reads both.
    return OrderedJson{{"delta", Json::str(QString::fromUtf8(Json::dump(ops)))},
                       {"content", Json::str(html)},
                       {"isPlaceholder", false}};
}

void InlineTextEditing::writeBack()
{
    // Updating the block or clearing the focus can lead back here, and the flag stops that second
    // pass.
    if (!m_document || m_writing)
        return;
    QString target = m_blockId;
    if (target.isEmpty() && m_view.viewState().selectedBlockId)
        target = *m_view.viewState().selectedBlockId;
    // Looked up afresh, so the comparison uses the block's current properties and a block deleted
    // meanwhile is not written.
    const auto block = DesignerViewState::findBlockById(m_view.builder().state().blocks, target);
    if (!block)
        return;
    m_writing = true;
    try {
        if (const auto properties = writtenProperties(*m_document, *block))
            m_view.builder().updateBlock(target, *properties);
    } catch (const std::exception &) {
        // The block keeps its previous text rather than losing it.
        AppNotify::error(I18n::tr(QStringLiteral("Impossibile salvare il testo del blocco.")));
    }
    // Also reached after a failure, since the handler does not rethrow; a flag left set would
    // block later write-backs.
    m_writing = false;
}

void InlineTextEditing::unfocusAndWriteBack()
{
    if (m_editor && m_editor->hasFocus()) {
        m_writing = true; // the focus loss is written back below, once
        // The focus event is delivered during this call, so focusLost reaches writeBack() while
        // the flag is still set.
        m_editor->clearFocus();
        m_writing = false;
    }
    writeBack();
}

void InlineTextEditing::close()
{
    closeDocument();
    Q_EMIT documentChanged();
}

void InlineTextEditing::closeDocument()
{
    if (m_editor) {
        // The renderer is told to let go of the document before it is destroyed below.
        m_view.renderer().setLiveText({}, nullptr);
        m_editor->hide();
        // Deferred because this can run while one of the editor's own events is still being
        // handled.
        m_editor->deleteLater();
        m_editor = nullptr;
        Q_EMIT editorChanged();
    }
    // Comes after hide(): hiding a focused editor can trigger a write-back, which still needs the
    // document and the id.
    m_document.reset();
    m_blockId.clear();
}

// Compares the wanted state with the present one and returns if they agree, so it can be called on
// every change of the view state.
void InlineTextEditing::syncEditor()
{
    const bool editing = m_document && m_view.viewState().editingBlockId == m_blockId;
    if (editing == bool(m_editor))
        return;
    if (!editing) {
        m_view.renderer().setLiveText({}, nullptr);
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
        // The block is drawn from its stored properties again, and its height may differ from that
        // of the live text. The document stays, so editing can resume on it.
        m_view.canvas()->relayout();
        Q_EMIT editorChanged();
        return;
    }
    m_editor = new InlineTextEdit(m_view.canvas());
    m_editor->setInk(m_look.color);
    // The editor only borrows the document; m_document keeps owning it, so removing the editor
    // does not lose the text.
    m_editor->setDocument(m_document.get());
    m_view.renderer().setLiveText(m_blockId, m_document.get());
    connect(m_editor, &InlineTextEdit::focusLost, this, &InlineTextEditing::writeBack);
    // Lets the block grow and shrink with the typing. The editor is the context object, so the
    // connection ends with it.
    connect(m_document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, m_editor,
            [this] { m_view.canvas()->relayout(); });
    // Placed before it is shown, so it does not appear first at the canvas' corner.
    placeEditor();
    m_view.canvas()->relayout();
    m_editor->show();
    Q_EMIT editorChanged();
}

// Takes over the look alone; text changed in the builder is not loaded into the open document. The
// comparison matters because the builder also reports changes that leave this look as it was.
void InlineTextEditing::followBlockLook()
{
    if (!m_document)
        return;
    const auto block = DesignerViewState::findBlockById(m_view.builder().state().blocks, m_blockId);
    if (!block)
        return;
    const TextLook look = TextLook::of(*block);
    if (look == m_look)
        return;
    m_look = look;
    m_look.applyTo(*m_document);
    if (m_editor)
        m_editor->setInk(m_look.color);
}

void InlineTextEditing::placeEditor()
{
    if (!m_editor)
        return;
    const auto block = DesignerViewState::findBlockById(m_view.builder().state().blocks, m_blockId);
    const QRectF frame = m_view.canvas()->blockRect(m_blockId);
    // A block that is gone or has no area yet leaves the editor where it was.
    if (!block || frame.isEmpty())
        return;
    const QRectF content = frame.marginsRemoved(BlockRenderer::contentInsets(*block));
    // A frame at (100, 50) of 400 by 80 with insets of 10 puts the editor at (110, 60), 380 wide
    // and 62 high.
    m_editor->setGeometry(content.toRect().adjusted(0, 0, 0, 2));
    // The block's action strip lies over its top-right corner, above the text: the editor leaves
    // that corner to the canvas, to the eye and to the pointer.
    QRegion shown(m_editor->rect());
    const QRectF strip = m_view.canvas()->actionStripRect(m_blockId);
    // The strip is in canvas coordinates and the mask in the editor's: with the editor at x 110, a
    // strip at x 440 is cut out at 330. Rounding outwards leaves no sliver of it covered.
    if (!strip.isEmpty())
        shown -= strip.translated(-QPointF(m_editor->pos())).toAlignedRect();
    m_editor->setMask(shown);
}
