// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contacts_view.h"

#include "core/database/system_folders.h"
#include "core/l10n/i18n.h"
#include "core/state/contacts_count_notifier.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/state/provider_scope.h"
#include "ui/contacts/contact_details_panel.h"
#include "ui/contacts/contact_grid_model.h"
#include "ui/contacts/contact_grid_view.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/user_action.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A frame that keeps a press on its empty parts from reaching the screen (which clears the
// highlight there).
class PressCatcher : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

}

// m_layout is loaded through the member m_tools, because the parameter has been moved from by
// then. This relies on m_tools being declared before m_layout in the header, since members are
// initialised in declaration order.
ContactsView::ContactsView(ProviderScope &scope, Tools tools, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_tools(std::move(tools))
    , m_layout(ContactGridLayout::load(m_tools.preferences))
{
    setObjectName(QStringLiteral("contactsView"));
    // The model's callbacks keep this reference, and so do the lambdas in connectBars(), so the
    // container has to outlive the screen.
    ContactsNotifier &contacts = scope.read(contactsProvider);
    m_model = new ContactGridModel(
        {.read = [&contacts](const QList<qint64> &ids) { return contacts.contactsByIds(ids); },
         .update = [&contacts](const ContactModel &contact) { return contacts.updateContact(contact); },
         .select = [&contacts](qint64 id, bool selected) { contacts.toggleSelection(id, selected); }},
        this);
    // The stored sort reaches the container before any listener is connected, so this call cannot
    // start render() while the widgets are still unbuilt.
    contacts.setSort(m_layout.sortColumn, m_layout.sortAscending);
    m_grid = new ContactGridView(*m_model, m_tools.clock, m_tools.pickers, this);
    m_grid->applyLayout(m_layout);

    // A single-shot timer that is started again begins its 400 ms anew. Typing one letter at 0 ms
    // and another at 300 ms gives one search, at 700 ms.
    m_searchPause = new QTimer(this);
    m_searchPause->setSingleShot(true);
    m_searchPause->setInterval(searchPauseMs);

    auto *spinnerPage = new QWidget(this);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new BusySpinner(spinnerPage), 0, Qt::AlignCenter);
    m_spinnerPage = spinnerPage;
    m_stateText = new QLabel(this);
    m_stateText->setObjectName(QStringLiteral("gridStateText"));
    m_stateText->setAlignment(Qt::AlignCenter);
    m_gridArea = new QStackedWidget(this);
    m_gridArea->addWidget(m_spinnerPage);
    m_gridArea->addWidget(m_stateText);
    m_gridArea->addWidget(m_grid);

    // Both bars must exist before connectBars() and followSearch(), which use them without a null
    // check.
    m_toolbar = new ContactsToolbar(this);
    m_actionBar = new ContactsActionBar(this);
    connectBars();
    followSearch();
    m_panelSlot = new PressCatcher(this);
    auto *panelLayout = new QVBoxLayout(m_panelSlot);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // The slot stays hidden until showDetails() puts a panel in it, so the grid has the full width
    // until then.
    m_panelSlot->hide();

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Stretch 1 gives the grid area all the spare height, while the action bar keeps its own.
    column->addWidget(m_gridArea, 1);
    column->addWidget(m_actionBar);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(column, 1);
    row->addWidget(m_panelSlot);
    auto *screen = new QVBoxLayout(this);
    screen->setContentsMargins(0, 0, 0, 0);
    screen->setSpacing(0);
    screen->addWidget(m_toolbar);
    screen->addLayout(row, 1);

    // The contact is copied before highlight(), which renders and hands the model its listing
    // again. A press moves an open panel to the pressed contact but never opens one; that is left
    // to the contact info button.
    connect(m_grid, &ContactGridView::rowPressed, this, [this](int row) {
        const ContactModel contact = m_model->contactAt(row);
        highlight(contact.id);
        if (m_panel && contact.id != m_panel->contact().id)
            showDetails(contact);
    });
    // An edit saved in the grid also refreshes the panel, but only when the panel shows that same
    // contact.
    connect(m_grid, &ContactGridView::rowSaved, this, [this](const ContactModel &contact) {
        if (m_panel && m_panel->contact().id == contact.id)
            m_panel->setContact(contact);
    });
    connect(m_grid->gridHeader(), &ContactGridHeader::selectAllToggled, this,
            [this](bool selected) { m_scope.read(contactsProvider).toggleSelectionAll(selected); });
    connect(m_grid, &ContactGridView::sortRequested, this, &ContactsView::toggleSort);
    // The move is tried on a copy, so a refused move leaves m_layout untouched and writes nothing
    // to the preferences.
    connect(m_grid, &ContactGridView::columnMoved, this, [this](const QString &key, const QString &target) {
        ContactGridLayout changed = m_layout;
        if (changed.moveColumn(key, target))
            setLayout(changed);
    });
    // While the user drags, the width changes only in memory; the preferences are written once,
    // when the drag ends.
    connect(m_grid, &ContactGridView::columnResized, this,
            [this](const QString &key, double width) { m_layout.setDraggedWidth(key, width); });
    connect(m_grid, &ContactGridView::columnResizeFinished, this,
            [this] { m_layout.saveColumns(m_tools.preferences); });

    // Set before the navigation listener is connected, so that a first notification for the same
    // folder does not count as a change of folder.
    m_shownFolderId = currentFolderId();
    // Contacts, folders and counts only need a new render. Navigation goes through
    // onFolderChanged(), which also drops the highlight and the panel when the folder differs.
    scope.listen<ContactsNotifier>(contactsProvider, this, [this](ContactsNotifier &) { render(); });
    scope.listen<FoldersNotifier>(foldersProvider, this, [this](FoldersNotifier &) { render(); });
    scope.listen<ContactsCountNotifier>(contactsCountProvider, this, [this](ContactsCountNotifier &) { render(); });
    scope.listen<NavigationNotifier>(navigationProvider, this, [this](NavigationNotifier &) { onFolderChanged(); });
    restyle();
    render();
}

