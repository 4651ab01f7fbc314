// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/image_edit_jobs.h"

#include <QCoroFuture>
#include <QRect>
#include <QtConcurrent/QtConcurrentRun>
#include <vips/vips8>

#include <array>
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
// deflate matters more than the last percent of size on pictures of tens of megapixels. Each
// row is stored as its difference from the pixel to its left: on photos that leaves deflate
// far less to do than raw rows (about a quarter less time and a fifth fewer bytes at level 1),
// and it is the cheapest of the row filters to compute and to undo.
constexpr int pngCompression = 1;
constexpr VipsForeignPngFilter pngFilter = VIPS_FOREIGN_PNG_FILTER_SUB;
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

// The picture opened for reading top to bottom: only its header is read here, the pixels
// stream out of the decoder as later steps ask for them (a truncated or corrupt file fails
// then). The size comes from the header: a small file can announce a picture far larger than
// memory, and it is refused before anything is allocated for it.
std::optional<VImage> open(const QByteArray &bytes, QString *error = nullptr, bool *tooLarge = nullptr)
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
        return toRgb8(image);
    } catch (const VError &e) {
        if (error)
            *error = vipsErrorText(e);
        return std::nullopt;
    }
}

// Stored sideways or mirrored: the EXIF orientation tag (1, or no tag, is upright).
bool storedTurned(const VImage &image)
{
    return image.get_typeof(VIPS_META_ORIENTATION) != 0 && image.get_int(VIPS_META_ORIENTATION) > 1;
}

// Upright by the EXIF orientation, as the screen shows it. An upright picture keeps streaming;
// one stored turned is decoded whole first, as turning it reads it out of order.
VImage upright(const VImage &opened)
{
    return storedTurned(opened) ? opened.copy_memory().autorot() : opened.autorot();
}

// The whole picture decoded into memory and upright, for the steps that read it out of order
// (vertical mirror, turns, free rotation). Nothing when its pixels do not decode.
std::optional<VImage> decodeWhole(const VImage &opened)
{
    try {
        return opened.copy_memory().autorot();
    } catch (const VError &) {
        vips_error_clear();
        return std::nullopt;
    }
}

