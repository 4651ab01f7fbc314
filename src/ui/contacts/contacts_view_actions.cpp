// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contacts_view.h"

#include "core/contacts/contact_verification.h"
#include "core/database/system_folders.h"
#include "core/l10n/i18n.h"
#include "core/state/contacts_count_notifier.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/state/provider_scope.h"
#include "ui/contacts/contact_action_dialogs.h"
#include "ui/contacts/contact_edit_dialog.h"
#include "ui/contacts/list_verification_dialog.h"
#include "ui/sidebar/folder_edit_dialog.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/progress_card.h"

// --- Actions: what the screen's buttons start, the questions and dialogs before a change and
// the change through the containers.

QCoro::Task<> ContactsView::moveSelected()
{
    // Read before the dialog opens and used again after it, so the move names the folder the user
    // started from.
    const std::optional<qint64> source = currentFolderId();
    MoveContactsDialog::Inputs inputs{source, folderList(), m_scope.read(contactsCountProvider).countsOrEmpty()};
    // Every awaited call is started in a statement of its own: GCC 12 destroys the temporary
    // arguments of a call inside a co_await expression twice.
    auto choosing = MoveContactsDialog::choose(std::move(inputs), this);
    const std::optional<MoveTarget> target = co_await std::move(choosing);
    // No target means that no folder was chosen, and the selection stays where it is.
    if (target)
        m_scope.read(contactsProvider).moveSelectedContactsToFolder(target->folderId, source);
}

QCoro::Task<> ContactsView::deleteSelected()
{
    // The screen may be destroyed while the question is open, and the coroutine then resumes
    // without it. After the wait only this pointer tells whether members may still be used.
    QPointer<ContactsView> self(this);
    // The folder decides only the wording of the question. The container gets the same call in
    // both cases.
    const bool inTrash = currentFolderId() == SystemFolders::trashFolderId;
    ConfirmDialog::Inputs question;
    question.glyph = AppIcons::Glyph::trash;
    if (inTrash) {
        question.title = I18n::tr(QStringLiteral("Elimina Contatti Permanentemente"));
        question.text = I18n::tr(QStringLiteral("Sei sicuro di voler eliminare permanentemente tutti i contatti selezionati dal "
                                                "database? Questa operazione non può essere annullata."));
        question.confirmLabel = I18n::tr(QStringLiteral("Elimina Definitivamente"));
    } else {
        question.title = I18n::tr(QStringLiteral("Sposta Contatti nel Cestino"));
        question.text = I18n::tr(QStringLiteral("Sei sicuro di voler spostare tutti i contatti selezionati nel Cestino?"));
        question.confirmLabel = I18n::tr(QStringLiteral("Sposta nel Cestino"));
    }
    auto asking = m_tools.prompts.confirm(std::move(question), this);
    const bool confirmed = co_await std::move(asking);
    if (confirmed && self)
        self->m_scope.read(contactsProvider).deleteSelectedContacts();
}

QCoro::Task<> ContactsView::deleteHighlighted()
{
    if (!m_highlightedId)
        co_return;
    QPointer<ContactsView> self(this);
    // Copied before the question, because the highlight may change while it is open; the contact
    // that was asked about is the one deleted.
    const qint64 id = *m_highlightedId;
    // Only the trash asks first. In other folders nothing is awaited, and the deletion starts at
    // once.
    if (currentFolderId() == SystemFolders::trashFolderId) {
        ConfirmDialog::Inputs question;
        question.glyph = AppIcons::Glyph::trash;
        question.title = I18n::tr(QStringLiteral("Elimina Contatto Permanentemente"));
        question.text = I18n::tr(QStringLiteral("Sei sicuro di voler eliminare permanentemente questo contatto dal database? "
                                                "Questa operazione non può essere annullata."));
        question.confirmLabel = I18n::tr(QStringLiteral("Elimina Definitivamente"));
        auto asking = m_tools.prompts.confirm(std::move(question), this);
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self)
            co_return;
    }
    // If deleteContact() throws, forgetContact() is not reached, so the highlight and the panel
    // still show the contact.
    self->m_scope.read(contactsProvider).deleteContact(id);
    self->forgetContact(id);
}