ContactsView::~ContactsView() = default;

void ContactsView::connectBars()
{
    // Each button starts its action as a user action: what fails becomes an error toast.
    const auto start = [this](const auto *bar, auto request, QCoro::Task<> (ContactsView::*action)()) {
        // The bar's type is left open so that one helper serves both bars. The action is called
        // only when the signal arrives, and its task goes to runUserAction().
        connect(bar, request, this, [this, action] { runUserAction((this->*action)()); });
    };
    // The three selection requests call the container directly instead of a coroutine, so they are
    // handed over as plain callables, and the container's call runs inside runUserAction().
    ContactsNotifier &contacts = m_scope.read(contactsProvider);
    connect(m_toolbar, &ContactsToolbar::selectReadersRequested, this,
            [&contacts] { runUserAction([&contacts] { contacts.selectInteractedContacts(); }); });
    connect(m_toolbar, &ContactsToolbar::selectClickersRequested, this,
            [&contacts] { runUserAction([&contacts] { contacts.selectClickedContacts(); }); });
    connect(m_toolbar, &ContactsToolbar::deselectAllRequested, this,
            [&contacts] { runUserAction([&contacts] { contacts.toggleSelectionAll(false); }); });
    start(m_toolbar, &ContactsToolbar::editFolderRequested, &ContactsView::editCurrentFolder);
    start(m_toolbar, &ContactsToolbar::moveSelectedRequested, &ContactsView::moveSelected);
    start(m_toolbar, &ContactsToolbar::deleteSelectedRequested, &ContactsView::deleteSelected);
    start(m_toolbar, &ContactsToolbar::verifyRequested, &ContactsView::verifyContacts);
    start(m_toolbar, &ContactsToolbar::sendNewsletterRequested, &ContactsView::sendNewsletter);
    start(m_toolbar, &ContactsToolbar::cleanBlockListRequested, &ContactsView::cleanBlockList);
    start(m_toolbar, &ContactsToolbar::manageColumnsRequested, &ContactsView::manageColumns);
    start(m_actionBar, &ContactsActionBar::emptyTrashRequested, &ContactsView::emptyTrash);
    start(m_actionBar, &ContactsActionBar::restoreAllRequested, &ContactsView::restoreAllTrash);
    start(m_actionBar, &ContactsActionBar::restoreRequested, &ContactsView::restoreHighlighted);
    start(m_actionBar, &ContactsActionBar::newContactRequested, &ContactsView::addContact);
    start(m_actionBar, &ContactsActionBar::editContactRequested, &ContactsView::editHighlighted);
    // The highlight is read when the button is pressed, not when the connection is made. If the
    // highlighted contact is no longer among the grid's rows, nothing opens.
    connect(m_actionBar, &ContactsActionBar::contactInfoRequested, this, [this] {
        runUserAction([this] {
            if (const std::optional<ContactModel> contact = loadedContact(m_highlightedId))
                showDetails(*contact);
        });
    });
    start(m_actionBar, &ContactsActionBar::deleteContactRequested, &ContactsView::deleteHighlighted);
}

