// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/image_edit_jobs.h"

#include <QCoroFuture>
#include <QRect>
#include <QtConcurrent/QtConcurrentRun>
#include <vips/vips8>

#include <cmath>
#include <mutex>

using vips::VError;
using vips::VImage;

ImageJobError::ImageJobError(QString message)
    : m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

namespace {

// PNG is only the editor's lossless intermediate form (and the rotation's output): fast
// deflate matters more than the last percent of size on pictures of tens of megapixels.
constexpr int pngCompression = 1;
constexpr int jpegQuality = 90;

void startVips()
{
    static std::once_flag once;
    std::call_once(once, [] {
        vips_init("corvane");
        // Loaders read from caller-owned buffers: a cached operation could hand back the
        // pixels of a freed buffer whose address came round again.
        vips_cache_set_max(0);
    });
}

QString vipsErrorText(const VError &error)
{
    vips_error_clear();
    return QString::fromUtf8(error.what()).trimmed();
}

// 8-bit sRGB, three bands for an opaque picture and four when it has alpha. An opaque
// picture is the RGBA picture with alpha 255 everywhere; leaving the band out saves a quarter
// of the memory and time and changes no pixel of any result.
VImage toRgb8(VImage image)
{
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.bands() < 3)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.bands() > 4)
        image = image.extract_band(0, VImage::option()->set("n", 4));
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    return image;
}

// The whole picture decoded into memory (truncated or corrupt data fails here, not halfway
// through a later step), turned upright by its EXIF orientation as the screen shows it.
// The size is read from the header first: a small file can announce a picture far larger
// than memory, and it is refused before anything is allocated for it.
std::optional<VImage> decode(const QByteArray &bytes, QString *error = nullptr, bool *tooLarge = nullptr)
{
    startVips();
    try {
        VImage image = VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "",
                                               VImage::option()
                                                   ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                                   ->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        if (qint64(image.width()) * image.height() > ImageEditJobs::maxPixels) {
            if (error)
                *error = QStringLiteral("%1 x %2 px").arg(image.width()).arg(image.height());
            if (tooLarge)
                *tooLarge = true;
            return std::nullopt;
        }
        image = toRgb8(image).copy_memory();
        return image.autorot();
    } catch (const VError &e) {
        if (error)
            *error = vipsErrorText(e);
        return std::nullopt;
    }
}

bool hasAlpha(const VImage &image)
{
    return image.bands() == 4;
}

VImage cropTo(const VImage &image, const CropEdges &edges)
{
    // Halves away from zero; the size is rounded from the differences, not from rounded edges.
    const QRect wanted(int(std::lround(edges.left)), int(std::lround(edges.top)),
                       int(std::lround(edges.right - edges.left)), int(std::lround(edges.bottom - edges.top)));
    const QRect area = wanted & QRect(0, 0, image.width(), image.height());
    if (area.isEmpty())
        throw ImageJobError(QStringLiteral("Ritaglio fuori dall'immagine"));
    if (area.size() == QSize(image.width(), image.height()))
        return image;
    return image.extract_area(area.x(), area.y(), area.width(), area.height());
}

double normalisedTurn(double degrees)
{
    const double turn = std::fmod(degrees, 360.0);
    return turn < 0 ? turn + 360.0 : turn;
}

// Rotation about the centre onto a canvas the size of the rotated bounding box; the
// uncovered canvas takes `background` in every band.
VImage rotateOntoBox(const VImage &image, double degrees, const char *interpolator, double background = 0)
{
    const double radians = degrees * M_PI / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double w = image.width();
    const double h = image.height();
    const int outWidth = std::max(1, int(std::lround(std::abs(w * c) + std::abs(h * s))));
    const int outHeight = std::max(1, int(std::lround(std::abs(w * s) + std::abs(h * c))));
    // y grows downwards, so this matrix turns the picture clockwise on screen.
    return image.affine({c, -s, s, c}, VImage::option()
                                           ->set("interpolate", vips::VInterpolate::new_from_name(interpolator))
                                           ->set("oarea", std::vector<int>{0, 0, outWidth, outHeight})
                                           ->set("idx", -w / 2)
                                           ->set("idy", -h / 2)
                                           ->set("odx", outWidth / 2.0)
                                           ->set("ody", outHeight / 2.0)
                                           ->set("extend", VIPS_EXTEND_BACKGROUND)
                                           ->set("background", std::vector<double>{background}));
}

