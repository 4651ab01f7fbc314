// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/backup_file_prompts.h"

#include "core/l10n/i18n.h"
#include "ui/widgets/dialog_prompts.h"

BackupFilePrompts::BackupFilePrompts(DialogPrompts &prompts, QWidget *window)
    : m_prompts(prompts)
    , m_window(window)
{
}

QCoro::Task<std::optional<QString>> BackupFilePrompts::chooseSaveFile(QString title, QString suggestedName, QString extension)
{
    // Started apart from the co_await: GCC 12 destroys a temporary argument there twice.
    QCoro::Task<std::optional<QString>> asking = m_prompts.saveFilePath(title, suggestedName, extension, m_window);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> BackupFilePrompts::chooseOpenFile(QString title, QString extension)
{
    // Backups are written as .db, .sqlite or .sqlite3: all three can be restored.
    const QStringList filters = {I18n::tr(QStringLiteral("Database")) + QStringLiteral(" (*.%1 *.sqlite *.sqlite3)").arg(extension)};
    QCoro::Task<std::optional<QString>> asking = m_prompts.openFilePath(title, filters, m_window);
    co_return co_await std::move(asking);
}
