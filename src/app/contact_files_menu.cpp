// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/contact_files_menu.h"

#include "core/import_export/stored_export_contacts.h"
#include "core/l10n/i18n.h"
#include "core/providers/contacts_notifier.h"
#include "core/providers/folders_notifier.h"
#include "core/providers/navigation_notifier.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/export_contacts_dialog.h"
#include "ui/widgets/import_wizard_dialog.h"
#include "ui/widgets/user_action.h"

#include <QMainWindow>
#include <QMenuBar>

namespace corvane {

// Adds a menu to the window's menu bar with two entries, one starting the contact import and one
// the export. Both handlers work the same way: on each click they read the navigation, folders and
// contacts notifiers from the scope, and hand the resulting task to runUserAction. The handlers
// hold the window and the scope by reference; the connections end with the window, so the scope
// has to outlive it.
void installContactFilesMenu(QMainWindow &window, ProviderScope &scope)
{
    QMenu *menu = window.menuBar()->addMenu(I18n::tr(QStringLiteral("Contatti")));
    menu->setObjectName(QStringLiteral("contactFilesMenu"));
    QAction *importAction = menu->addAction(I18n::tr(QStringLiteral("Importa Contatti")));
    importAction->setObjectName(QStringLiteral("importContactsAction"));
    QObject::connect(importAction, &QAction::triggered, &window,
                     [&window, &scope] {
        runUserAction(importContactsFromFile({scope.read(navigationProvider), scope.read(foldersProvider), scope.read(contactsProvider)},
                                             DialogPrompts::standard(), &window));
    });
    QAction *exportAction = menu->addAction(I18n::tr(QStringLiteral("Esporta Contatti")));
    exportAction->setObjectName(QStringLiteral("exportContactsAction"));
    QObject::connect(exportAction, &QAction::triggered, &window, [&window, &scope] {
        // Built at the first export click and kept until the program ends, so later exports share
        // it and the object is still there after this handler has returned.
        static StoredExportContacts stored;
        runUserAction(exportContacts({scope.read(navigationProvider), scope.read(foldersProvider), scope.read(contactsProvider)},
                                     stored, DialogPrompts::standard(), &window));
    });
}

}