VImage withAlpha(const VImage &image)
{
    return hasAlpha(image) ? image : image.bandjoin_const({255});
}

VImage quarterTurn(const VImage &image, double turn)
{
    if (turn == 90)
        return image.rot(VIPS_ANGLE_D90);
    if (turn == 180)
        return image.rot(VIPS_ANGLE_D180);
    if (turn == 270)
        return image.rot(VIPS_ANGLE_D270);
    return rotateOntoBox(withAlpha(image), turn, "nearest");
}

// R, G, B from the matrix's first three rows in double precision, in the order of the
// preview's pass (m0 r + m1 g + m2 b + m3 a, then the offset), clamped and truncated; alpha
// is kept as it is.
VImage colourPass(const VImage &image, const ColorMatrix::Values &m)
{
    const bool alpha = hasAlpha(image);
    const int columns = alpha ? 4 : 3;
    std::vector<double> coefficients;
    std::vector<double> offsets;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < columns; ++col)
            coefficients.push_back(m[row * 5 + col]);
        offsets.push_back(m[row * 5 + 4] + (alpha ? 0 : m[row * 5 + 3] * 255));
    }
    const VImage recomb = VImage::new_matrix(columns, 3, coefficients.data(), int(coefficients.size()));
    VImage colours = image.cast(VIPS_FORMAT_DOUBLE).recomb(recomb).linear({1, 1, 1}, offsets);
    colours = colours.cast(VIPS_FORMAT_UCHAR); // clips to 0..255 and truncates
    return alpha ? colours.bandjoin(image.extract_band(3)) : colours;
}

// JPEG has no alpha: transparent parts become white rather than whatever colour the
// invisible pixels happen to hold.
VImage flattenOnWhite(const VImage &image)
{
    if (!hasAlpha(image))
        return image;
    return image.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
}

VImage shrinkToWidth(const VImage &image, int width)
{
    const double scale = double(width) / image.width();
    const int height = std::max(1, int(std::lround(image.height() * scale)));
    const double vscale = double(height) / image.height();
    auto options = [vscale] {
        return VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_CUBIC);
    };
    VImage result;
    if (hasAlpha(image)) {
        // Premultiplied, so transparent neighbours do not bleed their hidden colour in.
        result = image.premultiply().resize(scale, options()).unpremultiply().rint().cast(VIPS_FORMAT_UCHAR);
    } else {
        result = image.resize(scale, options());
    }
    // The resampler rounds its own output size; pin it to the size asked for.
    if (result.width() != width || result.height() != height)
        result = result.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return result;
}

QByteArray encode(const VImage &image, bool png)
{
    void *buffer = nullptr;
    size_t size = 0;
    if (png)
        image.write_to_buffer(".png", &buffer, &size, VImage::option()->set("compression", pngCompression));
    else
        image.write_to_buffer(".jpg", &buffer, &size, VImage::option()->set("Q", jpegQuality));
    QByteArray bytes(static_cast<const char *>(buffer), qsizetype(size));
    g_free(buffer);
    if (bytes.isEmpty())
        throw ImageJobError(QStringLiteral("Codifica dell'immagine non riuscita"));
    return bytes;
}

