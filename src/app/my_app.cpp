// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/my_app.h"

#include "core/contacts/disposable_domains_service.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/state/async_value.h"
#include "core/l10n/quill_localizations.h"
#include "core/state/auth_notifier.h"
#include "core/state/locale_notifier.h"
#include "ui/shell/main_shell.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Fills the disposable-domain table from the shipped list when the list is newer than what the
// table holds: off the event loop, after the start-up bootstrap has opened the database.
QCoro::Task<> refreshDisposableDomains(DisposableDomainsService &service)
{
    try {
        QElapsedTimer elapsed;
        elapsed.start();
        QCoro::Task<std::optional<int>> loading = service.loadShippedList();
        if (const std::optional<int> loaded = co_await std::move(loading))
            Log::dev(QStringLiteral("Disposable domains: %1 loaded in %2 ms").arg(*loaded).arg(elapsed.elapsed()));
    } catch (...) {
        Log::dev(QStringLiteral("Disposable domains: ") + AsyncError::from(std::current_exception()).message);
    }
}

}

MyApp::MyApp(ProviderScope &scope, ShellContext &context, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_context(context)
    , m_theme(new ThemeController(scope, this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("myApp"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // A write that a container could not make is never silent, even where the operation
    // itself reports nothing to its caller.
    connect(&scope, &ProviderScope::operationFailed, this, [](const QString &message) { AppNotify::error(message); });
    scope.listen<LocaleNotifier>(localeProvider, this, [this](LocaleNotifier &) { rebuild(); }, false);
    rebuild();
    // Nothing has read the start-up state yet: its bootstrap starts once the spinner has been
    // painted, so the spinner is what the user sees while it runs. Should no paint come (a
    // root view never shown), a timer starts it all the same.
    QTimer::singleShot(1000, this, &MyApp::watchStartUpState);
}

bool MyApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_home && !m_watching)
        QTimer::singleShot(0, this, &MyApp::watchStartUpState);
    return QWidget::eventFilter(watched, event);
}

void MyApp::watchStartUpState()
{
    if (m_watching)
        return;
    m_watching = true;
    m_scope.listen<AuthNotifier>(authProvider, this, [this](AuthNotifier &auth) {
        // The bootstrap has just re-read the settings: the language may differ now.
        const bool loading = auth.state().isLoading;
        const bool loadingChanged = m_wasLoading && *m_wasLoading != loading;
        m_wasLoading = loading;
        if (loadingChanged)
            m_scope.read(localeProvider).reloadFromPreferences();
        if (!loading && !m_disposableListChecked) {
            m_disposableListChecked = true;
            refreshDisposableDomains(m_scope.services().disposableDomains());
        }
        rebuild();
    });
}

void MyApp::rebuild()
{
    applyLocale();
    const bool loading = !m_watching || m_scope.read(authProvider).state().isLoading;
    const QString key = loading ? QStringLiteral("loading")
                                : QStringLiteral("lang_") + m_scope.services().i18n().currentLanguage().code;
    if (key == m_homeKey)
        return;
    m_homeKey = key;

    // The old home may be the sender of the change that got us here (the language menu sits
    // in the shell): take it off screen now and delete it once control is back in the loop.
    if (m_home) {
        m_layout->removeWidget(m_home);
        m_home->hide();
        m_home->deleteLater();
    }
    if (loading) {
        auto *page = new QWidget(this);
        page->setObjectName(QStringLiteral("loadingPage"));
        auto *centre = new QVBoxLayout(page);
        centre->addWidget(new BusySpinner(page), 0, Qt::AlignCenter);
        page->installEventFilter(this);
        m_home = page;
    } else {
        m_home = new MainShell(m_scope, m_context, this);
    }
    m_layout->addWidget(m_home);
    m_home->show();
    Q_EMIT homeChanged(m_home);
}

void MyApp::applyLocale()
{
    const AppLanguage &language = m_scope.services().i18n().currentLanguage();
    if (language.code == m_localeCode)
        return;
    m_localeCode = language.code;
    const QLocale locale = language.locale();
    QLocale::setDefault(locale);
    m_localizations.load(locale);
}

}
