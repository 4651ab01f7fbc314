// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/window_lifecycle_service.h"

#include "core/foundation/setting_keys.h"
#include "core/constants/app_constants.h"
#include "core/database/db_helper.h"
#include "core/l10n/i18n.h"
#include "core/state/async_value.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/log.h"
#include "core/services/app_services.h"

namespace {

// Drives the main window from start-up to process exit through the abstract window and screen
// interfaces. A window must be attached before init, which installs the close handler, restores
// the saved bounds and shows the window. From then on a close request enters onWindowClose, which
// may ask for confirmation, then saves the bounds, closes the database and ends the process. The
// saved bounds link the two ends: saveBounds writes four preferences that restoreBounds reads at
// the next start. Failures are logged and do not stop the window from appearing or the process
// from ending.
QString describe(std::exception_ptr error)
{
    return AsyncError::from(error).message;
}

}

QRect DisplayInfo::visibleFrame() const
{
    // The two parts fall back independently: a reported size without a position is placed at (0,
    // 0), and a reported position without a size gets the full display size.
    return QRect(visiblePosition.value_or(QPoint(0, 0)), visibleSize.value_or(size));
}

WindowLifecycleService &WindowLifecycleService::instance()
{
    return AppServices::current().windowLifecycle();
}

WindowLifecycleService::WindowLifecycleService(PreferencesService &preferences, DbHelper &database,
                                               WindowManager *window, ScreenSource *screens)
    : m_preferences(preferences)
    , m_database(database)
{
    attach(window, screens);
}

void WindowLifecycleService::attach(WindowManager *window, ScreenSource *screens)
{
    m_window = window;
    m_screens = screens;
}

// Both functions are needed for a question to appear: without the first the count is 0, and
// without the second the window closes even when campaigns wait.
void WindowLifecycleService::setCloseConfirmation(WaitingCount countWaiting, ConfirmClose confirm)
{
    m_countWaiting = std::move(countWaiting);
    m_confirmClose = std::move(confirm);
}

QString WindowLifecycleService::windowTitle()
{
    return I18n::tr(QStringLiteral("{app} - Vers. {version}"),
                    {{QStringLiteral("app"), AppConstants::appName},
                     {QStringLiteral("version"), AppConstants::appVersionShort()}});
}

void WindowLifecycleService::updateWindowTitle()
{
    if (m_window)
        m_window->setTitle(windowTitle());
}

void WindowLifecycleService::init()
{
    if (!m_window)
        return;
    try {
        m_window->setCloseHandler([this] { onWindowClose(); });
        // onWindowClose returns at once when prevent-close is off, so the handler has an effect
        // only together with this flag.
        m_window->setPreventClose(true);
        m_window->setMinimumSize(minimumSize);
        updateWindowTitle();
        restoreBounds();
    } catch (...) {
        Log::dev(QStringLiteral("Window set-up stopped: %1").arg(describe(std::current_exception())));
    }
    // The host keeps the window hidden until now: it must appear even after a failed set-up.
    m_window->show();
    m_window->focus();
}

