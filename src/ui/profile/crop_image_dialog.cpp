// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/profile/crop_image_dialog.h"

#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"
#include "core/state/async_value.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/profile/square_crop_view.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QtConcurrent>

namespace {

// Lets the user cut a square out of a picture file and gives it back as JPEG bytes. ask() runs the
// dialog and hands out the stored result only after an accept. The save button starts
// _cropImage(), which takes the rectangle from the editor, runs cropToJpeg() on a worker thread
// and then accepts or rejects back in the dialog. Cropped carries the outcome between the two
// threads, and while the job runs the busy flag blocks both buttons and Escape.
struct Cropped
{
    QByteArray jpeg;
    // Empty means success: _cropImage() decides by this text and not by the bytes.
    QString error;
};

}

CropImageDialog::CropImageDialog(const QString &file, QWidget *parent)
    : CustomAlertDialog(
          [] {
              Inputs inputs;
              inputs.icon = AppIcons::icon(AppIcons::Glyph::camera, AppTheme::onHeaderColor(), 24);
              inputs.title = I18n::tr(QStringLiteral("Ritaglia Immagine"));
              inputs.maxWidth = 600;
              inputs.contentPadding = QMargins(16, 16, 16, 16);
              inputs.showCloseButton = false;
              return inputs;
          }(),
          parent)
    , m_file(file)
    , m_editor(new SquareCropView)
{
    setObjectName(QStringLiteral("cropImageDialog"));
    m_editor->setMinimumHeight(380);
    setContent(m_editor);
    m_editor->load(file);
    m_cancel = addAction(AppButtons::text(I18n::tr(QStringLiteral("Annulla"))));
    m_cancel->setObjectName(QStringLiteral("cropCancel"));
    m_save = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Salva Ritaglio"))));
    m_save->setObjectName(QStringLiteral("cropSave"));
    m_spinner = new BusySpinner(m_save);
    m_spinner->setDiameter(18);
    m_spinner->setColor(AppTheme::onHeaderColor());
    m_spinner->hide();
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { _cropImage(); });
}

QCoro::Task<std::optional<QByteArray>> CropImageDialog::ask(QString file, QWidget *parent)
{
    DialogHandle dialog(new CropImageDialog(file, parent ? parent->window() : nullptr));
    const int code = co_await dialog->run();
    // The result is read from the dialog itself, so an accept code alone is not enough: the handle
    // must still hold the dialog.
    if (code != QDialog::Accepted || !dialog.get())
        co_return std::nullopt;
    co_return dialog->result();
}

void CropImageDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // While a crop is running Escape is swallowed, so the dialog is not rejected under its own
        // job.
        if (!m_busy)
            reject();
        return event->accept();
    }
    CustomAlertDialog::keyPressEvent(event);
}

void CropImageDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    m_save->setEnabled(!busy);
    // The spinner stands in for the label.
    m_save->setText(busy ? QString() : I18n::tr(QStringLiteral("Salva Ritaglio")));
    // The spinner is a plain child of the button, outside any layout, so it is centred by hand at
    // the button's present size.
    m_spinner->move((m_save->width() - m_spinner->width()) / 2, (m_save->height() - m_spinner->height()) / 2);
    m_spinner->setVisible(busy);
}

QByteArray CropImageDialog::cropToJpeg(const QString &file, const QRectF &rect)
{
    QFile source(file);
    QByteArray bytes;
    // A file that cannot be opened leaves the bytes empty; the read below then fails and ends in
    // the same exception as an unknown format.
    if (source.open(QIODevice::ReadOnly))
        bytes = source.readAll();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The same pixels the editor showed: the file's orientation applied.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw AppException(I18n::tr(QStringLiteral("Formato immagine non supportato")));
    // Fractions are cut from the position and from the side separately: a frame at 100.7 with side
    // 300.5 gives x 100 and width 300.
    const QRect area(int(rect.left()), int(rect.top()), int(rect.right() - rect.left()), int(rect.bottom() - rect.top()));
    // JPEG has no transparency: what was transparent turns white, not black.
    QImage square(area.size(), QImage::Format_RGB32);
    square.fill(Qt::white);
    {
        QPainter painter(&square);
        painter.drawImage(QPoint(0, 0), picture, area);
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(90);
    if (!writer.write(square))
        throw AppException(writer.errorString());
    return jpeg;
}

QCoro::Task<> CropImageDialog::_cropImage()
{
    setBusy(true);
    const std::optional<QRectF> rect = m_editor->cropRect();
    // There is no rectangle when the editor has no picture; the dialog then stays open with its
    // buttons enabled again.
    if (!rect) {
        setBusy(false);
        co_return;
    }
    QPointer<CropImageDialog> self(this);
    // The worker gets copies of the path and the rectangle, because the dialog may be gone before
    // the job ends.
    const QString file = m_file;
    const QRectF area = *rect;
    // A named future: GCC 12 destroys a lambda temporary that lives across the suspension twice.
    QFuture<Cropped> job = QtConcurrent::run([file, area] {
        try {
            return Cropped{cropToJpeg(file, area), {}};
        } catch (...) {
            return Cropped{{}, AsyncError::from(std::current_exception()).message};
        }
    });
    const Cropped cropped = co_await job;
    // The dialog can be destroyed during the wait, so no member may be touched before this test.
    if (!self)
        co_return;
    setBusy(false);
    if (!cropped.error.isEmpty()) {
        AppNotify::error(I18n::tr(QStringLiteral("Errore durante il ritaglio: {error}"), {{QStringLiteral("error"), cropped.error}}));
        // A failure closes the dialog with m_result still unset, so ask() returns nothing.
        reject();
        co_return;
    }
    // Stored before accept(), because ask() reads it once the dialog has finished.
    m_result = cropped.jpeg;
    accept();
}
