// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/block_editors.h"

#include "ui/designer/block_builder_view.h"
#include "ui/designer/block_design_panel.h"
#include "ui/designer/block_properties_toolbar.h"
#include "ui/designer/inline_text_editing.h"
#include "ui/designer/inline_text_toolbar.h"

// Decides which floating editors a block gets and ties them to the view. install() makes the text
// editing first, because the editors keep a reference to it, and then hands the editors to the
// view. Both getters make a new widget at each call, bound to the block's id except for the text
// toolbar, which works on the shared text editing.
DesignerBlockEditors::DesignerBlockEditors(BlockBuilderView &view, InlineTextEditing &text)
    : QObject(&view)
    , m_view(view)
    , m_text(text)
{
}

DesignerBlockEditors &DesignerBlockEditors::install(BlockBuilderView &view)
{
    auto *text = new InlineTextEditing(view);
    auto *editors = new DesignerBlockEditors(view, *text);
    view.setBlockEditors(editors);
    return *editors;
}

QWidget *DesignerBlockEditors::toolbarFor(const MailBlock &block, QWidget *parent)
{
    const QString &type = block.type();
    if (type == BlockType::text)
        return new InlineTextToolbar(m_text, m_view.dialogs(), parent);
    if (type == BlockType::image || type == BlockType::button || type == BlockType::spacer || type == BlockType::columns)
        return new BlockPropertiesToolbar(m_view.builder(), m_view.dialogs(), block.id(), parent);
    // Null stands for a kind without a toolbar, so the caller must test the result.
    return nullptr;
}

QWidget *DesignerBlockEditors::designPanelFor(const MailBlock &block, QWidget *parent)
{
    return new BlockDesignPanel(m_view.builder(), m_view.dialogs(), block.id(), parent);
}