void ContactsView::followSearch()
{
    QLineEdit *search = m_actionBar->searchField();
    // textEdited reports only the user's edits, not setText(), so text set by code does not start
    // the pause.
    connect(search, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The clear button empties the field: the list follows at once.
        if (text.isEmpty()) {
            // The pause is stopped first, or its timeout would set the query a second time.
            m_searchPause->stop();
            m_scope.read(contactsProvider).setSearchQuery(QString());
            return;
        }
        m_searchPause->start();
    });
    // textChanged also reports a field emptied by code, which textEdited does not. The test on the
    // container's query skips the call when there is no search left to clear.
    connect(search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty() && !m_scope.read(contactsProvider).searchQuery().isEmpty()) {
            m_searchPause->stop();
            m_scope.read(contactsProvider).setSearchQuery(QString());
        }
    });
    connect(m_actionBar->allFoldersSwitch(), &QCheckBox::toggled, this,
            [this](bool on) { m_scope.read(contactsProvider).setSearchAllFolders(on); });
    // The text is read when the pause ends, so the latest input counts. Blanks at both ends are
    // dropped: "  abc " searches for "abc".
    connect(m_searchPause, &QTimer::timeout, this,
            [this, search] { m_scope.read(contactsProvider).setSearchQuery(search->text().trimmed()); });
}

// --- State read from the containers

std::optional<qint64> ContactsView::currentFolderId() const
{
    return m_scope.read(navigationProvider).state().selectedFolderId;
}

QList<FolderModel> ContactsView::folderList() const
{
    // Without a value the list is empty, so callers see a screen without folders and need no case
    // of their own for it.
    return m_scope.read(foldersProvider).state().valueOr({});
}

std::optional<ContactModel> ContactsView::loadedContact(std::optional<qint64> id) const
{
    // The highlight can outlast its row, for example when a search narrows the list. An id that
    // the grid does not hold counts as not loaded, so the actions built on this method do nothing
    // for a hidden contact.
    if (!id || m_model->rowOf(*id) < 0)
        return std::nullopt;
    return m_scope.read(contactsProvider).contactById(*id);
}

int ContactsView::selectedCount() const
{
    return m_scope.read(contactsProvider).selectedCount();
}

int ContactsView::selectedElsewhere() const
{
    // Adds up the selected contacts per folder, leaving out the block list and the trash. With 3
    // selected under the none key, the same 3 under 0 and 2 in folder 5, the result is 5, not 8.
    int count = 0;
    bool unassignedCounted = false;
    for (const auto &[folder, stats] : m_scope.read(contactsCountProvider).countsOrEmpty()) {
        if (folder == SystemFolders::blockListFolderId || folder == SystemFolders::trashFolderId)
            continue;
        // The unassigned contacts stand under both the none key and 0.
        if (!folder || *folder == 0) {
            // Whichever of the two keys comes first is counted and the other is skipped, so the
            // order of the entries does not matter.
            if (unassignedCounted)
                continue;
            unassignedCounted = true;
        }
        count += stats.selected;
    }
    return count;
}