QImage toQImage(const VImage &image)
{
    const VImage rgba = withAlpha(image);
    size_t size = 0;
    void *pixels = rgba.write_to_memory(&size);
    QImage wrapped(static_cast<const uchar *>(pixels), rgba.width(), rgba.height(), rgba.width() * 4,
                   QImage::Format_RGBA8888, [](void *data) { g_free(data); }, pixels);
    // Premultiplied ARGB is what QPainter draws fastest; an opaque picture stays RGB32.
    return wrapped.convertToFormat(hasAlpha(image) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// Runs a job's body, turning libvips and other failures into a job error with its text.
template <typename Body>
QByteArray guarded(Body body)
{
    try {
        return body();
    } catch (const ImageJobError &) {
        throw;
    } catch (const VError &e) {
        throw ImageJobError(vipsErrorText(e));
    } catch (const std::exception &e) {
        throw ImageJobError(QString::fromUtf8(e.what()));
    }
}

}

namespace ImageEditJobs {

QByteArray _performEdits(const EditTask &task)
{
    const std::optional<VImage> decoded = decode(task.bytes);
    if (!decoded)
        return task.bytes;
    return guarded([&] {
        VImage image = *decoded;
        if (task.crop)
            image = cropTo(image, *task.crop);
        if (task.flipH)
            image = image.flip(VIPS_DIRECTION_HORIZONTAL);
        if (task.flipV)
            image = image.flip(VIPS_DIRECTION_VERTICAL);
        if (const double turn = normalisedTurn(task.rotation); turn != 0)
            image = quarterTurn(image, turn);
        if (!ColorMatrix::isIdentity(task.matrix))
            image = colourPass(image, task.matrix);
        if (!task.png)
            image = flattenOnWhite(image);
        if (task.targetWidth && *task.targetWidth >= 1 && *task.targetWidth < image.width())
            image = shrinkToWidth(image, *task.targetWidth);
        return encode(image, task.png);
    });
}

QByteArray _rotateFree(const RotateTask &task)
{
    const std::optional<VImage> decoded = decode(task.bytes);
    if (!decoded)
        return task.bytes;
    return guarded([&] {
        if (!hasAlpha(*decoded)) {
            // For an opaque picture, interpolating against a white background gives what turning
            // it onto transparency and laying it on white gives, without the alpha band and the
            // floating-point pass.
            return encode(rotateOntoBox(*decoded, task.angle, "bicubic", 255), true);
        }
        // Premultiplied through the bicubic pass, so the picture's edge blends into the
        // transparent corners without a dark fringe; then laid on white: colour + (255 - alpha).
        const VImage rotated = rotateOntoBox(decoded->premultiply(), task.angle, "bicubic");
        const VImage onWhite = rotated.extract_band(0, VImage::option()->set("n", 3)) + (255 - rotated[3]);
        return encode(onWhite.rint().cast(VIPS_FORMAT_UCHAR), true);
    });
}

QCoro::Task<QByteArray> performEdits(EditTask task)
{
    QFuture<QByteArray> future = QtConcurrent::run(&_performEdits, std::move(task));
    co_return co_await future;
}

QCoro::Task<QByteArray> rotateFree(RotateTask task)
{
    QFuture<QByteArray> future = QtConcurrent::run(&_rotateFree, std::move(task));
    co_return co_await future;
}

DecodedPicture decodeForDisplay(const QByteArray &bytes, int previewEdge, int thumbnailWidth)
{
    DecodedPicture result;
    const std::optional<VImage> decoded = decode(bytes, &result.error, &result.tooLarge);
    if (!decoded)
        return result;
    try {
        const VImage &image = *decoded;
        auto shrunk = [&image](double scale) {
            return scale < 1 ? image.resize(scale, VImage::option()->set("kernel", VIPS_KERNEL_CUBIC)) : image;
        };
        result.image = toQImage(image);
        const double longEdge = std::max(image.width(), image.height());
        result.preview = longEdge > previewEdge ? toQImage(shrunk(previewEdge / longEdge)) : result.image;
        result.thumbnail = toQImage(shrunk(double(thumbnailWidth) / image.width()));
    } catch (const VError &e) {
        result = DecodedPicture{};
        result.error = vipsErrorText(e);
    }
    return result;
}

QCoro::Task<DecodedPicture> decodeForDisplayAsync(QByteArray bytes, int previewEdge, int thumbnailWidth)
{
    QFuture<DecodedPicture> future = QtConcurrent::run(&decodeForDisplay, std::move(bytes), previewEdge, thumbnailWidth);
    co_return co_await future;
}

QByteArray encodePng(const QImage &image)
{
    startVips();
    return guarded([&] {
        const QImage straight = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                                               : QImage::Format_RGB888);
        const int bands = straight.format() == QImage::Format_RGBA8888 ? 4 : 3;
        // libvips wants rows without padding; QImage pads each row to 4 bytes.
        QByteArray packed;
        packed.reserve(qsizetype(straight.width()) * straight.height() * bands);
        for (int y = 0; y < straight.height(); ++y)
            packed.append(reinterpret_cast<const char *>(straight.constScanLine(y)), straight.width() * bands);
        const VImage vimage = VImage::new_from_memory(packed.data(), size_t(packed.size()), straight.width(),
                                                      straight.height(), bands, VIPS_FORMAT_UCHAR);
        return encode(vimage, true);
    });
}

}
