// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/waiting_overlay.h"

#include "ui/widgets/busy_spinner.h"

#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Escape does not close it; only its owner does.
class OverlayDialog : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Accepted here and not passed on, because QDialog's own handler would reject the dialog
        // on Escape.
        if (event->key() == Qt::Key_Escape)
            return event->accept();
        QDialog::keyPressEvent(event);
    }
    // Refuses close requests from the window system; WaitingOverlay::close() still works because
    // it hides the dialog, which sends no close event.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

}

WaitingOverlay::WaitingOverlay(QWidget *over, const QString &text)
{
    // As a child of the window, the dialog is destroyed with it, and the QPointer in m_dialog then
    // turns null.
    auto *dialog = new OverlayDialog(over ? over->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("waitingOverlay"));
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setModal(true);
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(dialog);
    card->setProperty("card", true);
    outer->addWidget(card);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(12);
    layout->addWidget(new BusySpinner(card), 0, Qt::AlignCenter);
    if (!text.isEmpty()) {
        auto *label = new QLabel(text, card);
        label->setObjectName(QStringLiteral("waitingOverlayText"));
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label, 0, Qt::AlignCenter);
    }
    m_dialog = dialog;
    // open() returns at once, so the caller's work goes on under the spinner.
    dialog->open();
}

WaitingOverlay::~WaitingOverlay()
{
    close();
}

void WaitingOverlay::close()
{
    // Null after an earlier close() or once the window is gone, so the destructor may safely
    // follow an explicit close().
    if (!m_dialog)
        return;
    QDialog *dialog = m_dialog.data();
    // Cleared before hiding, so a nested call finds nothing left to do.
    m_dialog.clear();
    dialog->hide();
    // Deletion waits for the event loop, as one of the dialog's own events may still be on the
    // stack.
    dialog->deleteLater();
}