std::optional<FolderModel> ContactsView::currentFolder() const
{
    // No folder, 0 and negative ids give none here; only ids from 1 up are looked for in the list.
    const std::optional<qint64> id = currentFolderId();
    if (!id || *id < 1)
        return std::nullopt;
    for (const FolderModel &folder : folderList()) {
        if (folder.id == id)
            return folder;
    }
    // An id that is missing from the list, as when the folders have no value yet, still gets a
    // folder to show. Id 12 becomes "Cartella Custom ID #12", with empty description and icon.
    FolderModel substitute;
    substitute.id = *id;
    substitute.nome = I18n::tr(QStringLiteral("Cartella Custom ID #{id}"), {{QStringLiteral("id"), QString::number(*id)}});
    substitute.descrizione = QString();
    substitute.icona = QString();
    return substitute;
}

std::optional<ContactModel> ContactsView::detailsContact() const
{
    return m_panel ? std::optional<ContactModel>(m_panel->contact()) : std::nullopt;
}

QAbstractButton *ContactsView::button(const QString &name) const
{
    // The toolbar is asked first, so its button wins if both bars should use the same name.
    if (QAbstractButton *found = m_toolbar->button(name))
        return found;
    return m_actionBar->button(name);
}

// --- Rules

bool ContactsView::isSystemFolderContext(std::optional<qint64> folderId, const QList<FolderModel> &folders)
{
    // All contacts, which has no folder id, is not a system context. A negative id is one at once;
    // any other id is one only if it, or an ancestor, is the new subscriptions folder.
    if (!folderId)
        return false;
    if (*folderId < 0)
        return true;
    std::optional<qint64> current = folderId;
    // The folder itself and its first 49 ancestors.
    for (int round = 0; round < 50 && current; ++round) {
        if (*current == SystemFolders::newSubscriptionsFolderId)
            return true;
        const auto found = std::find_if(folders.begin(), folders.end(), [&](const FolderModel &f) { return f.id == current; });
        // An id that the list does not contain ends the walk with false, so the answer for a
        // subfolder depends on the folders being loaded.
        if (found == folders.end())
            break;
        // An empty parent id ends the loop. The limit on rounds ends it when parents form a
        // circle, such as 7 under 8 and 8 under 7.
        current = found->idPadre;
    }
    return false;
}

bool ContactsView::folderRefusesCampaign(std::optional<qint64> folderId)
{
    // Comparing an optional with an id is false when it is empty, so all contacts is not refused.
    // Only these exact folders are; their ancestors or children are not looked at.
    return folderId == SystemFolders::trashFolderId || folderId == SystemFolders::blockListFolderId
           || folderId == SystemFolders::newRemovalsFolderId;
}

bool ContactsView::canSendNewsletter() const
{
    const std::optional<qint64> folder = currentFolderId();
    if (folderRefusesCampaign(folder))
        return false;
    // One selected contact is enough anywhere else. With nothing selected, folder 12 can be sent
    // as a whole, but all contacts cannot.
    return selectedCount() >= 1 || (folder && *folder >= 1);
}

CampaignHandOff ContactsView::campaignHandOff() const
{
    CampaignHandOff handOff;
    handOff.folderId = currentFolderId();
    // Without a selection the contact list stays empty, and the folder id alone tells the wizard
    // what to send to.
    if (selectedCount() > 0)
        handOff.selectedContacts = m_scope.read(contactsProvider).listedContacts(true);
    // The name stays unset for ids below 1 and for a folder missing from the list; the substitute
    // name from currentFolder() is not handed over.
    if (handOff.folderId && *handOff.folderId >= 1) {
        for (const FolderModel &folder : folderList()) {
            if (folder.id == handOff.folderId)
                handOff.folderName = folder.nome;
        }
    }
    return handOff;
}