bool decodesWhole(const QByteArray &bytes)
{
    const std::optional<VImage> opened = open(bytes);
    return opened && decodeWhole(*opened);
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

gint64 appendToBytes(VipsTargetCustom *, const void *data, gint64 length, QByteArray *out)
{
    out->append(static_cast<const char *>(data), qsizetype(length));
    return length;
}

// Encoded straight into the returned bytes: no growing libvips buffer copied out at the end,
// which for a PNG of tens of megapixels is tens of megabytes moved once more.
QByteArray encode(const VImage &image, bool png)
{
    QByteArray bytes;
    // Address space only: pages are taken as the encoder writes. Raw size covers a PNG of noise.
    bytes.reserve(qsizetype(image.width()) * image.height() * image.bands() / (png ? 1 : 4) + 65536);
    VipsTargetCustom *custom = vips_target_custom_new();
    g_signal_connect(custom, "write", G_CALLBACK(appendToBytes), &bytes);
    const vips::VTarget target(VIPS_TARGET(custom));
    if (png)
        image.write_to_target(".png", target,
                              VImage::option()->set("compression", pngCompression)->set("filter", pngFilter));
    else
        image.write_to_target(".jpg", target, VImage::option()->set("Q", jpegQuality));
    if (bytes.isEmpty())
        throw ImageJobError(QStringLiteral("Codifica dell'immagine non riuscita"));
    bytes.squeeze();
    return bytes;
}

// Where each of R, G, B and A sits in a pixel of QImage's 32-bit formats (RGB32, ARGB32):
// one 0xAARRGGBB word in the machine's byte order.
constexpr std::array<int, 4> qtBytePosition = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? std::array{2, 1, 0, 3}
                                                                              : std::array{1, 2, 3, 0};

// An RGB or RGBA picture laid out as QImage's 32-bit formats lay out their bytes; an opaque
// picture gets 255 in the alpha byte, as RGB32 wants.
VImage toQtByteOrder(const VImage &image)
{
    const VImage alpha = hasAlpha(image) ? image[3] : image[0].new_from_image(255.0).cast(VIPS_FORMAT_UCHAR);
    std::array<VImage, 4> byBytePosition;
    for (int channel = 0; channel < 4; ++channel)
        byBytePosition[size_t(qtBytePosition[size_t(channel)])] = channel == 3 ? alpha : image[channel];
    return VImage::bandjoin({byBytePosition[0], byBytePosition[1], byBytePosition[2], byBytePosition[3]});
}

// A libvips view over the pixels of a 32-bit QImage (no copy; valid while `image` lives), in
// R, G, B (and A when `withAlpha`) order.
VImage fromQImage(const QImage &image, bool withAlpha)
{
    const VImage view = VImage::new_from_memory(const_cast<uchar *>(image.constBits()), size_t(image.sizeInBytes()),
                                                image.width(), image.height(), 4, VIPS_FORMAT_UCHAR);
    const VImage rgb = VImage::bandjoin({view[qtBytePosition[0]], view[qtBytePosition[1]], view[qtBytePosition[2]]});
    return (withAlpha ? rgb.bandjoin(view[qtBytePosition[3]]) : rgb)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The picture written once, straight into memory the returned QImage owns: RGB32 when opaque,
// straight ARGB32 when it has alpha.
QImage toQImage(const VImage &image)
{
    const VImage ordered = toQtByteOrder(image);
    size_t size = 0;
    void *pixels = ordered.write_to_memory(&size);
    return QImage(static_cast<uchar *>(pixels), ordered.width(), ordered.height(), ordered.width() * 4,
                  hasAlpha(image) ? QImage::Format_ARGB32 : QImage::Format_RGB32, [](void *data) { g_free(data); },
                  pixels);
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

// Crop, mirrors, quarter turn, colour pass, shrink and encoding, in that order.
QByteArray edited(VImage image, const EditTask &task, double turn)
{
    if (task.crop)
        image = cropTo(image, *task.crop);
    if (task.flipH)
        image = image.flip(VIPS_DIRECTION_HORIZONTAL);
    if (task.flipV)
        image = image.flip(VIPS_DIRECTION_VERTICAL);
    if (turn != 0)
        image = quarterTurn(image, turn);
    if (!ColorMatrix::isIdentity(task.matrix))
        image = colourPass(image, task.matrix);
    if (!task.png)
        image = flattenOnWhite(image);
    if (task.targetWidth && *task.targetWidth >= 1 && *task.targetWidth < image.width())
        image = shrinkToWidth(image, *task.targetWidth);
    return encode(image, task.png);
}

}

namespace ImageEditJobs {

QByteArray _performEdits(const EditTask &task)
{
    const std::optional<VImage> opened = open(task.bytes);
    if (!opened)
        return task.bytes;
    const double turn = normalisedTurn(task.rotation);
    if (task.flipV || turn != 0 || storedTurned(*opened)) {
        // These read the picture out of order: it is decoded whole first.
        const std::optional<VImage> whole = decodeWhole(*opened);
        if (!whole)
            return task.bytes;
        return guarded([&] { return edited(*whole, task, turn); });
    }
    // Otherwise the pixels stream from the decoder through every step into the encoder, a
    // band of rows at a time, and the picture is never held whole.
    try {
        return guarded([&] { return edited(opened->autorot(), task, turn); });
    } catch (const ImageJobError &) {
        // A file whose header reads but whose pixels do not (a truncated one) only fails as it
        // streams; it comes back unchanged like any bytes that do not decode.
        if (!decodesWhole(task.bytes))
            return task.bytes;
        throw;
    }
}

QByteArray _rotateFree(const RotateTask &task)
{
    const std::optional<VImage> opened = open(task.bytes);
    const std::optional<VImage> decoded = opened ? decodeWhole(*opened) : std::nullopt;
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
    const std::optional<VImage> opened = open(bytes, &result.error, &result.tooLarge);
    if (!opened)
        return result;
    try {
        // Decoded once, straight into the screen's pixel layout; the smaller copies are made
        // from those pixels, the thumbnail from the preview.
        const bool alpha = hasAlpha(*opened);
        QImage image = toQImage(upright(*opened));
        auto shrunk = [alpha](const QImage &from, double scale) {
            return toQImage(fromQImage(from, alpha).resize(scale, VImage::option()->set("kernel", VIPS_KERNEL_CUBIC)));
        };
        const double longEdge = std::max(image.width(), image.height());
        result.preview = longEdge > previewEdge ? shrunk(image, previewEdge / longEdge) : image;
        const double thumbnailScale = double(thumbnailWidth) / result.preview.width();
        result.thumbnail = thumbnailScale < 1 ? shrunk(result.preview, thumbnailScale) : result.preview;
        // Premultiplied ARGB is what QPainter draws fastest; an opaque picture is RGB32 already.
        if (alpha) {
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
            result.preview.convertTo(QImage::Format_ARGB32_Premultiplied);
            result.thumbnail.convertTo(QImage::Format_ARGB32_Premultiplied);
        }
        result.image = image;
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
        // Straight (not premultiplied) 32-bit pixels, read in place by the encoder.
        const bool alpha = image.hasAlphaChannel();
        const QImage pixels = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        return encode(fromQImage(pixels, alpha), true);
    });
}

}
