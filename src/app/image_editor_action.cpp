// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/image_editor_action.h"

#include "core/l10n/i18n.h"
#include "ui/image_editor/image_cropper_dialog.h"
#include "ui/widgets/app_notify.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace corvane {

namespace {

// The one path chosen in a file dialog, or nothing when it was cancelled.
QCoro::Task<std::optional<QString>> askPath(QWidget *window, QFileDialog::AcceptMode mode, QString title,
                                             QString start)
{
    // The dialog is a child of the window and can be destroyed with it while the coroutine is
    // suspended. The guarded pointer then becomes null, which the checks after the wait rely on.
    QPointer<QFileDialog> dialog = new QFileDialog(window, title, start);
    dialog->setAcceptMode(mode);
    // AnyFile accepts a name that does not exist yet, which ExistingFile would refuse.
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilter(mode == QFileDialog::AcceptOpen
                              ? I18n::tr(QStringLiteral("Immagini")) + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.tif *.tiff)")
                              : QStringLiteral("JPEG (*.jpg *.jpeg)"));
    // Completes a name typed without an extension: "foto" comes back as "foto.jpg".
    if (mode == QFileDialog::AcceptSave)
        dialog->setDefaultSuffix(QStringLiteral("jpg"));
    // open() returns at once, so the wait happens in the coroutine and not in a nested event loop.
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<QString> path;
    if (dialog && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        path = dialog->selectedFiles().first();
    // Deleted later because the coroutine may be resumed from within the dialog's own finished
    // signal.
    if (dialog)
        dialog->deleteLater();
    co_return path;
}

}

// Three awaited steps in a row: pick, edit, save. Cancelling one of them ends the task without a
// notice; a file that cannot be opened or saved gives an error notice.
QCoro::Task<> editPictureFile(QWidget *parent)
{
    // The window may be closed during a wait, so it is held through a guarded pointer and tested
    // again before it becomes the parent of the next dialog.
    QPointer<QWidget> window(parent);
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QDir(pictures).exists())
        pictures = QDir::homePath();
    // Each awaited call is started in a statement of its own: GCC 12 destroys temporary
    // arguments inside a co_await expression twice.
    QCoro::Task<std::optional<QString>> opening =
        askPath(window, QFileDialog::AcceptOpen, I18n::tr(QStringLiteral("Scegli un'immagine")), pictures);
    const std::optional<QString> source = co_await std::move(opening);
    if (!source || !window)
        co_return;
    QFile file(*source);
    if (!file.open(QIODevice::ReadOnly)) {
        AppNotify::error(I18n::tr(QStringLiteral("Impossibile aprire il file: {error}"),
                                  {{QStringLiteral("error"), file.errorString()}}));
        co_return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QCoro::Task<std::optional<QByteArray>> editing = ImageCropperDialog::edit(bytes, window);
    const std::optional<QByteArray> edited = co_await std::move(editing);
    if (!edited || !window)
        co_return;
    const QFileInfo info(*source);
    // completeBaseName drops just the last extension: "gita.estate.png" is suggested as
    // "gita.estate_modificata.jpg", in the folder of the source picture.
    const QString suggested = info.dir().filePath(info.completeBaseName() + QStringLiteral("_modificata.jpg"));
    QCoro::Task<std::optional<QString>> saving =
        askPath(window, QFileDialog::AcceptSave, I18n::tr(QStringLiteral("Salva l'immagine modificata")), suggested);
    const std::optional<QString> target = co_await std::move(saving);
    if (!target)
        co_return;
    QSaveFile out(*target);
    // QSaveFile writes to a temporary file and commit() puts it in place of the target, so when a
    // step fails an existing file keeps its old content. The tests run in this order and stop at
    // the first failure, whose reason errorString() then gives.
    if (!out.open(QIODevice::WriteOnly) || out.write(*edited) != edited->size() || !out.commit()) {
        AppNotify::error(I18n::tr(QStringLiteral("Impossibile salvare il file: {error}"),
                                  {{QStringLiteral("error"), out.errorString()}}));
        co_return;
    }
    AppNotify::success(I18n::tr(QStringLiteral("Immagine salvata")));
}

}
