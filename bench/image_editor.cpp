// SPDX-License-Identifier: GPL-3.0-or-later
// The image editor on a 24-megapixel JPEG, as a user drives it: open, adjust and filter, switch
// to draw mode (the pending edits are baked), draw, switch back (the drawing is flattened), a
// free rotation by 17 degrees, a filter and apply at 1200 px. A 1 ms timer on the event loop
// records the longest stall of each step; the steps that stand for input (slider moves, pointer
// moves) run one event per turn of the loop. Then a 5,000-point freehand stroke on the draw
// canvas: the time of each frame (the pointer move and the repaint it causes), against the same
// frames painted without the canvas's cached layers. Closes with the figures: rotation and
// apply times, the session's peak resident memory, the longest stalls and the stroke's frame
// times. Runs off screen unless QT_QPA_PLATFORM names a platform.
#include "bench_photo.h"
#include "bench_util.h"
#include "core/services/app_services.h"
#include "ui/image_editor/draw_canvas.h"
#include "ui/image_editor/image_cropper_dialog.h"
#include "ui/widgets/dialog_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

class NoPrompts : public DialogPrompts
{
public:
    QCoro::Task<std::optional<QString>> askText(QString, QWidget *) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QColor>> pickColor(QColor, QWidget *) override { co_return std::nullopt; }
};

// Measures, while `step` runs to its end, the longest gap between two turns of the event loop
// and the most work the interface thread did in one gap. On a machine shared with other work
// the two differ: the rest of a gap is time the thread waited for a processor.
class StallMeter
{
public:
    StallMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
    }

    Stall measure(const char *label, const std::function<void()> &step)
    {
        m_longest = {};
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuMs();
        m_ticker.start();
        QElapsedTimer wall;
        wall.start();
        step();
        tick();
        m_ticker.stop();
        std::printf("%-52s %8.0f ms wall   longest stall %6.1f ms (work %5.1f ms)\n", label, wall.nsecsElapsed() / 1e6,
                    m_longest.wallMs, m_longest.workMs);
        m_worst.wallMs = std::max(m_worst.wallMs, m_longest.wallMs);
        m_worst.workMs = std::max(m_worst.workMs, m_longest.workMs);
        return m_longest;
    }
    Stall worst() const { return m_worst; }

private:
    void tick()
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        const double cpu = threadCpuMs();
        m_longest.wallMs = std::max(m_longest.wallMs, now - m_last);
        m_longest.workMs = std::max(m_longest.workMs, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_ticker;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_lastCpu = 0;
    Stall m_longest;
    Stall m_worst;
};

// Waits in a real event loop, as the application does. QTest::qWait and qWaitFor would sleep
// 10 ms between turns and count their own sleeps as stalls.
void waitUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    if (!done())
        loop.exec();
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs each action in its own turn of the event loop, as input events come one by one: the
// meter sees each action's time as a stall, never the sum of them.
void runAsEvents(const std::vector<std::function<void()>> &actions)
{
    QEventLoop loop;
    QTimer next;
    next.setInterval(0);
    size_t done = 0;
    QObject::connect(&next, &QTimer::timeout, &loop, [&] {
        if (done == actions.size()) {
            loop.quit();
            return;
        }
        actions[done++]();
    });
    next.start();
    loop.exec();
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// A spiral of 5,000 points over the picture, in canvas pixels.
std::vector<QPoint> strokePoints(const QRectF &area)
{
    std::vector<QPoint> points;
    for (int i = 0; i < 5000; ++i) {
        const double t = i / 5000.0;
        const double angle = t * 40 * M_PI;
        const double radius = (0.1 + 0.85 * t) * std::min(area.width(), area.height()) / 2;
        points.emplace_back((area.center() + QPointF(std::cos(angle), std::sin(angle)) * radius).toPoint());
    }
    return points;
}

}

