// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/image/color_matrix.h"

#include <QByteArray>
#include <QCoroTask>
#include <QException>
#include <QImage>
#include <QString>
#include <optional>

// A crop rectangle in source pixels (edges, not a size).
struct CropEdges
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// What the image editor asks of one edit pass; the job works on its own copy.
struct EditTask
{
    QByteArray bytes{};
    std::optional<CropEdges> crop{};
    bool flipH = false;
    bool flipV = false;
    double rotation = 0; // degrees clockwise; the editor sends quarter turns only
    ColorMatrix::Values matrix = ColorMatrix::identity();
    std::optional<int> targetWidth{};
    bool png = false; // true: PNG; false: JPEG at quality 90
};

struct RotateTask
{
    QByteArray bytes{};
    double angle = 0; // degrees clockwise, any value
};

// A picture decoded for the screen: the whole picture, a copy no larger than the preview
// edge (for painting at fit size) and a small thumbnail. `error` is set when it failed;
// `tooLarge` when it was refused for its size.
struct DecodedPicture
{
    QImage image;
    QImage preview;
    QImage thumbnail;
    QString error;
    bool tooLarge = false;
};

// An edit job that failed after its input decoded (a crop outside the picture, an encoder
// failure). Thrown across the job's future, so it carries its text.
class ImageJobError : public QException
{
public:
    explicit ImageJobError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }
    void raise() const override { throw *this; }
    ImageJobError *clone() const override { return new ImageJobError(*this); }

private:
    QString m_message;
    QByteArray m_what;
};

// The image editor's pixel work, bytes in and bytes out. Every function here is pure and
// runs off the event loop; libvips does the decoding, resampling and encoding (bicubic
// rotation and shrink in bounded memory, which QImage cannot do).
namespace ImageEditJobs {

// The largest picture the jobs take (width x height): beyond it a picture counts as one that
// does not decode. Cameras reach about 100 megapixels; a decoded picture is 3 or 4 bytes a pixel.
inline constexpr qint64 maxPixels = 150'000'000;

// Crop, mirrors, quarter turn, colour matrix, shrink (never enlarge), then PNG or JPEG.
// Bytes that do not decode come back unchanged.
QByteArray _performEdits(const EditTask &task);
// Rotation by any angle onto opaque white, encoded as PNG. Undecodable bytes come back unchanged.
QByteArray _rotateFree(const RotateTask &task);

// The jobs on a worker thread, awaited by the caller.
QCoro::Task<QByteArray> performEdits(EditTask task);
QCoro::Task<QByteArray> rotateFree(RotateTask task);

// Decodes for display, EXIF orientation applied exactly as the jobs apply it.
DecodedPicture decodeForDisplay(const QByteArray &bytes, int previewEdge, int thumbnailWidth);
QCoro::Task<DecodedPicture> decodeForDisplayAsync(QByteArray bytes, int previewEdge, int thumbnailWidth);

// PNG bytes of a painted picture (used when drawings are flattened into it).
QByteArray encodePng(const QImage &image);

}
