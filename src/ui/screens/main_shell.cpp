// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screens/main_shell.h"

#include "core/l10n/i18n.h"
#include "core/providers/contacts_notifier.h"
#include "core/providers/folders_notifier.h"
#include "core/providers/locale_notifier.h"
#include "core/providers/navigation_notifier.h"
#include "ui/contacts/contacts_view.h"
#include "ui/sidebar/sidebar_widget.h"
#include "ui/widgets/language_selector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The same labels name the toolbar buttons and open the status line, so a screen reads alike in
// both places. The texts are looked up through I18n::tr on each call and not cached.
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
    // Reached only by a value outside the three enumerators; the caller then gets a null string.
    return {};
}

}

// The toolbar, sidebar and status label exist before the body runs, while the contacts view is
// made in the body, just before it joins the layout. The scope is kept by reference and read again
// on later clicks and renders, so it must outlive the shell.
MainShell::MainShell(ProviderScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_toolBar(new QToolBar(this))
    , m_sidebar(new SidebarWidget(scope, this))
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
        // Copied by value because the action's lambda runs long after the local button table is
        // gone.
        const AppView view = button.view;
        connect(action, &QAction::triggered, this, [this, view] { m_scope.read(navigationProvider).navigateTo(view); });
    }
    // The expanding empty widget takes the spare width and so pushes the language selector to the
    // far end of the toolbar.
    auto *spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_toolBar->addWidget(new LanguageSelector(scope.read(localeProvider), m_toolBar));

    m_sidebar->setFixedWidth(280);

    m_status->setObjectName(QStringLiteral("shellStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    // Folder names are shown in this label, so anything in them that looks like markup must appear
    // as typed.
    m_status->setTextFormat(Qt::PlainText);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_sidebar);
    m_contacts = new ContactsView(scope, ContactsView::standardTools(scope), this);
    body->addWidget(m_contacts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_status);
    layout->addLayout(body, 1);

    // The line mixes data from three containers, so a change in each one rebuilds it.
    scope.listen<FoldersNotifier>(foldersProvider, this, [this](FoldersNotifier &) { renderStatus(); });
    scope.listen<NavigationNotifier>(navigationProvider, this, [this](NavigationNotifier &) { renderStatus(); });
    scope.listen<ContactsNotifier>(contactsProvider, this, [this](ContactsNotifier &) { renderStatus(); });
}

// Rebuilds the whole line from current state. Folder 7 without a known name and 12 loaded contacts
// give, in the source language, "Contatti · Cartella 7 · 12 contatti".
void MainShell::renderStatus()
{
    const NavigationState &navigation = m_scope.read(navigationProvider).state();
    QString folder = I18n::tr(QStringLiteral("Nessuna cartella selezionata"));
    if (navigation.selectedFolderId) {
        // The id stands in until the folder list holds a match; with no list loaded, valueOr gives
        // an empty one and the loop changes nothing.
        folder = I18n::tr(QStringLiteral("Cartella {id}"), {{QStringLiteral("id"), QString::number(*navigation.selectedFolderId)}});
        for (const FolderModel &each : m_scope.read(foldersProvider).state().valueOr({}))
            if (each.id == navigation.selectedFolderId)
                folder = each.nome;
    }
    QString text = viewName(navigation.currentView) + QStringLiteral(" · ") + folder;
    // Without a loaded contact list the count is left out, so that it is not mistaken for zero
    // contacts.
    if (const QList<ContactModel> *contacts = m_scope.read(contactsProvider).state().value())
        text += QStringLiteral(" · ")
                + I18n::tr(QStringLiteral("{count} contatti"), {{QStringLiteral("count"), QString::number(contacts->size())}});
    m_status->setText(text);
}