int main(int argc, char **argv)
{
    const PrivateHome home;
    QApplication app(argc, argv);
    AppServices services;
    const QByteArray photo = benchPhotoJpeg();
    std::printf("source: 6000 x 4000 JPEG, %.1f MB\n\n", photo.size() / 1e6);
    resetPeakResident();

    NoPrompts prompts;
    StallMeter meter;
    auto editor = std::make_unique<ImageCropperDialog>(photo, prompts);
    meter.measure("open and decode", [&] {
        QSignalSpy loaded(editor.get(), &ImageCropperDialog::baseLoaded);
        editor->show();
        waitUntil([&] { return !loaded.isEmpty(); });
        settle(50); // the first paints
    });
    auto clickFilter = [&](const char *key) {
        editor->findChild<QAbstractButton *>(QStringLiteral("filter_") + QLatin1String(key))->click();
        editor->repaint();
    };
    meter.measure("brightness, contrast and a filter (preview only)", [&] {
        std::vector<std::function<void()>> moves;
        for (const char *name : {"brightness", "contrast"}) {
            auto *slider = editor->findChild<QWidget *>(QString::fromLatin1(name))->findChild<QSlider *>();
            for (int v = 0; v <= 30; v += 3) {
                moves.emplace_back([slider, v, &editor] {
                    slider->setValue(v);
                    editor->repaint();
                });
            }
        }
        moves.emplace_back([&] { clickFilter("vintage"); });
        runAsEvents(moves);
    });
    meter.measure("switch to draw mode (bake 24 MP to PNG)", [&] {
        QCoro::waitFor(editor->_switchMode(true));
        settle(50);
    });
    meter.measure("draw a 300-point stroke", [&] {
        DrawCanvas *canvas = editor->drawCanvas();
        const auto points = strokePoints(canvas->imageRect());
        std::vector<std::function<void()>> events;
        events.emplace_back([&] { QTest::mousePress(canvas, Qt::LeftButton, {}, points[0]); });
        for (size_t i = 1; i < 300; ++i) {
            events.emplace_back([&, i] {
                QTest::mouseMove(canvas, points[i]);
                canvas->repaint();
            });
        }
        events.emplace_back([&] { QTest::mouseRelease(canvas, Qt::LeftButton, {}, points[299]); });
        runAsEvents(events);
    });
    meter.measure("back to crop mode (flatten 24 MP to PNG)", [&] {
        QCoro::waitFor(editor->_switchMode(false));
        settle(50);
    });
    QElapsedTimer job;
    double rotationMs = 0;
    const Stall rotationStall = meter.measure("free rotation by 17 degrees", [&] {
        job.start();
        editor->findChild<QSlider *>(QStringLiteral("freeRotation"))->setValue(17);
        waitUntil([&] { return !editor->state()._busy; });
        rotationMs = job.nsecsElapsed() / 1e6;
        settle(50);
    });
    double applyMs = 0;
    const Stall applyStall = meter.measure("filter, then apply at 1200 px (JPEG)", [&] {
        runAsEvents({[&] { clickFilter("vintage"); }});
        auto *width = editor->findChild<QLineEdit *>(QStringLiteral("widthField"));
        width->setText(QStringLiteral("1200"));
        Q_EMIT width->textEdited(width->text());
        job.start();
        QCoro::waitFor(editor->_applyEdits());
        applyMs = job.nsecsElapsed() / 1e6;
    });
    const Stall worstStall = meter.worst();
    const double sessionPeakMb = peakResidentMb();
    editor.reset();

    // 5,000-point stroke on the draw canvas of a 24 MP picture.
    DrawSession session;
    DrawCanvas canvas(session, prompts);
    const DecodedPicture picture = ImageEditJobs::decodeForDisplay(photo, 2048, 128);
    canvas.resize(759, 520);
    canvas.setPicture(picture.image, picture.preview);
    canvas.show();
    settle(50);
    session.setStyleDefaultsForWidth(picture.image.width());
    const auto points = strokePoints(canvas.imageRect());
    std::vector<double> frames;
    QElapsedTimer frame;
    QTest::mousePress(&canvas, Qt::LeftButton, {}, points[0]);
    for (size_t i = 1; i < points.size(); ++i) {
        frame.start();
        QTest::mouseMove(&canvas, points[i]);
        canvas.repaint();
        frames.push_back(frame.nsecsElapsed() / 1e6);
    }
    const size_t drawn = session.drawing() ? size_t(session.drawing()->points.size()) : 0;
    // The same frames without cached layers: the picture and the whole stroke painted anew.
    QImage screen(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> naive;
    ImageAnnotation stroke = *session.drawing();
    for (size_t n = 100; n <= stroke.points.size(); n += 100) {
        ImageAnnotation partial = stroke;
        partial.points = stroke.points.mid(0, qsizetype(n));
        frame.start();
        QPainter painter(&screen);
        AnnotationCanvasPainter full{&picture.preview, &session.annotations(), &partial, nullptr,
                                     canvas.imageRect(), Qt::blue, picture.image.size()};
        full.paint(painter, canvas.size());
        painter.end();
        naive.push_back(frame.nsecsElapsed() / 1e6);
    }
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, points.back());

    std::printf("\n%-52s %8.0f ms   (busy until the new picture is on screen)\n",
                "free rotation 17 degrees of the 24 MP photo", rotationMs);
    std::printf("%-52s %8.0f ms\n", "filter + shrink to 1200 px of the rotated picture", applyMs);
    std::printf("%-52s %8.0f MB   target < 400 MB\n", "peak resident memory of the editor session", sessionPeakMb);
    auto printStall = [](const char *label, const Stall &stall) {
        std::printf("%-52s %8.1f ms   (interface thread at work %.1f ms of it at most)   target < 50 ms\n", label,
                    stall.wallMs, stall.workMs);
    };
    printStall("longest event-loop stall, free rotation", rotationStall);
    printStall("longest event-loop stall, apply", applyStall);
    printStall("longest event-loop stall of the whole session", worstStall);
    std::printf("%-52s %8zu\n", "points in the stroke", drawn);
    std::printf("%-52s %8.2f ms (p95 %.2f, max %.2f)   target < 16 ms\n", "frame time while drawing, median",
                percentile(frames, 0.5), percentile(frames, 0.95), *std::max_element(frames.begin(), frames.end()));
    std::printf("%-52s %8.2f ms (p95 %.2f, max %.2f)\n", "same frames painted whole each time, median",
                percentile(naive, 0.5), percentile(naive, 0.95), *std::max_element(naive.begin(), naive.end()));
    std::printf("%-52s %8.1f x\n", "last frame: whole repaint / cached layers",
                naive.back() / std::max(frames.back(), 1e-3));
    return 0;
}
