// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/database_backup.h"

#include <QPointer>

class DialogPrompts;
class QWidget;

// The save and open dialogs of backup and restore, asked through the dialog prompts over the
// main window.
class BackupFilePrompts : public BackupFileDialogs
{
public:
    BackupFilePrompts(DialogPrompts &prompts, QWidget *window);

    QCoro::Task<std::optional<QString>> chooseSaveFile(QString title, QString suggestedName, QString extension) override;
    QCoro::Task<std::optional<QString>> chooseOpenFile(QString title, QString extension) override;

private:
    DialogPrompts &m_prompts;
    QPointer<QWidget> m_window;
};
