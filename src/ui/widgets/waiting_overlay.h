// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

// A modal spinner over a window while work runs, that nothing but the work can dismiss. It
// lives exactly as long as this object: declared in the coroutine that does the work, it ends
// when the work ends, throws, or returns early, and it goes with its window.
class WaitingOverlay
{
public:
    explicit WaitingOverlay(QWidget *over, const QString &text = {});
    ~WaitingOverlay();
    WaitingOverlay(const WaitingOverlay &) = delete;
    WaitingOverlay &operator=(const WaitingOverlay &) = delete;

    // Ends it before the end of the scope.
    void close();
    QDialog *dialog() const { return m_dialog.data(); }

private:
    QPointer<QDialog> m_dialog;
};
