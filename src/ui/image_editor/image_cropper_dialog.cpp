// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_editor/image_cropper_dialog.h"

#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "ui/image_editor/crop_adjust_panel.h"
#include "ui/image_editor/crop_editor_view.h"
#include "ui/image_editor/draw_canvas.h"
#include "ui/image_editor/draw_panel.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/user_action.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <vector>

namespace {

// The screen copy of the base picture: painting at fit size never touches the full picture.
constexpr int previewEdge = 2048;
constexpr int thumbnailWidth = 128;

// Every awaited call below is started in a statement of its own: GCC 12 destroys the temporary
// arguments of a call inside a co_await expression twice (a QByteArray argument was freed while
// still in use).
QString unreadablePictureText()
{
    return I18n::tr(QStringLiteral("Impossibile leggere l'immagine: il file è danneggiato o in un formato non supportato."));
}

// Lets go of pictures on a worker thread: giving the memory of a picture of tens of megapixels
// back to the system takes the thread that does it 15-20 ms, which the event loop needs for the
// paint of the new picture.
void releaseOffTheEventLoop(std::vector<QImage> pictures)
{
    QThreadPool::globalInstance()->start([pictures = std::move(pictures)]() mutable { pictures.clear(); });
}

QString errorText(const std::exception &error)
{
    if (const auto *job = dynamic_cast<const ImageJobError *>(&error))
        return job->message();
    return QString::fromUtf8(error.what());
}

// The developer line each workflow writes, and the error toast the user sees.
void reportFailure(const QString &logPrefix, const std::exception &error)
{
    Log::dev(logPrefix + errorText(error));
    AppNotify::error(I18n::tr(QStringLiteral("Operazione non riuscita: {error}"),
                              {{QStringLiteral("error"), errorText(error)}}));
}

CustomAlertDialog::Inputs frameInputs()
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(AppIcons::Glyph::pencil, AppTheme::onHeaderColor());
    inputs.title = I18n::tr(QStringLiteral("Modifica immagine"));
    inputs.contentPadding = QMargins(0, 0, 0, 0);
    inputs.maxWidth = 1040;
    return inputs;
}

}

ImageCropperDialog::ImageCropperDialog(QByteArray bytes, DialogPrompts &prompts, QWidget *parent)
    : CustomAlertDialog(frameInputs(), parent), imageBytes(std::move(bytes)), m_prompts(prompts)
{
    setObjectName(QStringLiteral("imageCropperDialog"));
    m_state._baseBytes = imageBytes;
    setTitleTrailing(buildModeSwitch());
    setContent(buildBody());
    setActionsLeading(buildFooterTools());
    addAction(m_apply);
    connect(&m_session, &DrawSession::changed, this, &ImageCropperDialog::render);
    render();
    // The picture is read from the next turn of the event loop: a picture that fails at once
    // (a header announcing too many pixels) would otherwise report inside this constructor,
    // before anyone could listen for it.
    QTimer::singleShot(0, this, [this] { runDetached(_loadBase(true)); });
}

ImageCropperDialog::~ImageCropperDialog() = default;

void ImageCropperDialog::done(int result)
{
    // Whatever closed it, a job that ends later finds the editor closed and drops its result.
    m_closed = true;
    CustomAlertDialog::done(result);
}

void ImageCropperDialog::closeWith(std::optional<QByteArray> result)
{
    m_result = std::move(result);
    if (m_result)
        accept();
    else
        reject();
}

void ImageCropperDialog::runDetached(QCoro::Task<> task)
{
    // The workflows report their own errors; this is the last guard of an event handler.
    runUserAction(std::move(task));
}

ColorMatrix::Values ImageCropperDialog::_currentMatrix() const
{
    return ColorMatrix::build(m_state._filterKey, m_state._brightness, m_state._contrast);
}

EditTask ImageCropperDialog::_cropTask(bool png, std::optional<int> targetWidth) const
{
    EditTask task;
    task.bytes = m_state._baseBytes;
    if (const std::optional<QRectF> crop = m_cropEditor->cropRectInSource())
        task.crop = CropEdges{crop->left(), crop->top(), crop->right(), crop->bottom()};
    if (const std::optional<CropEditDetails> details = m_cropEditor->editDetails()) {
        task.flipH = details->flipX;
        task.flipV = details->flipY;
        task.rotation = details->hasRotation() ? details->rotation : 0;
    }
    task.matrix = _currentMatrix();
    task.targetWidth = targetWidth;
    task.png = png;
    return task;
}

