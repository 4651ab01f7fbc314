// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_main.h"

#include "app/main_window.h"
#include "app/my_app.h"
#include "core/l10n/i18n.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_scope.h"
#include "core/foundation/app_path_service.h"
#include "core/services/auth_service.h"
#include "core/services/scheduled_campaigns_service.h"
#include "core/foundation/preferences_service.h"
#include "core/services/update_check_service.h"
#include "core/services/window_lifecycle_service.h"
#include "core/foundation/assets.h"
#include "core/foundation/log.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/scheduling_dialogs.h"

#include <QApplication>

namespace corvane {

namespace {

void logFailure(const char *group)
{
    Log::dev(QStringLiteral("Start-up, %1: %2")
                 .arg(QString::fromUtf8(group), AsyncError::from(std::current_exception()).message));
}

// Settings, then the installation identity, then the update check, which nobody waits for.
// A failure skips the rest of the group.
QCoro::Task<> loadSettingsAndIdentity()
{
    try {
        PreferencesService::instance().init();
        co_await AuthService::instance().getInstallationGuid();
        UpdateCheckService::instance().checkServer();
    } catch (...) {
        logFailure("settings and identity");
    }
}

// The start-up sequence. Each group stops at its own first error and start-up goes on: the
// window and the root view are always reached. (The database needs no factory: SQLite runs in
// this process.)
QCoro::Task<> startUp(MainWindow &window, ProviderScope &scope)
{
    try {
        AppPathService::migrateLegacyDirectories();
    } catch (...) {
        logFailure("application folder");
    }
    co_await loadSettingsAndIdentity();
    try {
        I18n::instance().load(I18n::instance().resolvePreferredLanguage());
    } catch (...) {
        logFailure("language");
    }
    try {
        WindowLifecycleService::instance().init();
    } catch (...) {
        logFailure("window");
    }
    window.setCentralWidget(new MyApp(scope));
}

}

int runApplication(MainWindow &window)
{
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    QtScreenSource screens;
    WindowLifecycleService::instance().attach(&window, &screens);
    WindowLifecycleService::instance().setCloseConfirmation(
        [] { return ScheduledCampaignsService::instance().countWaiting(); }, &confirmCloseWithScheduledCampaigns);
    AppTheme::loadFonts(Assets::path(QStringLiteral("fonts")));
    ProviderScope scope;
    AppNotify::setHost(&window);
    QObject::connect(&UpdateCheckService::instance(), &UpdateCheckService::updateAvailable, &window,
                     [](const QString &message, const QString &actionLabel) {
                         AppNotify::info(message, actionLabel, [] { UpdateCheckService::openDownloadPage(); });
                     });
    startUp(window, scope);
    const int code = QApplication::exec();
    // The root view refers to the scope: it goes first.
    delete window.takeCentralWidget();
    WindowLifecycleService::instance().attach(nullptr, nullptr);
    return code;
}

}