QList<ContactModel> ContactsView::shownContacts() const
{
    QList<ContactModel> rows;
    for (int row = 0; row < m_model->rowCount(); ++row)
        rows.append(m_model->contactAt(row));
    return rows;
}

// --- Rendering

void ContactsView::render()
{
    // Everything the bars and the grid show is worked out anew from the containers on each call,
    // so any listener can call render() without saying what changed.
    const std::optional<qint64> folder = currentFolderId();
    const QList<FolderModel> folders = folderList();
    const auto &state = m_scope.read(contactsProvider).state();
    const bool inTrash = folder == SystemFolders::trashFolderId;
    const int selected = selectedCount();
    // The value can be null, so it is tested before its ids are read. False therefore means either
    // no list yet or an empty one; the branches below tell the two apart.
    const bool hasList = state.value() && !state.value()->ids.isEmpty();

    const bool sendRefused = folderRefusesCampaign(folder);
    const bool wizardMissing = !m_tools.openCampaignWizard;
    const bool inBlockList = folder == SystemFolders::blockListFolderId;
    // The reasons against sending are passed apart from canSend, so the toolbar can tell them from
    // a mere lack of recipients. selectedElsewhere is 0 in a block list with nothing selected in
    // other groups, but empty in every other folder.
    m_toolbar->render({.folderId = folder,
                       .folders = folders,
                       .current = currentFolder(),
                       .selected = selected,
                       .hasList = hasList,
                       .sendRefused = sendRefused,
                       .wizardMissing = wizardMissing,
                       .canSend = !sendRefused && !wizardMissing && canSendNewsletter(),
                       .selectedElsewhere = inBlockList ? std::optional<int>(selectedElsewhere()) : std::nullopt});

    m_actionBar->render({.inTrash = inTrash,
                         .hasList = hasList,
                         .highlighted = m_highlightedId.has_value(),
                         .allFoldersShown = !isSystemFolderContext(folder, folders),
                         .allFolders = m_scope.read(contactsProvider).searchAllFolders()});
    // Comes after the action bar, which has just hidden the switch in a system folder; this call
    // sees to the search flag behind it.
    applySystemFolderRule();

    // The order matters: loading goes before an error, and an error before the empty list. A
    // failed load without ids would otherwise read as "no contacts found".
    if (state.isLoading()) {
        m_gridArea->setCurrentWidget(m_spinnerPage);
    } else if (state.hasError()) {
        m_stateText->setText(I18n::tr(QStringLiteral("Errore nel caricamento dei contatti.")));
        m_gridArea->setCurrentWidget(m_stateText);
    } else if (!hasList) {
        m_stateText->setText(I18n::tr(QStringLiteral("Nessun contatto trovato.")));
        m_gridArea->setCurrentWidget(m_stateText);
    } else {
        m_gridArea->setCurrentWidget(m_grid);
    }
    // hasList guards the null value, and it also keeps an empty list, where 0 selected equals 0
    // ids, from ticking the header's box.
    m_grid->gridHeader()->setAllSelected(hasList && selected == state.value()->ids.size());
    renderRows();
}

void ContactsView::applySystemFolderRule()
{
    // This runs on every render, so it schedules work only while the flag is on in a system
    // folder. Once the flag is off, the render that follows stops here and the cycle ends.
    if (!isSystemFolderContext(currentFolderId(), folderList()) || !m_scope.read(contactsProvider).searchAllFolders())
        return;
    // After the current frame, as the switch must not change the list under a render.
    QPointer<ContactsView> self(this);
    // The folder is tested again when the timer fires, because the user may have gone to an
    // ordinary folder meanwhile, where the flag may stay on.
    QTimer::singleShot(0, this, [self] {
        if (self && isSystemFolderContext(self->currentFolderId(), self->folderList()))
            self->m_scope.read(contactsProvider).setSearchAllFolders(false);
    });
}

