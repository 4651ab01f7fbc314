// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/contact_dialogs_menu.h"

#include "core/contacts/contact_history.h"
#include "core/contacts/contact_verification.h"
#include "core/contacts/disposable_domains_service.h"
#include "core/foundation/clock.h"
#include "core/foundation/preferences_service.h"
#include "core/l10n/i18n.h"
#include "core/providers/contacts_notifier.h"
#include "core/providers/navigation_notifier.h"
#include "core/providers/provider_scope.h"
#include "core/services/app_services.h"
#include "ui/contacts/contact_details_panel.h"
#include "ui/contacts/contact_edit_dialog.h"
#include "ui/contacts/contact_form_fields.h"
#include "ui/contacts/list_verification_dialog.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/date_time_pickers.h"
#include "ui/widgets/user_action.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

namespace corvane {

namespace {

// Adds entries to an existing menu for creating, editing, showing and verifying contacts. Each
// click works on the contact list as the provider holds it at that moment, and a list without a
// value counts as empty. Editing and details take a single contact, while verification takes the
// whole list. The forms and the verification run as coroutines through runUserAction; the details
// go into a dock that is kept between calls.
QList<ContactModel> listedContacts(ProviderScope &scope)
{
    const QList<ContactModel> *list = scope.read(contactsProvider).state().value();
    return list ? *list : QList<ContactModel>();
}

// The first contact marked as selected wins, and without a mark the first of the list is taken.
// With A, B and C listed and B and C marked, the result is B; with no marks it is A. An empty list
// shows a warning and returns nothing.
std::optional<ContactModel> chosenContact(ProviderScope &scope)
{
    const QList<ContactModel> contacts = listedContacts(scope);
    for (const ContactModel &contact : contacts) {
        if (contact.selezionato)
            return contact;
    }
    if (contacts.isEmpty()) {
        AppNotify::warning(I18n::tr(QStringLiteral("Nessun contatto nell'elenco")));
        return std::nullopt;
    }
    return contacts.first();
}

ContactEditDialog::Services formServices(ProviderScope &scope)
{
    return {scope.read(contactsProvider), scope.read(navigationProvider), Clock::system(), DateTimePickers::standard(),
            CountryPicker::standard()};
}

// The details panel stands in a dock at the window's right until the contacts screen shows it.
void showDetails(QMainWindow &window, ProviderScope &scope, const ContactModel &contact)
{
    static ContactHistoryStore store(scope.services().database());
    static QPointer<QDockWidget> dock;
    static QPointer<ContactDetailsPanel> panel;
    // The dock is reused only while both widgets exist and it belongs to this window. A QPointer
    // turns null when its object is deleted, so after a close the next call builds a new dock.
    if (dock && panel && dock->parent() == &window) {
        panel->setContact(contact);
        dock->show();
        return;
    }
    dock = new QDockWidget(&window);
    dock->setObjectName(QStringLiteral("contactDetailsDock"));
    // An empty widget as title bar replaces the one Qt would draw.
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // The closing callback gets a pointer of its own, because the static one may point to a newer
    // dock by then. It uses deleteLater since the panel is a child of the dock and would otherwise
    // be destroyed while its own code is still calling.
    QPointer<QDockWidget> shown = dock;
    panel = new ContactDetailsPanel(store, contact, [shown] {
        if (shown)
            shown->deleteLater();
    });
    dock->setWidget(panel);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
}
}

void addContactDialogs(QMenu &menu, QMainWindow &window, ProviderScope &scope)
{
    menu.addSeparator();
    QAction *add = menu.addAction(I18n::tr(QStringLiteral("Nuovo Contatto")));
    add->setObjectName(QStringLiteral("newContactAction"));
    QObject::connect(add, &QAction::triggered, &window, [&window, &scope] {
        // No contact means a form for a new one; the edit entry passes the chosen contact instead.
        runUserAction(ContactEditDialog::openFor(formServices(scope), std::nullopt, &window));
    });
    QAction *edit = menu.addAction(I18n::tr(QStringLiteral("Modifica Contatto")));
    edit->setObjectName(QStringLiteral("editContactAction"));
    QObject::connect(edit, &QAction::triggered, &window, [&window, &scope] {
        if (const std::optional<ContactModel> contact = chosenContact(scope))
            runUserAction(ContactEditDialog::openFor(formServices(scope), contact, &window));
    });
    QAction *info = menu.addAction(I18n::tr(QStringLiteral("Info Contatto")));
    info->setObjectName(QStringLiteral("contactInfoAction"));
    QObject::connect(info, &QAction::triggered, &window, [&window, &scope] {
        if (const std::optional<ContactModel> contact = chosenContact(scope))
            showDetails(window, scope, *contact);
    });
    QAction *verify = menu.addAction(I18n::tr(QStringLiteral("Verifica contatti")));
    verify->setObjectName(QStringLiteral("verifyContactsAction"));
    QObject::connect(verify, &QAction::triggered, &window, [&window, &scope] {
        AppServices &services = scope.services();
        // listedContacts returns a list by value, so the run checks the contacts that were listed
        // at the click.
        auto *run = new ContactVerification(
            listedContacts(scope), {scope.read(contactsProvider), services.disposableDomains(), services.http(),
                                    DnsVerificationService::Options::fromPreferences(services.preferences()), Clock::system()});
        // Captures nothing and takes the dialog as a parameter: the lambda is gone when the click
        // handler returns, but parameters live on in the coroutine's frame while the verification
        // runs.
        auto task = [](ListVerificationDialog *dialog) -> QCoro::Task<> {
            DialogHandle handle(dialog);
            co_await handle->run();
        };
        runUserAction(task(new ListVerificationDialog(run, &window)));
    });
}

}
