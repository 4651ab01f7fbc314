// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the template picker with the whole built-in set twice over a main window: prints the
// time to the dialog on screen (its spinner), to the first drawn grid, the time each template
// picture took, and the second opening. Run it on a real display (e.g. under xvfb-run) to see
// what a user sees.
#include "core/database/db_helper.h"
#include "core/foundation/assets.h"
#include "core/state/template_library_notifier.h"
#include "core/services/template_service.h"
#include "ui/messages/template_list_model.h"
#include "ui/preview/mail_web_engine.h"
#include "ui/preview/template_thumbnail_renderer.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/messages/template_grid_view.h"
#include "ui/messages/template_picker_dialog.h"
#include "core/services/app_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Calls `done` once `target` has been painted.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *target, std::function<void()> done)
        : m_done(std::move(done))
    {
        target->installEventFilter(this);
    }

protected:
    // Sees the event before the widget does and returns false, so painting goes on as usual. The
    // callback waits for a zero timer and thus runs after the paint. It is moved out of m_done
    // first, so it runs once and may itself replace this watch.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_done) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, std::exchange(m_done, nullptr));
        }
        return false;
    }

private:
    std::function<void()> m_done;
};

// Control passes through callbacks: open leads to drawn, which on the first opening goes to
// waitForPictures and picturesDone. That opens the dialog again, and the second drawn quits the
// application.
struct Bench
{
    Bench(TemplateService &service, QMainWindow &window)
        : store(service)
        , library(store)
        , window(window)
    {
    }

    // The store must stay declared before the library, which is constructed from it. The dialog
    // and its watch come later and so are destroyed first.
    TemplateServiceStore store;
    TemplateLibraryNotifier library;
    QMainWindow &window;
    std::unique_ptr<TemplatePickerDialog> dialog;
    std::unique_ptr<PaintWatch> watch;
    double shownMs = 0;
    QElapsedTimer clock;
    // Gaps between successive pictures, in order of arrival; the first gap counts from the drawn
    // grid.
    std::vector<double> pictureMs;
    double lastPicture = 0;
    int opening = 0;

    void open()
    {
        ++opening;
        // Restarted for each opening and before the dialog is built, so every later reading
        // includes construction.
        clock.start();
        dialog = std::make_unique<TemplatePickerDialog>(library, DialogPrompts::standard(), &window);
        const double built = clock.nsecsElapsed() / 1e6;
        // First the dialog with its spinner, then the grid once the library is loaded.
        watch = std::make_unique<PaintWatch>(dialog.get(), [this] {
            shownMs = clock.nsecsElapsed() / 1e6;
            // Replaces the watch whose callback is running; from here the grid's viewport is
            // awaited.
            watch = std::make_unique<PaintWatch>(dialog->grid()->viewport(), [this] { drawn(); });
        });
        std::printf("opening %d: built in %.0f ms\n", opening, built);
        dialog->open();
    }

    void drawn()
    {
        const double ms = clock.nsecsElapsed() / 1e6;
        int withPicture = 0;
        const QAbstractItemModel *shown = dialog->grid()->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            withPicture += shown->index(row, 0).data(TemplateListModel::ThumbnailRole).value<QImage>().isNull() ? 0 : 1;
        std::printf("opening %d: on screen after %.0f ms, grid drawn after %.0f ms; %d of %d templates with a picture\n",
                    opening, shownMs, ms, withPicture, shown->rowCount());
        std::fflush(stdout);
        if (opening == 1) {
            lastPicture = ms;
            waitForPictures();
        } else {
            QApplication::quit();
        }
    }

    void waitForPictures()
    {
        TemplateThumbnailRenderer &renderer = TemplateThumbnailRenderer::instance();
        // The dialog is the context object, so destroying it ends the connection, and no picture
        // is counted in the second opening.
        QObject::connect(&renderer, &TemplateThumbnailRenderer::thumbnailReady, dialog.get(), [this, &renderer] {
            const double now = clock.nsecsElapsed() / 1e6;
            pictureMs.push_back(now - lastPicture);
            lastPicture = now;
            if (renderer.isIdle())
                QTimer::singleShot(0, dialog.get(), [this] { picturesDone(); });
        });
        // Ends the wait after three minutes even if the renderer never reports idle.
        QTimer::singleShot(180000, dialog.get(), [this] { picturesDone(); });
    }

    void picturesDone()
    {
        // Sorts a copy, because pictureMs.front() must remain the first picture to arrive. With 50
        // pictures the median is index 25 and the 90th percentile index 45.
        std::vector<double> times = pictureMs;
        std::sort(times.begin(), times.end());
        if (!times.empty())
            std::printf("%zu pictures in %.1f s: first %.0f ms, median %.0f ms, 90th %.0f ms, max %.0f ms\n",
                        times.size(), clock.nsecsElapsed() / 1e9, pictureMs.front(), times[times.size() / 2],
                        times[times.size() * 9 / 10], times.back());
        else
            std::printf("no picture drawn\n");
        std::fflush(stdout);
        dialog->reject();
        watch.reset();
        // The second opening starts from a fresh turn of the event loop, like a user's.
        QTimer::singleShot(0, &window, [this] {
            dialog.reset();
            open();
        });
    }
};

}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    Assets::setDirectory(QStringLiteral(CORVANE_SOURCE_DIR "/assets"));
    MailWebEngine::prepareProcess();
    int code = 0;
    {
        // The inner scope destroys the application and all that uses it before the temporary home
        // directory is removed.
        QApplication app(argc, argv);
        AppServices services;
        QMainWindow window;
        window.resize(1280, 800);
        window.show();
        DbHelper helper([&home] { return std::optional<QString>(home.filePath(QStringLiteral("bench.db"))); });
        TemplateService service(helper, Assets::path(QStringLiteral("templates/default_templates.json")));
        Bench bench(service, window);
        QTimer::singleShot(200, &window, [&bench] { bench.open(); });
        code = app.exec();
        // The dialog goes before the web engine is shut down and while the application object
        // still exists.
        bench.dialog.reset();
        MailWebEngine::shutdown();
    }
    return code;
}