void WindowLifecycleService::restoreBounds()
{
    const PreferencesService &prefs = m_preferences;
    const auto x = prefs.getDouble(SettingKeys::windowX);
    const auto y = prefs.getDouble(SettingKeys::windowY);
    const auto width = prefs.getDouble(SettingKeys::windowWidth);
    const auto height = prefs.getDouble(SettingKeys::windowHeight);
    const QList<DisplayInfo> displays = m_screens ? m_screens->displays() : QList<DisplayInfo>();

    // One missing value makes the other three useless, so the saved bounds count only when all
    // four are present and there is a display to check them against.
    if (!x || !y || !width || !height || displays.isEmpty()) {
        // Centring the default size on a smaller display would push the title bar off the top
        // of the screen: there the window fills the display like a too-large saved size does.
        const QRect firstFrame = displays.isEmpty() ? QRect() : displays.first().visibleFrame();
        // On a visible frame of 1280 x 720 the default 1280 x 800 is too tall (800 > 720), so the
        // window takes the frame and is maximized.
        if (!firstFrame.isEmpty()
            && (defaultSize.width() > firstFrame.width() || defaultSize.height() > firstFrame.height())) {
            m_window->setBounds(firstFrame);
            m_window->maximize();
            return;
        }
        m_window->setSize(defaultSize);
        m_window->center();
        return;
    }

    const QRectF saved(*x, *y, *width, *height);
    const DisplayInfo *holder = nullptr;
    for (const DisplayInfo &display : displays) {
        // The edge is computed as left + width because QRect::right() is one less. On a display
        // 1920 wide starting at 0, x = 1919 is inside and x = 1920 is not.
        const QRect frame = display.visibleFrame();
        // Right and bottom edges are outside: a corner there belongs to the next display.
        if (frame.left() <= saved.x() && saved.x() < frame.left() + frame.width()
            && frame.top() <= saved.y() && saved.y() < frame.top() + frame.height()) {
            holder = &display;
            break;
        }
    }
    // When no display holds the saved corner, for instance after a monitor was unplugged, the
    // first display decides whether the size fits.
    const QRect frame = (holder ? *holder : displays.first()).visibleFrame();
    if (saved.width() > frame.width() || saved.height() > frame.height()) {
        m_window->setBounds(frame);
        m_window->maximize();
    } else if (holder) {
        m_window->setBounds(saved.toRect());
    } else {
        // Keeps the saved size but centres it: 1000 x 700 on a 1920 x 1080 frame at (0, 0) lands
        // at left 460, top 190.
        const double left = frame.left() + (frame.width() - saved.width()) / 2;
        const double top = frame.top() + (frame.height() - saved.height()) / 2;
        m_window->setBounds(QRectF(left, top, saved.width(), saved.height()).toRect());
    }
}

QCoro::Task<> WindowLifecycleService::onWindowClose()
{
    if (!m_window || !m_window->isPreventClose() || m_confirming)
        co_return;
    WindowManager *window = m_window;
    try {
        const int waiting = m_countWaiting ? m_countWaiting() : 0;
        if (waiting > 0 && m_confirmClose) {
            m_confirming = true;
            bool closeAnyway = false;
            try {
                closeAnyway = co_await m_confirmClose(waiting);
            } catch (...) {
                // The flag must be cleared on this path too, or later close requests would be
                // ignored. The rethrow reaches the outer catch, and the process still exits.
                m_confirming = false;
                throw;
            }
            m_confirming = false;
            // Nothing has been torn down yet: the handler and prevent-close stay in place, so the
            // next close request asks again.
            if (!closeAnyway)
                co_return;
        }
        // Must come before destroy, since the bounds are read from the live window.
        saveBounds();
        // Has its own try so that a database failure does not skip destroying the window.
        try {
            m_database.close();
        } catch (...) {
            Log::dev(QStringLiteral("Closing the database failed: %1").arg(describe(std::current_exception())));
        }
        // Removed before destroy so that a close request raised while the window goes away cannot
        // start this path again.
        window->setCloseHandler({});
        window->destroy();
    } catch (...) {
        Log::dev(QStringLiteral("Close path failed: %1").arg(describe(std::current_exception())));
    }
    // Outside the try, so it runs after a failure as well; only the early returns above keep the
    // process alive.
    window->exitProcess(0);
}

void WindowLifecycleService::saveBounds()
{
    try {
        // Maximized bounds are not stored, so the last normal position and size stay in the
        // preferences for the next start.
        if (m_window->isMaximized())
            return;
        const QRect bounds = m_window->bounds();
        PreferencesService &prefs = m_preferences;
        prefs.setDouble(SettingKeys::windowX, bounds.left());
        prefs.setDouble(SettingKeys::windowY, bounds.top());
        prefs.setDouble(SettingKeys::windowWidth, bounds.width());
        prefs.setDouble(SettingKeys::windowHeight, bounds.height());
    } catch (...) {
        Log::dev(QStringLiteral("Saving the window bounds failed: %1").arg(describe(std::current_exception())));
    }
}
