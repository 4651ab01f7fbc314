// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_main.h"

#include "app/application_designer_services.h"
#include "app/application_screens.h"
#include "app/application_shell_dialogs.h"
#include "app/main_window.h"
#include "app/my_app.h"
#include "core/database/db_helper.h"
#include "core/foundation/clock.h"
#include "core/services/application_background_work.h"
#include "core/services/background_activity.h"
#include "core/services/background_services_manager.h"
#include "core/services/backup_restore_service.h"
#include "core/services/scheduled_campaigns_service.h"
#include "core/services/sending_service.h"
#include "core/services/user_profile.h"
#include "ui/shell/shell_context.h"
#include "ui/settings/backup_file_prompts.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/profile/profile_picture_source.h"
#include "core/l10n/i18n.h"
#include "core/state/async_value.h"
#include "core/state/provider_scope.h"
#include "core/foundation/app_path_service.h"
#include "core/services/app_services.h"
#include "core/services/auth_service.h"
#include "core/services/scheduled_campaigns_service.h"
#include "core/foundation/preferences_service.h"
#include "core/services/update_check_service.h"
#include "core/services/window_lifecycle_service.h"
#include "core/foundation/assets.h"
#include "core/foundation/log.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_notify.h"
#include "ui/sending/scheduling_dialogs.h"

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
QCoro::Task<> loadSettingsAndIdentity(AppServices &services)
{
    try {
        services.preferences().init();
        co_await services.auth().getInstallationGuid();
        services.updateCheck().checkServer();
    } catch (...) {
        logFailure("settings and identity");
    }
}

// Starts or stops the timed work: the background services and the campaign scheduler. Called
// from destructors, so it never throws.
void switchBackgroundWork(BackgroundServicesManager &manager, ScheduledCampaignsService &scheduler, bool on)
{
    try {
        if (on) {
            manager.startAll();
            scheduler.start();
        } else {
            manager.stopAll();
            scheduler.stop();
        }
    } catch (...) {
        logFailure(on ? "starting the background services" : "stopping the background services");
    }
}

// What the main shell and its windows use besides the containers. Made once the settings are
// loaded: the scheduler's sending service takes its options from them.
struct ShellParts
{
    ShellParts(AppServices &services, ProviderScope &scope, MainWindow &window)
        : work(services.auth(), services.statSync(), services.database())
        , manager(services.preferences(), services.database(), work, Clock::system())
        , scheduler(services.scheduledCampaigns())
        , background([this](bool on) { switchBackgroundWork(manager, scheduler, on); })
        , backupDialogs(DialogPrompts::standard(), &window)
        , backup(services.database(), backupDialogs, background,
                 [&services] { return services.sending().isAnyCampaignRunning(); })
        , profile(services.preferences(), services.auth(), [&services] { services.windowLifecycle().updateWindowTitle(); })
        , dialogs(scope, scheduler)
        , designer(services)
        , screens(services, scheduler, DialogPrompts::standard())
        , context{services.preferences(), DialogPrompts::standard(), background, manager, scheduler,
                  backup, profile, ProfilePictureSource::standard(), dialogs, designer, screens}
    {
    }

    ApplicationBackgroundWork work;
    BackgroundServicesManager manager;
    ScheduledCampaignsService &scheduler;
    BackgroundActivity background;
    BackupFilePrompts backupDialogs;
    BackupRestoreService backup;
    UserProfile profile;
    ApplicationShellDialogs dialogs;
    ApplicationDesignerServices designer;
    ApplicationScreens screens;
    ShellContext context;
};

// The start-up sequence. Each group stops at its own first error and start-up goes on: the
// window and the root view are always reached. (The database needs no factory: SQLite runs in
// this process.)
QCoro::Task<> startUp(MainWindow &window, ProviderScope &scope, std::unique_ptr<ShellParts> &shell)
{
    AppServices &services = scope.services();
    try {
        AppPathService::migrateLegacyDirectories();
    } catch (...) {
        logFailure("application folder");
    }
    co_await loadSettingsAndIdentity(services);
    try {
        services.i18n().load(services.i18n().resolvePreferredLanguage());
    } catch (...) {
        logFailure("language");
    }
    try {
        services.windowLifecycle().init();
    } catch (...) {
        logFailure("window");
    }
    shell = std::make_unique<ShellParts>(services, scope, window);
    window.setCentralWidget(new MyApp(scope, shell->context));
}

}

int runApplication(MainWindow &window)
{
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    // Every shared service is made here, once, and handed down from here.
    AppServices services;
    QtScreenSource screens;
    services.windowLifecycle().attach(&window, &screens);
    services.windowLifecycle().setCloseConfirmation(
        [&services] { return services.scheduledCampaigns().countWaiting(); }, &confirmCloseWithScheduledCampaigns);
    AppTheme::loadFonts(Assets::path(QStringLiteral("fonts")));
    ProviderScope scope(services);
    AppNotify::setHost(&window);
    QObject::connect(&services.updateCheck(), &UpdateCheckService::updateAvailable, &window,
                     [](const QString &message, const QString &actionLabel) {
                         AppNotify::info(message, actionLabel, [] { UpdateCheckService::openDownloadPage(); });
                     });
    std::unique_ptr<ShellParts> shell;
    startUp(window, scope, shell);
    const int code = QApplication::exec();
    // The root view refers to the scope: it goes first.
    delete window.takeCentralWidget();
    // The window outlives the services: it must not call into them any more.
    window.setCloseHandler({});
    services.windowLifecycle().attach(nullptr, nullptr);
    return code;
}

}
