// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/profile/profile_picture_source.h"

#include "core/l10n/i18n.h"
#include "ui/profile/crop_image_dialog.h"
#include "ui/widgets/dialog_prompts.h"

namespace {

class StandardPictures : public ProfilePictureSource
{
public:
    QCoro::Task<std::optional<QString>> pickPicture(QWidget *parent) override
    {
        const QStringList filters = {I18n::tr(QStringLiteral("Immagini")) + QStringLiteral(" (*.bmp *.gif *.jpeg *.jpg *.png)")};
        // Every awaited call is started in a statement of its own: GCC 12 destroys a temporary
        // argument of a call inside a co_await expression twice.
        QCoro::Task<std::optional<QString>> picking =
            DialogPrompts::standard().openFilePath(I18n::tr(QStringLiteral("Scegli un'immagine")), filters, parent);
        co_return co_await std::move(picking);
    }

    QCoro::Task<std::optional<QByteArray>> cropToSquare(QString file, QWidget *parent) override
    {
        QCoro::Task<std::optional<QByteArray>> cropping = CropImageDialog::ask(file, parent);
        co_return co_await std::move(cropping);
    }
};

}

ProfilePictureSource &ProfilePictureSource::standard()
{
    static StandardPictures pictures;
    return pictures;
}