bool ImageCropperDialog::_cropModeHasChanges() const
{
    if (!ColorMatrix::isIdentity(_currentMatrix()))
        return true;
    const std::optional<CropEditDetails> details = m_cropEditor->editDetails();
    if (!details)
        return false;
    if (details->hasEditAction())
        return true;
    const std::optional<QRectF> crop = m_cropEditor->cropRectInSource();
    if (!crop || !m_state._imageWidth || !m_state._imageHeight)
        return false;
    return std::abs(crop->left()) > 1 || std::abs(crop->top()) > 1
           || std::abs(crop->width() - *m_state._imageWidth) > 1 || std::abs(crop->height() - *m_state._imageHeight) > 1;
}

std::optional<int> ImageCropperDialog::requestedWidth() const
{
    bool ok = false;
    const int width = m_state._widthText.trimmed().toInt(&ok);
    return ok && width >= 1 ? std::optional<int>(width) : std::nullopt;
}

QCoro::Task<> ImageCropperDialog::_loadBase(bool initDefaults)
{
    QPointer<ImageCropperDialog> self(this);
    const int version = m_state._baseVersion;
    QCoro::Task<DecodedPicture> decoding =
        ImageEditJobs::decodeForDisplayAsync(m_state._baseBytes, previewEdge, thumbnailWidth);
    const DecodedPicture picture = co_await std::move(decoding);
    // Closed meanwhile, or a newer base took over: the decoded picture is simply dropped.
    if (!self || !isOpen() || version != m_state._baseVersion)
        co_return;
    if (!picture.error.isEmpty()) {
        Log::dev(QStringLiteral("Errore lettura immagine: ") + picture.error);
        m_unreadable = true;
        const QString text = picture.tooLarge
                                 ? I18n::tr(QStringLiteral("Immagine troppo grande: al massimo {megapixels} megapixel."),
                                            {{QStringLiteral("megapixels"),
                                              QString::number(ImageEditJobs::maxPixels / 1'000'000)}})
                                 : unreadablePictureText();
        m_cropEditor->setPictureError(text);
        m_canvas->setPictureError(text);
        Q_EMIT baseLoaded();
        co_return;
    }
    // The last references to the pictures being replaced: once the views hold the new ones,
    // these go to a worker to be freed.
    std::vector<QImage> replaced{m_state._decodedImage, m_preview};
    m_state._decodedImage = picture.image;
    m_preview = picture.preview;
    m_state._imageWidth = picture.image.width();
    m_state._imageHeight = picture.image.height();
    if (initDefaults)
        m_session.setStyleDefaultsForWidth(picture.image.width());
    m_cropEditor->setPicture(picture.image, picture.preview);
    m_canvas->setPicture(picture.image, picture.preview);
    m_cropPanel->setThumbnail(picture.thumbnail);
    releaseOffTheEventLoop(std::move(replaced));
    render();
    Q_EMIT baseLoaded();
}

QCoro::Task<> ImageCropperDialog::_setBase(QByteArray bytes)
{
    m_state._baseBytes = std::move(bytes);
    ++m_state._baseVersion;
    m_state._brightness = 0;
    m_state._contrast = 0;
    m_state._filterKey = QStringLiteral("none");
    m_state._zoom = 1;
    // A fresh crop editor on the new picture: whole-picture crop, no mirror, no turn, zoom 1.
    m_cropEditor->setPicture({}, {});
    render();
    co_await _loadBase();
}

void ImageCropperDialog::_resetFreeRotation()
{
    m_state._freeRotation = 0;
    m_state._appliedRotation = 0;
    m_state._rotationSourceAngle = 0;
    m_state._rotationSource.reset();
}

void ImageCropperDialog::setBusy(bool busy)
{
    m_state._busy = busy;
    render();
}

QCoro::Task<> ImageCropperDialog::_switchMode(bool drawMode)
{
    if (drawMode == m_state._drawMode || m_state._busy)
        co_return;
    QPointer<ImageCropperDialog> self(this);
    setBusy(true);
    try {
        if (drawMode && _cropModeHasChanges()) {
            QCoro::Task<QByteArray> baking = ImageEditJobs::performEdits(_cropTask(true));
            const QByteArray baked = co_await std::move(baking);
            if (!self || !isOpen())
                co_return;
            QCoro::Task<> swap = _setBase(baked);
            co_await std::move(swap);
        } else if (!drawMode && !m_session.annotations().isEmpty() && !m_state._decodedImage.isNull()) {
            QCoro::Task<QByteArray> flattening = flattenAnnotations(m_state._decodedImage, m_session.annotations());
            const QByteArray flattened = co_await std::move(flattening);
            if (!self || !isOpen())
                co_return;
            QCoro::Task<> swap = _setBase(flattened);
            co_await std::move(swap);
        }
        if (!self || !isOpen())
            co_return;
        m_state._drawMode = drawMode;
        _resetFreeRotation();
        m_session.clear();
        if (drawMode)
            m_canvas->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception &error) {
        reportFailure(QStringLiteral("Errore cambio modalità immagine: "), error);
    }
    if (self && isOpen())
        setBusy(false);
}

