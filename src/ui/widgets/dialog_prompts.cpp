// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/dialog_prompts.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/color_picker_dialog.h"
#include "ui/widgets/dialog_finished.h"
#include "ui/widgets/text_entry_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>

namespace {

// The platform's file dialog, opened without a nested event loop.
QCoro::Task<std::optional<QString>> chosenPath(QFileDialog *dialog)
{
    // From here the handle owns the dialog the caller created, and frees it on every way out of
    // the coroutine.
    DialogHandle<QFileDialog> handle(dialog);
    dialog->setModal(true);
    // open() returns at once; the result code arrives through dialogFinished(), which also
    // completes, as rejected, if the dialog is destroyed while open.
    dialog->open();
    const int result = co_await dialogFinished(dialog);
    // The order matters: the handle is tested first because selectedFiles() needs a living dialog,
    // and the emptiness test comes last because constFirst() may not be called on an empty list.
    if (!handle.get() || result != QDialog::Accepted || handle->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return handle->selectedFiles().constFirst();
}

}

QCoro::Task<bool> DialogPrompts::confirm(ConfirmDialog::Inputs question, QWidget *parent)
{
    // The question is taken by value, so it lives in this coroutine's frame and can be moved on; a
    // reference could dangle once the caller has gone on.
    co_return co_await ConfirmDialog::ask(std::move(question), parent);
}

QCoro::Task<std::optional<QString>> DialogPrompts::askName(SaveMessageDialog::Inputs prompt, QWidget *parent)
{
    co_return co_await SaveMessageDialog::ask(std::move(prompt), parent);
}

QCoro::Task<bool> DialogPrompts::preview(MessagePreviewDialog::Inputs message, QString confirmLabel, QWidget *parent)
{
    QWidget *window = parent ? parent->window() : nullptr;
    // Overwrites whatever actions the caller put in. Each button is paired with a dialog code, and
    // Accepted is the one compared below. The window is passed as context so that the cancel
    // button follows the theme; without one it takes the light colours.
    message.actions = {{CustomAlertDialog::cancelButton({}, window), QDialog::Rejected},
                       {AppButtons::accent(confirmLabel, AppIcons::icon(AppIcons::Glyph::check, AppTheme::onHeaderColor(), 16)),
                        QDialog::Accepted}};
    // last() is the confirm button only while that entry closes the list above; a button added
    // after it would take this name instead.
    message.actions.last().button->setObjectName(QStringLiteral("previewConfirmButton"));
    DialogHandle dialog(new MessagePreviewDialog(std::move(message), window));
    // Every code other than Accepted counts as a no.
    co_return co_await dialog->run() == QDialog::Accepted;
}

// Each dialog is started in a statement of its own: GCC 12 destroys a temporary argument of a
// call inside a co_await expression twice.
QCoro::Task<std::optional<QString>> DialogPrompts::askText(QString initial, QWidget *parent)
{
    QCoro::Task<std::optional<QString>> asking = TextEntryDialog::ask(std::move(initial), parent);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QColor>> DialogPrompts::pickColor(QColor current, QWidget *parent)
{
    QCoro::Task<std::optional<QColor>> picking = ColorPickerDialog::pick(current, parent);
    co_return co_await std::move(picking);
}

QCoro::Task<> DialogPrompts::inform(MessageDialog::Inputs message, QWidget *parent)
{
    QCoro::Task<> showing = MessageDialog::show(std::move(message), parent);
    co_await std::move(showing);
}

QCoro::Task<std::optional<QString>> DialogPrompts::openFilePath(QString title, QStringList filters, QWidget *parent)
{
    // The dialog starts in the home folder. It has no handle yet: chosenPath() takes it over
    // below.
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, title, QDir::homePath());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // This mode allows a single file that exists, so the first path chosenPath() returns is the
    // whole selection.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(filters);
    co_return co_await chosenPath(dialog);
}

QCoro::Task<std::optional<QString>> DialogPrompts::saveFilePath(QString title, QString suggestedName, QString extension,
                                                               QWidget *parent)
{
    // A full path given as the starting directory opens its folder and fills in the file name:
    // "list.csv" becomes list.csv in the home folder.
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, title, QDir::home().filePath(suggestedName));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Unlike ExistingFile, this mode accepts a name that does not exist yet.
    dialog->setFileMode(QFileDialog::AnyFile);
    // The extension is passed without its dot: "csv" gives the filter "*.csv".
    dialog->setNameFilter(QStringLiteral("*.") + extension);
    co_return co_await chosenPath(dialog);
}

DialogPrompts &DialogPrompts::standard()
{
    static DialogPrompts prompts;
    return prompts;
}
