// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screens/main_shell.h"

#include "core/l10n/i18n.h"
#include "core/providers/contacts_notifier.h"
#include "core/providers/folders_notifier.h"
#include "core/providers/locale_notifier.h"
#include "core/providers/navigation_notifier.h"
#include "ui/widgets/language_selector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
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
    , m_folders(new QListWidget(this))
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

    m_folders->setObjectName(QStringLiteral("folderList"));
    m_folders->setFixedWidth(260);
    connect(m_folders, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_scope.read(navigationProvider).selectFolder(item->data(Qt::UserRole).toLongLong());
    });

    m_status->setObjectName(QStringLiteral("shellStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setTextFormat(Qt::PlainText);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_folders);
    body->addWidget(m_status, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addLayout(body, 1);

    scope.listen<FoldersNotifier>(foldersProvider, this, [this](FoldersNotifier &) { renderFolders(); });
    scope.listen<NavigationNotifier>(navigationProvider, this, [this](NavigationNotifier &) { renderStatus(); });
    scope.listen<ContactsNotifier>(contactsProvider, this, [this](ContactsNotifier &) { renderStatus(); });
}

void MainShell::renderFolders()
{
    m_folders->clear();
    const QList<FolderModel> folders = m_scope.read(foldersProvider).state().valueOr({});
    for (const FolderModel &folder : folders) {
        auto *item = new QListWidgetItem(folder.nome, m_folders);
        item->setData(Qt::UserRole, qlonglong(folder.id.value_or(0)));
    }
    renderStatus();
}

void MainShell::renderStatus()
{
    const NavigationState &navigation = m_scope.read(navigationProvider).state();
    QString folder = I18n::tr(QStringLiteral("Nessuna cartella selezionata"));
    if (navigation.selectedFolderId) {
        folder = I18n::tr(QStringLiteral("Cartella {id}"), {{QStringLiteral("id"), QString::number(*navigation.selectedFolderId)}});
        for (int row = 0; row < m_folders->count(); ++row) {
            QListWidgetItem *item = m_folders->item(row);
            const bool selected = item->data(Qt::UserRole).toLongLong() == *navigation.selectedFolderId;
            item->setSelected(selected);
            if (selected)
                folder = item->text();
        }
    } else {
        m_folders->clearSelection();
    }
    QString text = viewName(navigation.currentView) + QStringLiteral(" · ") + folder;
    if (const QList<ContactModel> *contacts = m_scope.read(contactsProvider).state().value())
        text += QStringLiteral(" · ")
                + I18n::tr(QStringLiteral("{count} contatti"), {{QStringLiteral("count"), QString::number(contacts->size())}});
    m_status->setText(text);
}