QCoro::Task<> ContactsView::restoreHighlighted()
{
    if (!m_highlightedId)
        co_return;
    // The id is kept for forgetContact(), which needs it after the container has done the
    // restoring.
    const qint64 id = *m_highlightedId;
    m_scope.read(contactsProvider).restoreContacts({id});
    forgetContact(id);
}

void ContactsView::forgetContact(qint64 id)
{
    // The panel may show another contact than this one and then stays open. The highlight is
    // dropped whichever contact it marks.
    if (m_panel && m_panel->contact().id == id)
        closeDetails();
    highlight(std::nullopt);
}

QCoro::Task<> ContactsView::restoreAllTrash()
{
    QPointer<ContactsView> self(this);
    ConfirmDialog::Inputs question;
    question.glyph = AppIcons::Glyph::restore;
    question.title = I18n::tr(QStringLiteral("Ripristina tutto"));
    question.text = I18n::tr(QStringLiteral("Sei sicuro di voler ripristinare tutti i contatti presenti nel Cestino rimettendoli "
                                            "nelle rispettive cartelle originarie?"));
    // The questions that delete leave the kind at its default; only this restoring one sets it.
    question.kind = ConfirmDialog::Kind::accent;
    question.confirmLabel = I18n::tr(QStringLiteral("Ripristina tutto"));
    auto asking = m_tools.prompts.confirm(std::move(question), this);
    const bool confirmed = co_await std::move(asking);
    // The container acts only after a yes and while the screen still exists; a refusal leaves the
    // trash as it was.
    if (confirmed && self)
        self->m_scope.read(contactsProvider).restoreAllFromTrash();
}

QCoro::Task<> ContactsView::emptyTrash()
{
    QPointer<ContactsView> self(this);
    ConfirmDialog::Inputs question;
    question.glyph = AppIcons::Glyph::trash;
    question.title = I18n::tr(QStringLiteral("Svuota Cestino"));
    question.text = I18n::tr(QStringLiteral("Sei sicuro di voler eliminare permanentemente tutti i contatti presenti nel "
                                            "Cestino? Questa operazione non può essere annullata."));
    question.confirmLabel = I18n::tr(QStringLiteral("Svuota Cestino"));
    auto asking = m_tools.prompts.confirm(std::move(question), this);
    const bool confirmed = co_await std::move(asking);
    // Works on the whole trash, whatever is selected or highlighted, so neither is read here.
    if (confirmed && self)
        self->m_scope.read(contactsProvider).emptyTrash();
}

QCoro::Task<> ContactsView::cleanBlockList()
{
    QPointer<ContactsView> self(this);
    // Declared outside the inner block because it is needed after it. The block's end destroys the
    // card's guard before any of the dialogs below opens.
    BlockListCleaningStats stats;
    {
        // Modal and without a way to close it: no other action starts while the check reads.
        ProgressCard::Guard card(co_await ProgressCard::open(I18n::tr(QStringLiteral("Verifica corrispondenze Block List...")), this));
        // Opening the card is a wait too, so the screen is checked before m_scope is touched.
        if (!self)
            co_return;
        auto checking = m_scope.read(contactsProvider).checkBlockListCleaningStats();
        stats = co_await std::move(checking);
    }
    // The screen went while the check ran (a change of language rebuilds it): nothing to show.
    if (!self || !self->isVisible())
        co_return;
    // The cases go from the least to work on to the most: nothing selected shows the help; 5
    // selected with 0 matches says that none was found; only real matches lead to the
    // confirmation.
    if (stats.selectedCount == 0) {
        auto helping = BlockListCleaningDialogs::showHelp(this);
        co_await std::move(helping);
        co_return;
    }
    if (stats.blockListMatches == 0) {
        auto telling = BlockListCleaningDialogs::showNoMatch(m_tools.prompts, stats.selectedCount, this);
        co_await std::move(telling);
        co_return;
    }
    auto confirming = BlockListCleaningDialogs::confirm(stats, this);
    const std::optional<BlockListCleaningDialogs::Options> options = co_await std::move(confirming);
    // Empty options mean that the user did not confirm, and nothing has been changed up to this
    // point.
    if (!options || !self)
        co_return;
    const CleanBlockListResult result =
        self->m_scope.read(contactsProvider).cleanBlockListFromOtherSelectedContacts(options->reOptIn, options->deselect);
    // The number comes from the cleaning's result and not from the earlier check, so the message
    // states what was really deleted.
    AppNotify::success(I18n::tr(QStringLiteral("Pulizia completata: {count} contatti eliminati dalla Block List. I contatti nel "
                                               "gruppo sono ora attivi e validi."),
                                {{QStringLiteral("count"), QString::number(result.deletedCount)}}));
}