QCoro::Task<> ImageCropperDialog::_applyFreeRotation(double value)
{
    if (m_state._busy || std::abs(value - m_state._appliedRotation) < 0.01)
        co_return;
    QPointer<ImageCropperDialog> self(this);
    setBusy(true);
    try {
        // Every rotation starts from one unrotated source, so corners and blur never pile up.
        // A new source is taken only when crop-mode edits are pending; it then already holds
        // the applied rotation.
        const bool pending = _cropModeHasChanges();
        if (!m_state._rotationSource || pending) {
            QByteArray source = m_state._baseBytes;
            if (pending) {
                QCoro::Task<QByteArray> baking = ImageEditJobs::performEdits(_cropTask(true));
                source = co_await std::move(baking);
                if (!self || !isOpen())
                    co_return;
            }
            m_state._rotationSource = source;
            m_state._rotationSourceAngle = m_state._appliedRotation;
        }
        const double angle = value - m_state._rotationSourceAngle;
        QByteArray rotated = *m_state._rotationSource;
        if (std::abs(angle) >= 0.01) {
            QCoro::Task<QByteArray> rotating = ImageEditJobs::rotateFree(RotateTask{*m_state._rotationSource, angle});
            rotated = co_await std::move(rotating);
            if (!self || !isOpen())
                co_return;
        }
        QCoro::Task<> swap = _setBase(rotated);
        co_await std::move(swap);
        if (!self || !isOpen())
            co_return;
        m_state._appliedRotation = value;
    } catch (const std::exception &error) {
        reportFailure(QStringLiteral("Errore rotazione libera: "), error);
        if (self)
            m_state._freeRotation = m_state._appliedRotation;
    }
    if (self && isOpen())
        setBusy(false);
}

QCoro::Task<> ImageCropperDialog::_applyEdits()
{
    QPointer<ImageCropperDialog> self(this);
    setBusy(true);
    try {
        const std::optional<int> width = requestedWidth();
        QByteArray result;
        if (m_state._drawMode) {
            QByteArray picture = m_state._baseBytes;
            if (!m_session.annotations().isEmpty() && !m_state._decodedImage.isNull()) {
                QCoro::Task<QByteArray> flattening = flattenAnnotations(m_state._decodedImage, m_session.annotations());
                picture = co_await std::move(flattening);
                if (!self || !isOpen())
                    co_return;
            }
            QCoro::Task<QByteArray> encoding = ImageEditJobs::performEdits(EditTask{.bytes = picture, .targetWidth = width});
            result = co_await std::move(encoding);
        } else if (m_cropEditor->isReady() || m_unreadable) {
            // An unreadable picture comes back from the job as it was given.
            QCoro::Task<QByteArray> encoding = ImageEditJobs::performEdits(_cropTask(false, width));
            result = co_await std::move(encoding);
        } else {
            closeWith(std::nullopt);
            co_return;
        }
        if (!self || !isOpen())
            co_return;
        closeWith(result);
    } catch (const std::exception &error) {
        reportFailure(QStringLiteral("Errore modifica immagine: "), error);
        if (self && isOpen())
            closeWith(std::nullopt);
    }
    if (self && isOpen())
        setBusy(false);
}

QCoro::Task<> ImageCropperDialog::_resetAll()
{
    m_cropEditor->reset();
    m_state._brightness = 0;
    m_state._contrast = 0;
    m_state._filterKey = QStringLiteral("none");
    m_state._zoom = 1;
    m_state._widthText.clear();
    _resetFreeRotation();
    m_session.clear();
    render();
    if (m_state._baseVersion != 0) {
        QCoro::Task<> swap = _setBase(imageBytes);
        co_await std::move(swap);
    }
}

void ImageCropperDialog::_setZoom(double value)
{
    const std::optional<CropEditDetails> details = m_cropEditor->editDetails();
    if (!details)
        return;
    if (value < details->totalScale && details->spansCropRect)
        return;
    m_cropEditor->setTotalScale(value, m_cropEditor->cropRectOnScreen().center());
    m_state._zoom = m_cropEditor->editDetails()->totalScale;
    renderCropPanel();
}

void ImageCropperDialog::_onEditActionChanged()
{
    const std::optional<CropEditDetails> details = m_cropEditor->editDetails();
    if (!details)
        return;
    const double z = std::clamp(details->totalScale, 1.0, 8.0);
    if (std::abs(z - m_state._zoom) >= 0.001) {
        m_state._zoom = z;
        renderCropPanel();
    }
}

void ImageCropperDialog::_setPointerDown(bool down)
{
    m_state._pointerDown = down;
}

void ImageCropperDialog::_flipVertical()
{
    // A half turn and a left-right mirror make a top-bottom mirror.
    m_cropEditor->rotateQuarterClockwise();
    m_cropEditor->rotateQuarterClockwise();
    m_cropEditor->mirrorHorizontally();
}
