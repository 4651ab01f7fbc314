// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/designer/floating_editor_panel.h"

#include <QObject>

class BlockBuilderView;
class InlineTextEditing;

// The designer's own floating editors: the inline text toolbar for a text block, the block
// properties toolbar for pictures, buttons, spacers and columns, and the design panel for
// every block.
class DesignerBlockEditors : public QObject, public BlockEditors
{
    Q_OBJECT
public:
    DesignerBlockEditors(BlockBuilderView &view, InlineTextEditing &text);

    QWidget *toolbarFor(const MailBlock &block, QWidget *parent) override;
    QWidget *designPanelFor(const MailBlock &block, QWidget *parent) override;

    InlineTextEditing &text() const { return m_text; }

    // Gives `view` its inline text editing and these editors (both owned by the view).
    static DesignerBlockEditors &install(BlockBuilderView &view);

private:
    BlockBuilderView &m_view;
    InlineTextEditing &m_text;
};
