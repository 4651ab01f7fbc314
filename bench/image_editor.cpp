// SPDX-License-Identifier: GPL-3.0-or-later
// The image editor on a 24-megapixel JPEG, as a user drives it: open, adjust and filter, switch
// to draw mode (the pending edits are baked), draw, switch back (the drawing is flattened), a
// free rotation by 17 degrees, apply at 1200 px. A 1 ms timer on the event loop records the
// longest stall of each step. Then a 5,000-point freehand stroke on the draw canvas: the time
// of each frame (the pointer move and the repaint it causes), against the same frames painted
// without the canvas's cached layers. Run offscreen or under xvfb-run.
#include "bench_photo.h"
#include "ui/image_editor/draw_canvas.h"
#include "ui/image_editor/image_cropper_dialog.h"
#include "ui/widgets/dialog_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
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

// The longest gap between two turns of the event loop while `step` runs to its end.
class StallMeter
{
public:
    StallMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
    }

    double measure(const char *label, const std::function<void()> &step)
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_ticker.start();
        QElapsedTimer wall;
        wall.start();
        step();
        tick();
        m_ticker.stop();
        std::printf("%-52s %8.0f ms wall   longest stall %6.1f ms\n", label, wall.nsecsElapsed() / 1e6, m_longest);
        m_worst = std::max(m_worst, m_longest);
        return m_longest;
    }
    double worst() const { return m_worst; }

private:
    void tick()
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_ticker;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
    double m_worst = 0;
};

void waitIdle(ImageCropperDialog &editor)
{
    QTest::qWaitFor([&] { return !editor.state()._busy; }, 60000);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray photo = benchPhotoJpeg();
    std::printf("source: 6000 x 4000 JPEG, %.1f MB\n\n", photo.size() / 1e6);

    NoPrompts prompts;
    StallMeter meter;
    auto editor = std::make_unique<ImageCropperDialog>(photo, prompts);
    meter.measure("open and decode", [&] {
        QSignalSpy loaded(editor.get(), &ImageCropperDialog::baseLoaded);
        editor->show();
        loaded.wait(60000);
        QTest::qWait(50); // the first paints
    });
    meter.measure("brightness, contrast and a filter (preview only)", [&] {
        for (const char *name : {"brightness", "contrast"}) {
            auto *slider = editor->findChild<QWidget *>(QString::fromLatin1(name))->findChild<QSlider *>();
            for (int v = 0; v <= 30; v += 3) {
                slider->setValue(v);
                editor->repaint();
            }
        }
        editor->findChild<QAbstractButton *>(QStringLiteral("filter_vintage"))->click();
        editor->repaint();
    });
    meter.measure("switch to draw mode (bake 24 MP to PNG)", [&] {
        QCoro::waitFor(editor->_switchMode(true));
        QTest::qWait(50);
    });
    meter.measure("draw a 300-point stroke", [&] {
        DrawCanvas *canvas = editor->drawCanvas();
        const auto points = strokePoints(canvas->imageRect());
        QTest::mousePress(canvas, Qt::LeftButton, {}, points[0]);
        for (size_t i = 1; i < 300; ++i) {
            QTest::mouseMove(canvas, points[i]);
            canvas->repaint();
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, points[299]);
    });
    meter.measure("back to crop mode (flatten 24 MP to PNG)", [&] {
        QCoro::waitFor(editor->_switchMode(false));
        QTest::qWait(50);
    });
    meter.measure("free rotation by 17 degrees", [&] {
        editor->findChild<QSlider *>(QStringLiteral("freeRotation"))->setValue(17);
        waitIdle(*editor);
        QTest::qWait(50);
    });
    meter.measure("apply at 1200 px", [&] {
        auto *width = editor->findChild<QLineEdit *>(QStringLiteral("widthField"));
        width->setText(QStringLiteral("1200"));
        Q_EMIT width->textEdited(width->text());
        QCoro::waitFor(editor->_applyEdits());
    });
    const double worstStall = meter.worst();
    editor.reset();

    // 5,000-point stroke on the draw canvas of a 24 MP picture.
    DrawSession session;
    DrawCanvas canvas(session, prompts);
    const DecodedPicture picture = ImageEditJobs::decodeForDisplay(photo, 2048, 128);
    canvas.resize(759, 520);
    canvas.setPicture(picture.image, picture.preview);
    canvas.show();
    QTest::qWait(50);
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

    std::printf("\n%-52s %8.1f ms   target < 50 ms\n", "longest event-loop stall of the whole session", worstStall);
    std::printf("%-52s %8zu\n", "points in the stroke", drawn);
    std::printf("%-52s %8.2f ms (p95 %.2f, max %.2f)   target < 16 ms\n", "frame time while drawing, median",
                percentile(frames, 0.5), percentile(frames, 0.95), *std::max_element(frames.begin(), frames.end()));
    std::printf("%-52s %8.2f ms (p95 %.2f, max %.2f)\n", "same frames painted whole each time, median",
                percentile(naive, 0.5), percentile(naive, 0.95), *std::max_element(naive.begin(), naive.end()));
    std::printf("%-52s %8.1f x\n", "last frame: whole repaint / cached layers",
                naive.back() / std::max(frames.back(), 1e-3));
    return 0;
}
