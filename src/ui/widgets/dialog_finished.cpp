// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/dialog_finished.h"

#include <QCoroSignal>
#include <QDialog>

namespace {

// What the awaiting coroutine waits on: the dialog's end, whether it finished or was destroyed.
// QCoro delivers a signal through its sender, so awaiting the dialog's own finished() never
// resumes once the dialog is gone; this watch lives in the coroutine and outlasts the dialog.
class DialogWatch : public QObject
{
    Q_OBJECT
public:
    explicit DialogWatch(QDialog *dialog)
    {
        connect(dialog, &QDialog::finished, this, &DialogWatch::end);
        connect(dialog, &QObject::destroyed, this, [this] { end(QDialog::Rejected); });
    }

Q_SIGNALS:
    void ended(int result);

private:
    void end(int result)
    {
        if (std::exchange(m_ended, true))
            return;
        Q_EMIT ended(result);
    }

    bool m_ended = false;
};

}

QCoro::Task<int> dialogFinished(QDialog *dialog)
{
    if (!dialog)
        co_return QDialog::Rejected;
    DialogWatch watch(dialog);
    // QCoro resumes from a queued call: on a later turn of the event loop.
    const std::optional<int> result = co_await qCoro(&watch, &DialogWatch::ended);
    co_return result.value_or(QDialog::Rejected);
}

#include "dialog_finished.moc"
