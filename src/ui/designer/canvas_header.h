// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QPushButton;
class QToolButton;

// The row above the canvas: undo and redo on the left; the card widths and the desktop and
// phone previews on the right. It never wraps: a narrow row is cut at its right end.
class CanvasHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 48;

    explicit CanvasHeader(QWidget *parent = nullptr);

    void render(bool canUndo, bool canRedo, int widthMode, bool mobilePreview);

    QToolButton *undoButton() const { return m_undo; }
    QToolButton *redoButton() const { return m_redo; }
    // 0 = 600 px, 1 = 650 px, 2 = 100 %.
    QPushButton *widthChip(int mode) const { return m_widths[mode]; }
    QPushButton *desktopChip() const { return m_desktop; }
    QPushButton *phoneChip() const { return m_phone; }

Q_SIGNALS:
    void undoRequested();
    void redoRequested();
    void widthModeChosen(int mode);
    void mobilePreviewChosen(bool mobile);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QWidget *m_row;
    QToolButton *m_undo;
    QToolButton *m_redo;
    QPushButton *m_widths[3];
    QPushButton *m_desktop;
    QPushButton *m_phone;
};
