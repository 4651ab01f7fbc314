// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"

#include <QFrame>
#include <QRectF>
#include <QSizeF>

class QToolButton;
class QVBoxLayout;

// Where the floating toolbar of the block being edited stands, in the designer's coordinates:
// as wide as the block (200 at least), kept inside the designer and right of the elements
// panel, above the block, or below it when the block starts less than 85 px under the
// canvas' top. It overlaps the block's outline by 2 px either way.
struct FloatingPanelPlacement
{
    static constexpr double minWidth = 200;
    static constexpr double panelColumn = 320; // the elements panel
    static constexpr double roomAbove = 85;

    QRectF rect;
    bool below = false;

    static FloatingPanelPlacement place(const QRectF &anchor, const QSizeF &designer, double canvasTop,
                                        double panelHeight);
};

// The editors that float over the canvas for the block being edited. The designer asks for
// them when a block starts being edited and drops them when editing ends; an implementation
// builds the properties toolbar, the text toolbar and the design panel.
class BlockEditors
{
public:
    virtual ~BlockEditors() = default;
    // The toolbar above or below the block; null when there is none for it.
    virtual QWidget *toolbarFor(const MailBlock &block, QWidget *parent) = 0;
    // The panel left of the block; null when there is none for it.
    virtual QWidget *designPanelFor(const MailBlock &block, QWidget *parent) = 0;
};

// The frame of a floating editor: the theme's panel colour, rounded on the side away from the
// block, with a close mark in its corner.
class FloatingEditorPanel : public QFrame
{
    Q_OBJECT
public:
    FloatingEditorPanel(QWidget *content, bool closeMarkLeft, QWidget *parent);
    void setRoundedBelow(bool below);
    QToolButton *closeMark() const { return m_close; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_close;
    bool m_closeLeft;
    bool m_below = false;
};
