// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/designer/designer_page_props.h"
#include "core/document/mail_block.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

class BuilderNotifier;

// The inline editor of a text block being edited. The designer calls it whenever the
// selection or the editing changes, so that a text typed a moment before is written back
// into its block first. Without an inline editor there is nothing to write back.
class InlineTextSession
{
public:
    virtual ~InlineTextSession() = default;
    // Takes the keyboard focus away and writes the edited text into its block.
    virtual void unfocusAndWriteBack() = 0;
    // Releases the editor of the block (after writing back).
    virtual void close() = 0;
    // Opens the editor for a text block being edited, or closes any for another kind.
    virtual void prepare(const MailBlock &block) = 0;
    virtual bool isOpenFor(const QString &blockId) const = 0;
};

// What the designer shows besides the message: the selected and edited block, hover flags,
// the phone preview, block outlines and the page around the card, with the operations that
// change them. The message itself lives in the designer's notifier, which outlives the screen.
class DesignerViewState : public QObject
{
    Q_OBJECT
public:
    explicit DesignerViewState(BuilderNotifier &builder, QObject *parent = nullptr);

    std::optional<QString> selectedBlockId;
    std::optional<QString> editingBlockId;
    QHash<QString, bool> highlightedBlocks;
    bool isMobilePreview = false;
    bool showBlockBorders = true;
    DesignerPageProps page;

    void setInlineText(InlineTextSession *session) { m_text = session; }
    BuilderNotifier &builder() const { return m_builder; }

    bool isHighlighted(const QString &id) const { return highlightedBlocks.value(id, false); }
    // The card's width on a canvas area `areaWidth` wide.
    double canvasWidth(double areaWidth) const;

    // The first block with `id` in document order: each block, then its descendants.
    static std::optional<MailBlock> findBlockById(const QList<MailBlock> &blocks, const QString &id);
    // The type of that block in the current document; empty when there is none.
    QString blockType(const std::optional<QString> &id) const;

    // Selection and editing, as the canvas' gestures and the toolbar ask for them.
    void selectBlock(const QString &id);
    void editBlock(const QString &id);
    void deselectAndCloseEdit();
    void closeEditingPanels();
    // Clears selection, editing, highlights and the inline editor without writing text back
    // (the message is about to be replaced).
    void dropSelection();
    // Before a block is removed: when it is the selected one, its editing ends first.
    void releaseBlock(const QString &id);
    // Writes a text being edited back into its block (before the whole message is read).
    void writeBackText();

    // The page around the card.
    OrderedJson pagePropsMap() const { return page.toMap(); }
    void applyPagePropsFromMap(const OrderedJson &map);
    void applyPagePropsFromJson(const QString &json);
    void resetPageProps();
    void applyContainerMode(bool hasContainer);
    // A change reported by the page-properties dialog: applied at once and stored.
    void applyPagePropertiesChange(const OrderedJson &change);

    // The card widths and the phone preview; choosing what is already chosen does nothing.
    void chooseWidthMode(int mode);
    void choosePhonePreview(bool mobile);
    void toggleBlockBorders();

    // Everything that shows the state redraws once.
    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
    // Editing of a text block started: its inline editor wants the keyboard focus.
    void textEditingStarted(const QString &blockId);

private:
    BuilderNotifier &m_builder;
    InlineTextSession *m_text = nullptr;
};
