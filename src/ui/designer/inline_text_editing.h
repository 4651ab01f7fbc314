// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"
#include "ui/designer/block_renderer.h"
#include "ui/designer/designer_view_state.h"

#include <QObject>
#include <QPointer>
#include <QTextEdit>
#include <QTextObjectInterface>
#include <memory>

class BlockBuilderView;
class QTextDocument;

// Draws the divider embed: a 1 px rule (AppColors::textDivider) across the line, 8 px of space
// either side.
class DividerEmbedBuilder : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;
};

// The editor shown over a text block while it is edited: transparent, as wide as the block's
// content, growing with its text instead of scrolling.
class InlineTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit InlineTextEdit(QWidget *parent);
    // The colour of text without a colour of its own (the block's).
    void setInk(const QColor &color);

Q_SIGNALS:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
};

// The one rich-text document of the text block selected on the canvas (the "controller"):
// opened from the block's operations (or its HTML) when the block is selected, shown in an
// editor over the block while it is edited, and written back into the block as operations
// and e-mail HTML on every change of selection, focus or editing, and before every action
// that reads the whole message. Writing back text that did not change changes nothing.
class InlineTextEditing : public QObject, public InlineTextSession
{
    Q_OBJECT
public:
    // Installs itself as the view's inline text session.
    explicit InlineTextEditing(BlockBuilderView &view);
    ~InlineTextEditing() override;

    void unfocusAndWriteBack() override;
    void close() override;
    void prepare(const MailBlock &block) override;
    bool isOpenFor(const QString &blockId) const override;

    // The open document, or none.
    QTextDocument *document() const { return m_document.get(); }
    const QString &blockId() const { return m_blockId; }
    // The editor while the block is being edited.
    InlineTextEdit *editor() const { return m_editor; }

    // Writes the document into its block (nothing when it is unchanged).
    void writeBack();
    // The document a block opens with: its operations, else its HTML, else its HTML's text.
    static void fill(QTextDocument &document, const MailBlock &block);
    // The properties a write-back of `document` gives the block; nothing when it leaves the
    // block as it is. Throws DeltaFormatError when the document cannot be made into HTML.
    static std::optional<OrderedJson> writtenProperties(const QTextDocument &document, const MailBlock &block);
    // A document with the editor's defaults (Arial 14 px) and the divider drawing.
    static std::unique_ptr<QTextDocument> makeDocument();

Q_SIGNALS:
    // The document was opened or closed.
    void documentChanged();
    // The editor appeared or went.
    void editorChanged();

private:
    void open(const MailBlock &block);
    void closeDocument();
    void syncEditor();
    void placeEditor();
    // The block's size, colour or alignment changed while its document is open.
    void followBlockLook();

    BlockBuilderView &m_view;
    std::unique_ptr<QTextDocument> m_document;
    QString m_blockId;
    TextLook m_look;
    QPointer<InlineTextEdit> m_editor;
    bool m_writing = false;
};
