// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_main.h"

#include "app/placeholder_menu.h"
#include "core/database/db_helper.h"
#include "core/l10n/i18n.h"
#include "core/l10n/quill_localizations.h"
#include "core/providers/locale_notifier.h"
#include "core/services/auth_service.h"
#include "core/services/preferences_service.h"
#include "core/services/update_check_service.h"
#include "core/utils/assets.h"
#include "core/utils/log.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/language_selector.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

namespace corvane {

namespace {

// Creates or migrates the database before the first window; a failure is logged and the
// window opens anyway.
void openDatabase()
{
    try {
        DbHelper::instance().database();
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("[DB] Apertura del database fallita: ") + QString::fromUtf8(error.what()));
    }
}

// The installation identity, then the update check; nothing waits for them.
QCoro::Task<> checkIdentityAndUpdates()
{
    try {
        co_await AuthService::instance().getInstallationGuid();
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Start-up: installation identity failed: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    co_await UpdateCheckService::instance().checkServer();
}

// Settings, identity and update check; then the language (Italian when that fails).
void loadSettingsAndLanguage()
{
    try {
        PreferencesService::instance().init();
        checkIdentityAndUpdates();
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Start-up: settings failed: ") + QString::fromUtf8(error.what()));
    }
    try {
        I18n::instance().load(I18n::instance().resolvePreferredLanguage());
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Start-up: language failed: ") + QString::fromUtf8(error.what()));
    }
}

// Stands in for the main shell until it exists: rebuilt from scratch on every language change.
void showPlaceholder(QMainWindow &window)
{
    auto *placeholder = new QLabel(I18n::tr(QStringLiteral("Benvenuto in {app}"), {{QStringLiteral("app"), QStringLiteral("Corvane")}}));
    placeholder->setObjectName(QStringLiteral("placeholderLabel"));
    placeholder->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(placeholder);
    QuillLocalizationsWithFallback::instance().load(I18n::instance().currentLanguage().locale());
}

}

int runMainWindow()
{
    ProviderScope scope;
    ThemeController theme(scope);
    QMainWindow window;
    window.setObjectName(QStringLiteral("mainWindow"));
    window.setWindowTitle(QStringLiteral("Corvane"));
    window.setMinimumSize(950, 700);
    window.resize(1280, 800);
    auto *toolbar = window.addToolBar(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    LocaleNotifier &locale = scope.read(localeProvider);
    toolbar->addWidget(new LanguageSelector(locale));
    scope.listen<LocaleNotifier>(localeProvider, &window, [&window](LocaleNotifier &) { showPlaceholder(window); });
    QObject::connect(&UpdateCheckService::instance(), &UpdateCheckService::updateAvailable, &window,
                     [](const QString &message, const QString &actionLabel) {
                         AppNotify::info(message, actionLabel, [] { UpdateCheckService::openDownloadPage(); });
                     });
    installPlaceholderMenu(window, scope);
    AppNotify::setHost(&window);
    window.show();
    return QApplication::exec();
}

int appMain(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    loadSettingsAndLanguage();
    AppTheme::loadFonts(Assets::path(QStringLiteral("fonts")));
    openDatabase();
    const int code = runMainWindow();
    DbHelper::instance().close();
    return code;
}

}
