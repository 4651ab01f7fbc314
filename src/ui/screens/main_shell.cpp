// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screens/main_shell.h"

#include "core/l10n/i18n.h"
#include "core/providers/locale_notifier.h"
#include "core/providers/navigation_notifier.h"
#include "ui/widgets/language_selector.h"

#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString viewName(AppView view)
{
    switch (view) {
    case AppView::contacts:
        return I18n::tr(QStringLiteral("Contatti"));
    case AppView::campaigns:
        return I18n::tr(QStringLiteral("Storico"));
    case AppView::messageBuilder:
        return I18n::tr(QStringLiteral("Editor"));
    }
    return {};
}

}

MainShell::MainShell(ProviderScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_toolBar(new QToolBar(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("mainShell"));
    m_toolBar->setObjectName(QStringLiteral("shellToolBar"));
    const struct
    {
        AppView view;
        const char *name;
    } buttons[] = {{AppView::contacts, "contactsButton"},
                   {AppView::campaigns, "campaignsButton"},
                   {AppView::messageBuilder, "builderButton"}};
    for (const auto &button : buttons) {
        QAction *action = m_toolBar->addAction(viewName(button.view));
        action->setObjectName(QString::fromLatin1(button.name));
        const AppView view = button.view;
        connect(action, &QAction::triggered, this, [this, view] { m_scope.read(navigationProvider).navigateTo(view); });
    }

    auto *spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_toolBar->addWidget(new LanguageSelector(scope.read(localeProvider), m_toolBar));

    m_status->setObjectName(QStringLiteral("shellStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_status, 1);

    scope.listen<NavigationNotifier>(navigationProvider, this, [this](NavigationNotifier &) { renderStatus(); });
}

void MainShell::renderStatus()
{
    const NavigationState &navigation = m_scope.read(navigationProvider).state();
    QString folder = navigation.selectedFolderId
                         ? I18n::tr(QStringLiteral("Cartella {id}"), {{QStringLiteral("id"), QString::number(*navigation.selectedFolderId)}})
                         : I18n::tr(QStringLiteral("Nessuna cartella selezionata"));
    m_status->setText(viewName(navigation.currentView) + QStringLiteral(" · ") + folder);
}