void ContactsView::renderRows()
{
    // Without a value the model keeps the rows it had. The highlight is set after the listing, so
    // that it applies to the new rows.
    if (const ContactListing *listing = m_scope.read(contactsProvider).state().value())
        m_model->setListing(*listing);
    m_model->setHighlightedId(m_highlightedId);
}

void ContactsView::onFolderChanged()
{
    const std::optional<qint64> folder = currentFolderId();
    // A navigation notice for the same folder only renders; the highlight and the open panel
    // survive it.
    if (folder != m_shownFolderId) {
        m_shownFolderId = folder;
        // Reset directly instead of through highlight(), which would add a render of its own
        // before the one below.
        m_highlightedId.reset();
        closeDetails();
    }
    render();
}

void ContactsView::restyle()
{
    m_toolbar->restyle();
    m_actionBar->restyle();
    m_stateText->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
    m_grid->viewport()->update();
}

void ContactsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // The toolbar is still null when such an event arrives early in construction. The flag
        // keeps a style change raised during restyle() or render() from starting them again.
        if (m_toolbar && !m_restyling) {
            m_restyling = true;
            restyle();
            render();
            m_restyling = false;
        }
    }
}

void ContactsView::mousePressEvent(QMouseEvent *event)
{
    // A press that no view inside took: the highlight goes.
    highlight(std::nullopt);
    QWidget::mousePressEvent(event);
}

// --- Highlight and details

void ContactsView::highlight(std::optional<qint64> contactId)
{
    // An unchanged highlight costs no render, as with repeated presses on an empty part of the
    // screen.
    if (contactId == m_highlightedId)
        return;
    m_highlightedId = contactId;
    m_model->setHighlightedId(contactId);
    render();
}

void ContactsView::showDetails(const ContactModel &contact)
{
    // There is at most one panel: an open one takes the new contact and is not built again.
    if (m_panel) {
        m_panel->setContact(contact);
        return;
    }
    QPointer<ContactsView> self(this);
    // The panel calls back to be closed. The callback checks the pointer, as it may run once the
    // screen is gone.
    m_panel = new ContactDetailsPanel(m_tools.history, contact, [self] {
        if (self)
            self->closeDetails();
    });
    m_panelSlot->layout()->addWidget(m_panel);
    m_panelSlot->show();
}

void ContactsView::closeDetails()
{
    if (!m_panel)
        return;
    // The panel's own close callback can lead here, so it must not be deleted while its code is
    // still running. It is hidden at once because deleteLater() leaves it alive until the event
    // loop takes over.
    m_panel->hide();
    m_panel->deleteLater();
    // Cleared by hand, since the QPointer empties itself only on the real deletion. Until then
    // showDetails() would fill the dying panel instead of building a new one.
    m_panel = nullptr;
    m_panelSlot->hide();
}

// --- Layout

void ContactsView::setLayout(const ContactGridLayout &layout)
{
    // The layout is stored, applied to the grid and then saved. Only the columns are written here;
    // the sort is saved by toggleSort().
    m_layout = layout;
    m_grid->applyLayout(m_layout);
    m_layout.saveColumns(m_tools.preferences);
    // The containers have not changed, so the rows are filled again without rendering the bars.
    renderRows();
}

void ContactsView::toggleSort(const QString &key)
{
    // m_layout decides the new column and direction; the header, the container and the preferences
    // then all take the same two values from it.
    m_layout.toggleSort(key);
    m_grid->gridHeader()->setSort(m_layout.sortColumn, m_layout.sortAscending);
    m_scope.read(contactsProvider).setSort(m_layout.sortColumn, m_layout.sortAscending);
    m_layout.saveSort(m_tools.preferences);
}