ContactEditDialog::Services ContactsView::formServices()
{
    // The values are matched by position, so their order has to follow the fields of Services.
    return {m_scope.read(contactsProvider), m_scope.read(navigationProvider), m_tools.clock, m_tools.pickers, m_tools.countries};
}

QCoro::Task<> ContactsView::editHighlighted()
{
    // An empty contact makes openFor() show the form for a new one, as addContact() does. The
    // check below therefore keeps a highlight without a loaded row from opening an add form.
    const std::optional<ContactModel> contact = loadedContact(m_highlightedId);
    if (!contact)
        co_return;
    auto editing = ContactEditDialog::openFor(formServices(), contact, this);
    co_await std::move(editing);
}

QCoro::Task<> ContactsView::addContact()
{
    auto adding = ContactEditDialog::openFor(formServices(), std::nullopt, this);
    co_await std::move(adding);
}

QCoro::Task<> ContactsView::editCurrentFolder()
{
    // Empty for all contacts and for ids below 1, where there is no folder to edit.
    const std::optional<FolderModel> folder = currentFolder();
    if (!folder)
        co_return;
    auto editing = FolderEditDialog::present(FolderEditDialog::Mode::editWithoutParent, m_scope.read(foldersProvider), folder, this);
    co_await std::move(editing);
}

QCoro::Task<> ContactsView::verifyContacts()
{
    // Without an argument this takes the listed contacts regardless of selection, whereas
    // campaignHandOff() passes true for the selected ones.
    const QList<ContactModel> contacts = m_scope.read(contactsProvider).listedContacts();
    // Calling an empty std::function throws, so the factory is tested before it is used.
    if (contacts.isEmpty() || !m_tools.verification)
        co_return;
    DialogHandle handle(new ListVerificationDialog(m_tools.verification(contacts), this));
    co_await handle->run();
}

QCoro::Task<> ContactsView::manageColumns()
{
    QPointer<ContactsView> self(this);
    // Changes come back through the callback, not as a result of run(). Each goes through
    // setLayout(), which applies and saves it at once.
    DialogHandle handle(new ManageColumnsDialog(m_layout, [self](const ContactGridLayout &layout) {
        if (self)
            self->setLayout(layout);
    }, this));
    co_await handle->run();
}

QCoro::Task<> ContactsView::sendNewsletter()
{
    // The same conditions that render() uses for the button are tested again here, so a call from
    // elsewhere is held to them too.
    if (!m_tools.openCampaignWizard || folderRefusesCampaign(currentFolderId()))
        co_return;
    CampaignHandOff handOff = campaignHandOff();
    // Tested on the hand-off itself: contacts or a folder id from 1 up must be there. Folder 12
    // without a selection goes on; all contacts without one stops here.
    if (handOff.selectedContacts.isEmpty() && (!handOff.folderId || *handOff.folderId <= 0))
        co_return;
    auto opening = m_tools.openCampaignWizard(std::move(handOff), this);
    co_await std::move(opening);
}
