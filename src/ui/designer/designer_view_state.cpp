// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/designer_view_state.h"

#include "core/state/builder_notifier.h"

#include <algorithm>

// Keeps what the designer shows around the message and announces each change with changed().
// Selection and editing are held as block ids and looked up in the builder's current blocks when
// needed. Operations that move or end the editing write the open text back first, then change the
// ids, then notify. The page settings live in `page`, and only some of the operations on them also
// store a map in the builder. The inline text session is optional, so each use of it checks for
// null.
DesignerViewState::DesignerViewState(BuilderNotifier &builder, QObject *parent)
    : QObject(parent)
    , m_builder(builder)
{
}

// The phone preview wins over the width mode. Mode 2 fills the area less the padding on both
// sides: 1000 with a padding of 20 gives 960, and an area of 30 gives 0 rather than -10.
double DesignerViewState::canvasWidth(double areaWidth) const
{
    if (isMobilePreview)
        return 375;
    switch (page.canvasWidthMode) {
    case 2:
        return std::max(0.0, areaWidth - 2 * page.pagePadding);
    case 1:
        return 650;
    default:
        return 600;
    }
}

std::optional<MailBlock> DesignerViewState::findBlockById(const QList<MailBlock> &blocks, const QString &id)
{
    for (const MailBlock &block : blocks) {
        if (block.id() == id)
            return block;
        if (auto found = findBlockById(block.children(), id))
            return found;
    }
    return std::nullopt;
}

QString DesignerViewState::blockType(const std::optional<QString> &id) const
{
    if (!id)
        return {};
    const auto block = findBlockById(m_builder.state().blocks, *id);
    return block ? block->type() : QString();
}

void DesignerViewState::writeBackText()
{
    if (m_text)
        m_text->unfocusAndWriteBack();
}

// The first call for a block selects it, a second one starts editing it, and further ones do
// nothing.
void DesignerViewState::selectBlock(const QString &id)
{
    if (selectedBlockId == id) {
        if (editingBlockId != id)
            editBlock(id);
        return;
    }
    writeBackText();
    selectedBlockId = id;
    editingBlockId.reset();
    highlightedBlocks.clear();
    highlightedBlocks[id] = true;
    // Looked up after the write-back, which can change the document.
    if (m_text) {
        if (const auto block = findBlockById(m_builder.state().blocks, id))
            m_text->prepare(*block);
    }
    notify();
}

void DesignerViewState::editBlock(const QString &id)
{
    const auto block = findBlockById(m_builder.state().blocks, id);
    if (!block)
        return;
    const bool isText = block->type() == BlockType::text;
    // A text block counts as being edited only while its inline editor is open; otherwise the
    // steps below prepare it again.
    if (selectedBlockId == id && editingBlockId == id && (!isText || (m_text && m_text->isOpenFor(id))))
        return;
    // Skipped when this block's own editor is already open, as writing back would take its
    // keyboard focus.
    if (selectedBlockId != id || !m_text || !m_text->isOpenFor(id))
        writeBackText();
    selectedBlockId = id;
    editingBlockId = id;
    highlightedBlocks.clear();
    highlightedBlocks[id] = true;
    if (m_text)
        m_text->prepare(*block);
    notify();
    // Sent after changed(), so directly connected views know the new state before the focus is
    // requested.
    if (isText)
        Q_EMIT textEditingStarted(id);
}

void DesignerViewState::deselectAndCloseEdit()
{
    if (!selectedBlockId && !editingBlockId)
        return;
    writeBackText();
    dropSelection();
}

void DesignerViewState::dropSelection()
{
    selectedBlockId.reset();
    editingBlockId.reset();
    highlightedBlocks.clear();
    if (m_text)
        m_text->close();
    notify();
}

// The selection and highlight stay, so the next selectBlock() with the same id starts editing
// again.
void DesignerViewState::closeEditingPanels()
{
    writeBackText();
    editingBlockId.reset();
    notify();
}

// Has to run while the block is still in the document, or its text would have nowhere to be
// written.
void DesignerViewState::releaseBlock(const QString &id)
{
    if (selectedBlockId != id)
        return;
    writeBackText();
    dropSelection();
}

// Changes only the view's page; nothing is stored in the builder.
void DesignerViewState::applyPagePropsFromMap(const OrderedJson &map)
{
    try {
        page.applyMap(map);
    } catch (const std::exception &) {
        // What was read before the faulty value stays applied; the rest keeps its value.
    }
    notify();
}

void DesignerViewState::applyPagePropsFromJson(const QString &json)
{
    const OrderedJson stored = page.applyDocument(json);
    if (stored.is_object())
        m_builder.updatePageProps(stored);
    notify();
}

void DesignerViewState::resetPageProps()
{
    page = DesignerPageProps();
    isMobilePreview = false;
    m_builder.updatePageProps(nullptr);
    notify();
}

void DesignerViewState::applyContainerMode(bool hasContainer)
{
    page.applyContainerMode(hasContainer);
    isMobilePreview = false;
    notify();
}

void DesignerViewState::applyPagePropertiesChange(const OrderedJson &change)
{
    if (!change.is_object())
        return;
    OrderedJson map = change;
    if (const auto it = map.find("canvasWidthMode"); it != map.end())
        isMobilePreview = false;
    // The dialog names the page margin "containerPadding".
    if (const auto it = map.find("containerPadding"); it != map.end()) {
        map["pagePadding"] = *it;
        map.erase("containerPadding");
    }
    // Remembered so that the mode in use can be put back after applyMap() when the change did not
    // name one.
    const bool hadMode = map.contains("canvasWidthMode");
    const int mode = page.canvasWidthMode;
    try {
        page.applyMap(map);
    } catch (const std::exception &) {
    }
    if (!hadMode)
        page.canvasWidthMode = mode; // only a reported width changes the width
    // Stores the whole page, not just the change. This also runs after applyMap() has thrown, so
    // the builder gets what `page` then holds.
    m_builder.updatePageProps(page.toMap());
    notify();
}

void DesignerViewState::chooseWidthMode(int mode)
{
    if (page.canvasWidthMode == mode)
        return;
    page.canvasWidthMode = mode;
    // Otherwise canvasWidth() would keep answering 375 and the new mode would not show.
    isMobilePreview = false;
    notify();
}

// The width mode is left alone, so ending the preview brings back the earlier width.
void DesignerViewState::choosePhonePreview(bool mobile)
{
    if (isMobilePreview == mobile)
        return;
    isMobilePreview = mobile;
    notify();
}

void DesignerViewState::toggleBlockBorders()
{
    showBlockBorders = !showBlockBorders;
    notify();
}
