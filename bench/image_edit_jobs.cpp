// SPDX-License-Identifier: GPL-3.0-or-later
// The image editor's two jobs on a 24-megapixel JPEG (6000 x 4000, photo-like: gradients,
// shapes and sensor-like noise): crop + filter + shrink to 1200 px wide as JPEG, and a free
// rotation by 17 degrees to PNG. Prints the median wall times (processor time beside them),
// each job's peak memory (measured in a fresh child process that only reads the file and runs
// the job once), and the longest stall of an event loop while the job runs on its worker. For
// scale, the same crop + filter + shrink done with QImage alone and with ImageMagick's convert
// (when installed).
#include "bench_util.h"
#include "bench_photo.h"
#include "core/image/image_edit_jobs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const CropEdges benchCrop{500, 400, 5500, 3600};

EditTask cropFilterShrink(const QByteArray &bytes)
{
    return EditTask{.bytes = bytes, .crop = benchCrop, .matrix = ColorMatrix::build("vintage", 10, 15),
                    .targetWidth = 1200, .png = false};
}

// The resident high-water mark of this process; unlike getrusage's maximum it starts afresh
// at exec, so the parent's memory does not count.
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Child mode: read the file, optionally run one job, print the peak resident size in KB.
int runChild(const QString &job, const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    if (job == QLatin1String("edit"))
        ImageEditJobs::_performEdits(cropFilterShrink(bytes));
    else if (job == QLatin1String("rotate"))
        ImageEditJobs::_rotateFree(RotateTask{bytes, 17});
    std::printf("%ld\n", peakKilobytes());
    return 0;
}

double childPeakMb(const QString &job, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), job, path});
    child.waitForFinished(120000);
    return child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

// Runs `start` (which hands work to a worker) and measures the longest gap between turns of
// this event loop until the work ends, with a 1 ms timer keeping the loop busy, and the most
// work this thread did in one gap: the rest of a gap is time it waited for a processor.
Stall longestStall(const std::function<QFuture<void>()> &start)
{
    QEventLoop loop;
    QElapsedTimer clock;
    double last = 0;
    double lastCpu = threadCpuMs();
    Stall longest;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        const double cpu = threadCpuMs();
        longest.wallMs = std::max(longest.wallMs, now - last);
        longest.workMs = std::max(longest.workMs, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    clock.start();
    ticker.start();
    watcher.setFuture(start());
    loop.exec();
    return longest;
}

QByteArray qtOnlyCropFilterShrink(const QByteArray &bytes)
{
    QImage image = QImage::fromData(bytes).copy(500, 400, 5000, 3200).convertToFormat(QImage::Format_RGB32);
    ColorMatrix::apply(image, ColorMatrix::build("vintage", 10, 15));
    const QImage small = image.scaledToWidth(1200, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG", 90);
    return out;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--peak")
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QElapsedTimer made;
    made.start();
    const QByteArray photo = benchPhotoJpeg();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(photo);
    file.close();
    std::printf("source: 6000 x 4000 JPEG, %.1f MB (made in %.1f s)\n\n", photo.size() / 1e6, made.elapsed() / 1000.0);

    const BenchMedians edit = benchMedians("crop + filter + shrink to 1200 px (JPEG)", 5,
                                           [&] { ImageEditJobs::_performEdits(cropFilterShrink(photo)); });
    qint64 rotatedBytes = 0;
    const BenchMedians rotate = benchMedians("free rotation by 17 degrees (PNG)", 3, [&] {
        rotatedBytes = ImageEditJobs::_rotateFree(RotateTask{photo, 17}).size();
    });
    const BenchMedians decode = benchMedians("decode for display (2048 px preview)", 3,
                                             [&] { ImageEditJobs::decodeForDisplay(photo, 2048, 128); });
    const BenchMedians qtOnly = benchMedians("same crop + filter + shrink with QImage only", 3,
                                             [&] { qtOnlyCropFilterShrink(photo); });
    double magick = 0;
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"), {QStringLiteral("/usr/bin")});
    if (!convert.isEmpty()) {
        // Wall time: the work runs in a child process, whose processor time is not ours.
        magick = benchMedians("same crop + colour matrix + shrink with ImageMagick", 3, [&] {
            QProcess::execute(convert, {path, QStringLiteral("-crop"), QStringLiteral("5000x3200+500+400"),
                                        QStringLiteral("-color-matrix"),
                                        QStringLiteral("0.62 0.32 0.08 0.17 0.75 0.08 0.14 0.27 0.52"),
                                        QStringLiteral("-resize"), QStringLiteral("1200x"), QStringLiteral("-quality"),
                                        QStringLiteral("90"), dir.filePath(QStringLiteral("magick.jpg"))});
        }).wallMs;
    }

    const double base = childPeakMb(QStringLiteral("none"), path);
    const double editPeak = childPeakMb(QStringLiteral("edit"), path);
    const double rotatePeak = childPeakMb(QStringLiteral("rotate"), path);

    const Stall editStall = longestStall([&] {
        return QtConcurrent::run([&] { ImageEditJobs::_performEdits(cropFilterShrink(photo)); });
    });
    const Stall rotateStall = longestStall([&] {
        return QtConcurrent::run([&] { ImageEditJobs::_rotateFree(RotateTask{photo, 17}); });
    });

    // Wall medians, processor time beside them.
    std::printf("\n%-48s %9.0f ms (cpu %.0f ms)   target < 1000 ms\n", "crop + filter + shrink", edit.wallMs,
                edit.cpuMs);
    std::printf("%-48s %9.0f ms (cpu %.0f ms)   target < 1000 ms\n", "free rotation 17 degrees", rotate.wallMs,
                rotate.cpuMs);
    std::printf("%-48s %9.1f MB\n", "free rotation 17 degrees, PNG size", rotatedBytes / 1e6);
    std::printf("%-48s %9.0f ms (cpu %.0f ms)\n", "decode for display", decode.wallMs, decode.cpuMs);
    std::printf("%-48s %9.2f x faster than QImage alone\n", "crop + filter + shrink vs QImage",
                qtOnly.wallMs / edit.wallMs);
    if (magick > 0)
        std::printf("%-48s %9.2f x faster than ImageMagick\n", "crop + filter + shrink vs ImageMagick",
                    magick / edit.wallMs);
    std::printf("%-48s %9.0f MB   (process that only reads the file: %.0f MB)   target < 400 MB\n",
                "peak memory, crop + filter + shrink", editPeak, base);
    std::printf("%-48s %9.0f MB   target < 400 MB\n", "peak memory, free rotation", rotatePeak);
    auto printStall = [](const char *label, const Stall &stall) {
        std::printf("%-48s %9.1f ms   (this thread at work %.1f ms of it at most)   target < 50 ms\n", label,
                    stall.wallMs, stall.workMs);
    };
    printStall("longest event-loop stall, edit job running", editStall);
    printStall("longest event-loop stall, rotation job running", rotateStall);
    return 0;
}
