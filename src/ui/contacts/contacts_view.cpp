// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contacts_view.h"

#include "core/contacts/contact_grid_columns.h"
#include "core/contacts/contact_history.h"
#include "core/contacts/contact_verification.h"
#include "core/database/system_folders.h"
#include "core/foundation/clock.h"
#include "core/l10n/i18n.h"
#include "core/state/contacts_count_notifier.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/state/provider_scope.h"
#include "ui/contacts/contact_action_dialogs.h"
#include "ui/contacts/contact_details_panel.h"
#include "ui/contacts/contact_edit_dialog.h"
#include "ui/contacts/contact_form_fields.h"
#include "ui/contacts/contact_grid_view.h"
#include "ui/contacts/list_verification_dialog.h"
#include "ui/contacts/contact_grid_model.h"
#include "ui/sidebar/folder_edit_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/screen_colors.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/date_time_pickers.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/progress_card.h"
#include "ui/widgets/user_action.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int toolbarHeight = 56;
constexpr int actionBarHeight = 66;

QFrame *divider(QWidget *parent, Qt::Orientation orientation = Qt::Vertical)
{
    auto *line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    if (orientation == Qt::Vertical)
        line->setFixedSize(1, 28);
    return line;
}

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

ContactsView::ContactsView(ProviderScope &scope, Tools tools, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_tools(std::move(tools))
    , m_layout(ContactGridLayout::load(m_tools.preferences))
{
    setObjectName(QStringLiteral("contactsView"));
    ContactsNotifier &contacts = scope.read(contactsProvider);
    m_model = new ContactGridModel(
        {.read = [&contacts](const QList<qint64> &ids) { return contacts.contactsByIds(ids); },
         .update = [&contacts](const ContactModel &contact) { return contacts.updateContact(contact); },
         .select = [&contacts](qint64 id, bool selected) { contacts.toggleSelection(id, selected); }},
        this);
    contacts.setSort(m_layout.sortColumn, m_layout.sortAscending);
    m_grid = new ContactGridView(*m_model, m_tools.clock, m_tools.pickers, this);
    m_grid->applyLayout(m_layout);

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

    m_toolbar = buildToolbar();
    m_actionBar = buildActionBar();
    m_panelSlot = new PressCatcher(this);
    auto *panelLayout = new QVBoxLayout(m_panelSlot);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelSlot->hide();

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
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

    connect(m_grid, &ContactGridView::rowPressed, this, [this](int row) {
        const ContactModel contact = m_model->contactAt(row);
        highlight(contact.id);
        if (m_panel && contact.id != m_panel->contact().id)
            showDetails(contact);
    });
    connect(m_grid, &ContactGridView::rowSaved, this, [this](const ContactModel &contact) {
        if (m_panel && m_panel->contact().id == contact.id)
            m_panel->setContact(contact);
    });
    connect(m_grid->gridHeader(), &ContactGridHeader::selectAllToggled, this,
            [this](bool selected) { m_scope.read(contactsProvider).toggleSelectionAll(selected); });
    connect(m_grid, &ContactGridView::sortRequested, this, &ContactsView::toggleSort);
    connect(m_grid, &ContactGridView::columnMoved, this, [this](const QString &key, const QString &target) {
        ContactGridLayout changed = m_layout;
        if (changed.moveColumn(key, target))
            setLayout(changed);
    });
    connect(m_grid, &ContactGridView::columnResized, this,
            [this](const QString &key, double width) { m_layout.setDraggedWidth(key, width); });
    connect(m_grid, &ContactGridView::columnResizeFinished, this,
            [this] { m_layout.saveColumns(m_tools.preferences); });
    connect(m_searchPause, &QTimer::timeout, this,
            [this] { m_scope.read(contactsProvider).setSearchQuery(m_search->text().trimmed()); });

    m_shownFolderId = currentFolderId();
    scope.listen<ContactsNotifier>(contactsProvider, this, [this](ContactsNotifier &) { render(); });
    scope.listen<FoldersNotifier>(foldersProvider, this, [this](FoldersNotifier &) { render(); });
    scope.listen<ContactsCountNotifier>(contactsCountProvider, this, [this](ContactsCountNotifier &) { render(); });
    scope.listen<NavigationNotifier>(navigationProvider, this, [this](NavigationNotifier &) { onFolderChanged(); });
    restyle();
    render();
}

ContactsView::~ContactsView() = default;

// --- State read from the containers

std::optional<qint64> ContactsView::currentFolderId() const
{
    return m_scope.read(navigationProvider).state().selectedFolderId;
}

QList<FolderModel> ContactsView::folderList() const
{
    return m_scope.read(foldersProvider).state().valueOr({});
}

std::optional<ContactModel> ContactsView::loadedContact(std::optional<qint64> id) const
{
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
    int count = 0;
    bool unassignedCounted = false;
    for (const auto &[folder, stats] : m_scope.read(contactsCountProvider).countsOrEmpty()) {
        if (folder == SystemFolders::blockListFolderId || folder == SystemFolders::trashFolderId)
            continue;
        // The unassigned contacts stand under both the none key and 0.
        if (!folder || *folder == 0) {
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
    const std::optional<qint64> id = currentFolderId();
    if (!id || *id < 1)
        return std::nullopt;
    for (const FolderModel &folder : folderList()) {
        if (folder.id == id)
            return folder;
    }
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

// --- Rules

QString ContactsView::titleFor(std::optional<qint64> folderId, const QList<FolderModel> &folders)
{
    if (!folderId)
        return I18n::tr(QStringLiteral("Tutti i Contatti"));
    switch (*folderId) {
    case 0:
        return I18n::tr(QStringLiteral("Cartelle e Contatti (Non assegnati)"));
    case SystemFolders::newRemovalsFolderId:
        return I18n::tr(QStringLiteral("Nuove Rimozioni"));
    case SystemFolders::blockListFolderId:
        return I18n::tr(QStringLiteral("Block List"));
    case SystemFolders::newSubscriptionsFolderId:
        return I18n::tr(QStringLiteral("Nuove Iscrizioni"));
    case SystemFolders::trashFolderId:
        return I18n::tr(QStringLiteral("Cestino"));
    default:
        break;
    }
    for (const FolderModel &folder : folders) {
        if (folder.id == folderId)
            return folder.nome;
    }
    return I18n::tr(QStringLiteral("Cartella Custom ID #{id}"), {{QStringLiteral("id"), QString::number(*folderId)}});
}

AppIcons::Glyph ContactsView::glyphFor(std::optional<qint64> folderId, const std::optional<QString> &iconKey)
{
    using AppIcons::Glyph;
    if (!folderId)
        return Glyph::group;
    switch (*folderId) {
    case 0:
        return Glyph::folderOpen;
    case SystemFolders::newRemovalsFolderId:
        return Glyph::personRemove;
    case SystemFolders::blockListFolderId:
        return Glyph::block;
    case SystemFolders::newSubscriptionsFolderId:
        return Glyph::personAdd;
    case SystemFolders::trashFolderId:
        return Glyph::trash;
    default:
        break;
    }
    // Only these five keys are told apart here; the sidebar knows more.
    static const QHash<QString, Glyph> byKey{{QStringLiteral("label"), Glyph::label},
                                             {QStringLiteral("star"), Glyph::star},
                                             {QStringLiteral("favorite"), Glyph::heart},
                                             {QStringLiteral("work"), Glyph::briefcase},
                                             {QStringLiteral("group"), Glyph::group}};
    return byKey.value(iconKey.value_or(QString()), Glyph::folderOpen);
}

QColor ContactsView::iconColorFor(std::optional<qint64> folderId, const std::optional<QString> &colorText)
{
    const QColor standard = QColor::fromRgba(AppColors::accent);
    if (folderId) {
        switch (*folderId) {
        case 0:
            return standard;
        case SystemFolders::newRemovalsFolderId:
            return QColor::fromRgba(AppColors::removalsRow);
        case SystemFolders::blockListFolderId:
            return QColor::fromRgba(AppColors::blockListRow);
        case SystemFolders::newSubscriptionsFolderId:
            return QColor::fromRgba(AppColors::subscriptionsRow);
        case SystemFolders::trashFolderId:
            return QColor::fromRgba(AppColors::trashRow);
        default:
            break;
        }
    }
    if (!colorText || colorText->trimmed().isEmpty())
        return standard;
    QString hex = QString(*colorText).remove(QLatin1Char('#')).trimmed();
    if (hex.size() == 6)
        hex.prepend(QLatin1String("FF"));
    bool ok = false;
    const quint64 value = hex.toULongLong(&ok, 16);
    if (!ok)
        return standard;
    // Read as 32-bit ARGB: a text of another length is taken as it reads (#ABC is transparent).
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFu));
}

bool ContactsView::isSystemFolderContext(std::optional<qint64> folderId, const QList<FolderModel> &folders)
{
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
        if (found == folders.end())
            break;
        current = found->idPadre;
    }
    return false;
}

bool ContactsView::folderRefusesCampaign(std::optional<qint64> folderId)
{
    return folderId == SystemFolders::trashFolderId || folderId == SystemFolders::blockListFolderId
           || folderId == SystemFolders::newRemovalsFolderId;
}

bool ContactsView::canSendNewsletter() const
{
    const std::optional<qint64> folder = currentFolderId();
    if (folderRefusesCampaign(folder))
        return false;
    return selectedCount() >= 1 || (folder && *folder >= 1);
}

CampaignHandOff ContactsView::campaignHandOff() const
{
    CampaignHandOff handOff;
    handOff.folderId = currentFolderId();
    if (selectedCount() > 0)
        handOff.selectedContacts = m_scope.read(contactsProvider).listedContacts(true);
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

// --- Building

QToolButton *ContactsView::toolButton(const QString &name, AppIcons::Glyph glyph, const QString &tooltip,
                                      std::function<QCoro::Task<>()> action)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(36, 36);
    m_glyphs.insert(name, glyph);
    m_buttons.insert(name, button);
    connect(button, &QToolButton::clicked, this, [action = std::move(action)] { runUserAction(action()); });
    return button;
}

QPushButton *ContactsView::actionButton(const QString &name, AppIcons::Glyph glyph, const QString &label, QRgb color,
                                        std::function<QCoro::Task<>()> action, bool textShown)
{
    auto *button = new QPushButton(textShown ? label : QString(), this);
    button->setObjectName(name);
    button->setToolTip(label);
    button->setIcon(AppIcons::icon(glyph, QColor::fromRgba(AppColors::onHeader), 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedHeight(42);
    if (textShown)
        button->setMinimumWidth(120);
    else
        button->setFixedWidth(42);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("contactsAction", QColor::fromRgba(color).name());
    m_buttons.insert(name, button);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { runUserAction(action()); });
    return button;
}

QWidget *ContactsView::buildToolbar()
{
    auto *bar = new PressCatcher(this);
    bar->setObjectName(QStringLiteral("contactsToolbar"));
    bar->setFixedHeight(toolbarHeight);
    auto *strip = new QWidget(bar);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(4);

    m_titleBlock = new QWidget(strip);
    m_titleBlock->setObjectName(QStringLiteral("titleBlock"));
    m_titleBlock->installEventFilter(this);
    auto *titleRow = new QHBoxLayout(m_titleBlock);
    titleRow->setContentsMargins(0, 0, 8, 0);
    titleRow->setSpacing(8);
    m_titleIcon = new QLabel(m_titleBlock);
    m_titleIcon->setFixedSize(24, 24);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(m_titleBlock);
    m_title->setObjectName(QStringLiteral("gridTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_description = new QLabel(m_titleBlock);
    m_description->setObjectName(QStringLiteral("gridDescription"));
    m_description->setTextFormat(Qt::PlainText);
    titles->addStretch();
    titles->addWidget(m_title);
    titles->addWidget(m_description);
    titles->addStretch();
    titleRow->addWidget(m_titleIcon);
    titleRow->addLayout(titles);
    row->addWidget(m_titleBlock);
    row->addWidget(divider(strip));

    ContactsNotifier &contacts = m_scope.read(contactsProvider);
    row->addWidget(toolButton(QStringLiteral("selectReadersButton"), AppIcons::Glyph::mailRead,
                              I18n::tr(QStringLiteral("Seleziona chi ha letto")), [&contacts]() -> QCoro::Task<> {
                                  contacts.selectInteractedContacts();
                                  co_return;
                              }));
    row->addWidget(toolButton(QStringLiteral("selectClickersButton"), AppIcons::Glyph::cursorClick,
                              I18n::tr(QStringLiteral("Seleziona chi ha cliccato")), [&contacts]() -> QCoro::Task<> {
                                  contacts.selectClickedContacts();
                                  co_return;
                              }));
    row->addWidget(toolButton(QStringLiteral("deselectAllButton"), AppIcons::Glyph::deselect,
                              I18n::tr(QStringLiteral("Deseleziona tutti")), [&contacts]() -> QCoro::Task<> {
                                  contacts.toggleSelectionAll(false);
                                  co_return;
                              }));
    row->addWidget(divider(strip));
    row->addWidget(toolButton(QStringLiteral("moveSelectedButton"), AppIcons::Glyph::fileMove,
                              I18n::tr(QStringLiteral("Sposta selezionati")), [this] { return moveSelected(); }));
    row->addWidget(toolButton(QStringLiteral("deleteSelectedButton"), AppIcons::Glyph::trash,
                              I18n::tr(QStringLiteral("Elimina selezionati")), [this] { return deleteSelected(); }));
    row->addWidget(divider(strip));
    row->addWidget(toolButton(QStringLiteral("verifyButton"), AppIcons::Glyph::shieldAt,
                              I18n::tr(QStringLiteral("Verifica contatti")), [this] { return verifyContacts(); }));
    QToolButton *send = toolButton(QStringLiteral("sendNewsletterButton"), AppIcons::Glyph::rocket,
                                   I18n::tr(QStringLiteral("Invia Newsletter")), [this] { return sendNewsletter(); });
    send->setText(I18n::tr(QStringLiteral("Invia Newsletter")));
    send->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    send->setMinimumWidth(0);
    send->setMaximumWidth(QWIDGETSIZE_MAX);
    send->setFixedHeight(36);
    row->addWidget(send);
    m_cleanDivider = divider(strip);
    m_cleanDivider->setObjectName(QStringLiteral("cleanDivider"));
    row->addWidget(m_cleanDivider);
    auto *clean = new QPushButton(strip);
    clean->setObjectName(QStringLiteral("cleanBlockListButton"));
    clean->setFixedHeight(32);
    clean->setCursor(Qt::PointingHandCursor);
    m_buttons.insert(clean->objectName(), clean);
    connect(clean, &QPushButton::clicked, this, [this] { runUserAction(cleanBlockList()); });
    row->addWidget(clean);
    row->addStretch();

    auto *scroller = new QScrollArea(bar);
    scroller->setWidget(strip);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    auto *outer = new QHBoxLayout(bar);
    outer->setContentsMargins(0, 0, 8, 0);
    outer->setSpacing(4);
    outer->addWidget(scroller, 1);
    outer->addWidget(divider(bar));
    outer->addWidget(toolButton(QStringLiteral("manageColumnsButton"), AppIcons::Glyph::viewColumn,
                                I18n::tr(QStringLiteral("Gestisci Colonne")), [this] { return manageColumns(); }));
    return bar;
}

QWidget *ContactsView::buildActionBar()
{
    auto *bar = new PressCatcher(this);
    bar->setObjectName(QStringLiteral("contactsActionBar"));
    bar->setFixedHeight(actionBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(16);

    auto *searchArea = new QHBoxLayout;
    searchArea->setSpacing(4);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("contactSearch"));
    m_search->setPlaceholderText(I18n::tr(QStringLiteral("Cerca contatti...")));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedHeight(36);
    m_search->setMinimumWidth(60);
    m_search->setMaximumWidth(350);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_search->addAction(AppIcons::icon(AppIcons::Glyph::search, AppTheme::color(AppColors::hint), 18), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The clear button empties the field: the list follows at once.
        if (text.isEmpty()) {
            m_searchPause->stop();
            m_scope.read(contactsProvider).setSearchQuery(QString());
            return;
        }
        m_searchPause->start();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty() && !m_scope.read(contactsProvider).searchQuery().isEmpty()) {
            m_searchPause->stop();
            m_scope.read(contactsProvider).setSearchQuery(QString());
        }
    });
    m_allFolders = new QCheckBox(I18n::tr(QStringLiteral("Tutte le cartelle")), bar);
    m_allFolders->setObjectName(QStringLiteral("allFoldersSwitch"));
    m_allFolders->setToolTip(I18n::tr(QStringLiteral("Cerca in tutte le cartelle anziché solo in quella selezionata")));
    connect(m_allFolders, &QCheckBox::toggled, this,
            [this](bool on) { m_scope.read(contactsProvider).setSearchAllFolders(on); });
    searchArea->addWidget(m_search, 1);
    searchArea->addWidget(m_allFolders);
    row->addLayout(searchArea, 1);

    row->addWidget(actionButton(QStringLiteral("emptyTrashButton"), AppIcons::Glyph::trash,
                                I18n::tr(QStringLiteral("Svuota Cestino")), AppColors::contactsEmptyTrash, [this] { return emptyTrash(); },
                                true));
    row->addWidget(actionButton(QStringLiteral("restoreAllButton"), AppIcons::Glyph::doubleArrowLeft,
                                I18n::tr(QStringLiteral("Ripristina tutto")), AppColors::contactsRestore, [this] { return restoreAllTrash(); }));
    row->addWidget(actionButton(QStringLiteral("restoreButton"), AppIcons::Glyph::arrowLeft,
                                I18n::tr(QStringLiteral("Ripristina")), AppColors::contactsRestore, [this] { return restoreHighlighted(); }));
    row->addWidget(actionButton(QStringLiteral("newContactButton"), AppIcons::Glyph::plus,
                                I18n::tr(QStringLiteral("Nuovo Contatto")), AppColors::accent, [this] { return addContact(); }));
    row->addWidget(actionButton(QStringLiteral("editContactButton"), AppIcons::Glyph::pencil,
                                I18n::tr(QStringLiteral("Modifica Contatto")), AppColors::contactsEdit,
                                [this] { return editHighlighted(); }));
    row->addWidget(actionButton(QStringLiteral("contactInfoButton"), AppIcons::Glyph::infoOutline,
                                I18n::tr(QStringLiteral("Info Contatto")), AppColors::contactsInfo, [this]() -> QCoro::Task<> {
                                    if (const std::optional<ContactModel> contact = loadedContact(m_highlightedId))
                                        showDetails(*contact);
                                    co_return;
                                }));
    row->addWidget(actionButton(QStringLiteral("deleteContactButton"), AppIcons::Glyph::trash,
                                I18n::tr(QStringLiteral("Elimina Contatto")), AppColors::danger, [this] { return deleteHighlighted(); }));
    return bar;
}

// --- Rendering

void ContactsView::render()
{
    const std::optional<qint64> folder = currentFolderId();
    const QList<FolderModel> folders = folderList();
    const auto &state = m_scope.read(contactsProvider).state();
    const bool inTrash = folder == SystemFolders::trashFolderId;
    const int selected = selectedCount();
    const bool hasList = state.value() && !state.value()->ids.isEmpty();

    const std::optional<FolderModel> current = currentFolder();
    m_title->setText(titleFor(folder, folders));
    m_titleIcon->setPixmap(AppIcons::pixmap(glyphFor(folder, current ? std::optional<QString>(current->icona) : std::nullopt),
                                            iconColorFor(folder, current ? current->colore : std::nullopt), 24,
                                            devicePixelRatioF()));
    const QString description = current ? current->descrizione : QString();
    m_description->setText(description.isEmpty() ? QString() : I18n::tr(description));
    m_description->setVisible(!description.isEmpty());
    m_titleBlock->setCursor(current ? Qt::PointingHandCursor : Qt::ArrowCursor);

    m_buttons.value(QStringLiteral("moveSelectedButton"))->setEnabled(selected >= 1);
    m_buttons.value(QStringLiteral("deleteSelectedButton"))->setEnabled(selected >= 1);
    m_buttons.value(QStringLiteral("verifyButton"))->setEnabled(hasList);
    QAbstractButton *send = m_buttons.value(QStringLiteral("sendNewsletterButton"));
    if (folderRefusesCampaign(folder)) {
        send->setEnabled(false);
        send->setToolTip(I18n::tr(QStringLiteral("Invio non consentito da questa cartella")));
    } else if (!m_tools.openCampaignWizard) {
        send->setEnabled(false);
        send->setToolTip(I18n::tr(QStringLiteral("La creazione delle campagne non è ancora disponibile in questa versione")));
    } else {
        send->setEnabled(canSendNewsletter());
        send->setToolTip(I18n::tr(QStringLiteral("Invia Newsletter")));
    }

    const bool inBlockList = folder == SystemFolders::blockListFolderId;
    QAbstractButton *clean = m_buttons.value(QStringLiteral("cleanBlockListButton"));
    clean->setVisible(inBlockList);
    m_cleanDivider->setVisible(inBlockList);
    if (inBlockList) {
        const int elsewhere = selectedElsewhere();
        const QString count = QString::number(elsewhere);
        clean->setText(elsewhere == 0 ? I18n::tr(QStringLiteral("Pulisci da Selezionati"))
                                      : I18n::tr(QStringLiteral("Pulisci da Selezionati ({count})"), {{QStringLiteral("count"), count}}));
        clean->setToolTip(elsewhere == 0
                              ? I18n::tr(QStringLiteral("Elimina dalla Block List i contatti selezionati in altri gruppi"))
                              : I18n::tr(QStringLiteral("Elimina dalla Block List i {count} contatti selezionati in altri gruppi"),
                                         {{QStringLiteral("count"), count}}));
        clean->setProperty("raised", elsewhere > 0);
        clean->setIcon(AppIcons::icon(AppIcons::Glyph::magicWand,
                                      elsewhere > 0 ? QColor::fromRgba(AppColors::onHeader) : AppTheme::color(AppColors::hint), 18));
        clean->style()->unpolish(clean);
        clean->style()->polish(clean);
    }

    m_buttons.value(QStringLiteral("emptyTrashButton"))->setVisible(inTrash);
    m_buttons.value(QStringLiteral("restoreAllButton"))->setVisible(inTrash);
    m_buttons.value(QStringLiteral("restoreAllButton"))->setEnabled(hasList);
    m_buttons.value(QStringLiteral("restoreButton"))->setVisible(inTrash);
    const bool highlighted = m_highlightedId.has_value();
    m_buttons.value(QStringLiteral("restoreButton"))->setEnabled(highlighted);
    m_buttons.value(QStringLiteral("editContactButton"))->setEnabled(highlighted);
    m_buttons.value(QStringLiteral("contactInfoButton"))->setEnabled(highlighted);
    QAbstractButton *remove = m_buttons.value(QStringLiteral("deleteContactButton"));
    remove->setEnabled(highlighted);
    remove->setToolTip(inTrash ? I18n::tr(QStringLiteral("Elimina Permanentemente")) : I18n::tr(QStringLiteral("Elimina Contatto")));

    const bool systemContext = isSystemFolderContext(folder, folders);
    m_allFolders->setVisible(!systemContext);
    {
        const QSignalBlocker blocker(m_allFolders);
        m_allFolders->setChecked(m_scope.read(contactsProvider).searchAllFolders());
    }
    applySystemFolderRule();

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
    m_grid->gridHeader()->setAllSelected(hasList && selected == state.value()->ids.size());
    renderRows();
}

void ContactsView::applySystemFolderRule()
{
    if (!isSystemFolderContext(currentFolderId(), folderList()) || !m_scope.read(contactsProvider).searchAllFolders())
        return;
    // After the current frame, as the switch must not change the list under a render.
    QPointer<ContactsView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && isSystemFolderContext(self->currentFolderId(), self->folderList()))
            self->m_scope.read(contactsProvider).setSearchAllFolders(false);
    });
}

void ContactsView::renderRows()
{
    if (const ContactListing *listing = m_scope.read(contactsProvider).state().value())
        m_model->setListing(*listing);
    m_model->setHighlightedId(m_highlightedId);
}

void ContactsView::onFolderChanged()
{
    const std::optional<qint64> folder = currentFolderId();
    if (folder != m_shownFolderId) {
        m_shownFolderId = folder;
        m_highlightedId.reset();
        closeDetails();
    }
    render();
}

void ContactsView::restyle()
{
    const QString border = AppTheme::css(AppTheme::borderColor(this));
    m_toolbar->setStyleSheet(QStringLiteral("#contactsToolbar { background: %1; border-bottom: 1px solid %2; }")
                                 .arg(AppTheme::css(AppTheme::subHeaderColor(this)), border));
    m_actionBar->setStyleSheet(QStringLiteral("#contactsActionBar { background: %1; border-top: 1px solid %2; }"
                                              "QPushButton[contactsAction] { color: white; border: none; border-radius: 8px;"
                                              " font-weight: 600; font-size: 13px; padding: 0 12px; }"
                                              "QPushButton[contactsAction]:disabled { background: %3; color: %4; }")
                                   .arg(AppTheme::css(AppTheme::topbarColor(this)), border,
                                        AppTheme::css(AppTheme::disabledButtonBackground(this)),
                                        AppTheme::css(AppTheme::disabledButtonForeground(this))));
    for (QAbstractButton *button : std::as_const(m_buttons)) {
        const QVariant color = button->property("contactsAction");
        if (color.isValid())
            button->setStyleSheet(QStringLiteral("QPushButton:enabled { background: %1; }").arg(color.toString()));
    }
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(14);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::strongText, this))));
    QFont small = m_description->font();
    small.setPixelSize(10);
    m_description->setFont(small);
    m_description->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::hint))));
    m_stateText->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
    const QColor glyph = AppTheme::color(AppColors::glyph, this);
    const QColor disabled = AppTheme::disabledButtonForeground(this);
    for (auto it = m_glyphs.cbegin(); it != m_glyphs.cend(); ++it) {
        QColor color = glyph;
        if (it.key() == QLatin1String("deleteSelectedButton"))
            color = AppTheme::color(AppColors::danger);
        else if (it.key() == QLatin1String("sendNewsletterButton"))
            color = AppTheme::accentColor();
        QIcon icon;
        icon.addPixmap(AppIcons::pixmap(*it, color, 22, devicePixelRatioF()), QIcon::Normal);
        icon.addPixmap(AppIcons::pixmap(*it, disabled, 22, devicePixelRatioF()), QIcon::Disabled);
        m_buttons.value(it.key())->setIcon(icon);
    }
    m_buttons.value(QStringLiteral("sendNewsletterButton"))
        ->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: 600; font-size: 13px; }"
                                       "QToolButton:disabled { color: %2; }")
                            .arg(AppTheme::css(AppTheme::accentColor()), AppTheme::css(disabled)));
    m_buttons.value(QStringLiteral("cleanBlockListButton"))
        ->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 6px; padding: 0 12px; font-weight: 700;"
                                       " font-size: 12px; background: %1; color: %2; }"
                                       "QPushButton[raised=\"true\"] { background: %3; color: white; }")
                            .arg(AppTheme::css(AppTheme::color(AppColors::border, this)),
                                 AppTheme::css(AppTheme::color(AppColors::hint)),
                                 AppTheme::css(QColor::fromRgba(AppColors::cleaningAccent))));
    m_grid->viewport()->update();
}

void ContactsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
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

bool ContactsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBlock && event->type() == QEvent::MouseButtonPress && currentFolder()) {
        runUserAction(editCurrentFolder());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Highlight and details

void ContactsView::highlight(std::optional<qint64> contactId)
{
    if (contactId == m_highlightedId)
        return;
    m_highlightedId = contactId;
    m_model->setHighlightedId(contactId);
    render();
}

void ContactsView::showDetails(const ContactModel &contact)
{
    if (m_panel) {
        m_panel->setContact(contact);
        return;
    }
    QPointer<ContactsView> self(this);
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
    m_panel->hide();
    m_panel->deleteLater();
    m_panel = nullptr;
    m_panelSlot->hide();
}

// --- Layout

void ContactsView::setLayout(const ContactGridLayout &layout)
{
    m_layout = layout;
    m_grid->applyLayout(m_layout);
    m_layout.saveColumns(m_tools.preferences);
    renderRows();
}

void ContactsView::toggleSort(const QString &key)
{
    m_layout.toggleSort(key);
    m_grid->gridHeader()->setSort(m_layout.sortColumn, m_layout.sortAscending);
    m_scope.read(contactsProvider).setSort(m_layout.sortColumn, m_layout.sortAscending);
    m_layout.saveSort(m_tools.preferences);
}

// --- Actions

QCoro::Task<> ContactsView::moveSelected()
{
    const std::optional<qint64> source = currentFolderId();
    MoveContactsDialog::Inputs inputs{source, folderList(), m_scope.read(contactsCountProvider).countsOrEmpty()};
    // Every awaited call is started in a statement of its own: GCC 12 destroys the temporary
    // arguments of a call inside a co_await expression twice.
    auto choosing = MoveContactsDialog::choose(std::move(inputs), this);
    const std::optional<MoveTarget> target = co_await std::move(choosing);
    if (target)
        m_scope.read(contactsProvider).moveSelectedContactsToFolder(target->folderId, source);
}

QCoro::Task<> ContactsView::deleteSelected()
{
    QPointer<ContactsView> self(this);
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
    const qint64 id = *m_highlightedId;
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
    self->m_scope.read(contactsProvider).deleteContact(id);
    self->forgetContact(id);
}

QCoro::Task<> ContactsView::restoreHighlighted()
{
    if (!m_highlightedId)
        co_return;
    const qint64 id = *m_highlightedId;
    m_scope.read(contactsProvider).restoreContacts({id});
    forgetContact(id);
}

void ContactsView::forgetContact(qint64 id)
{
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
    question.kind = ConfirmDialog::Kind::accent;
    question.confirmLabel = I18n::tr(QStringLiteral("Ripristina tutto"));
    auto asking = m_tools.prompts.confirm(std::move(question), this);
    const bool confirmed = co_await std::move(asking);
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
    if (confirmed && self)
        self->m_scope.read(contactsProvider).emptyTrash();
}

QCoro::Task<> ContactsView::cleanBlockList()
{
    QPointer<ContactsView> self(this);
    BlockListCleaningStats stats;
    {
        // Modal and without a way to close it: no other action starts while the check reads.
        ProgressCard::Guard card(co_await ProgressCard::open(I18n::tr(QStringLiteral("Verifica corrispondenze Block List...")), this));
        if (!self)
            co_return;
        auto checking = m_scope.read(contactsProvider).checkBlockListCleaningStats();
        stats = co_await std::move(checking);
    }
    // The screen went while the check ran (a change of language rebuilds it): nothing to show.
    if (!self || !self->isVisible())
        co_return;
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
    if (!options || !self)
        co_return;
    const CleanBlockListResult result =
        self->m_scope.read(contactsProvider).cleanBlockListFromOtherSelectedContacts(options->reOptIn, options->deselect);
    AppNotify::success(I18n::tr(QStringLiteral("Pulizia completata: {count} contatti eliminati dalla Block List. I contatti nel "
                                               "gruppo sono ora attivi e validi."),
                                {{QStringLiteral("count"), QString::number(result.deletedCount)}}));
}

ContactEditDialog::Services ContactsView::formServices()
{
    return {m_scope.read(contactsProvider), m_scope.read(navigationProvider), m_tools.clock, m_tools.pickers, m_tools.countries};
}

QCoro::Task<> ContactsView::editHighlighted()
{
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
    const std::optional<FolderModel> folder = currentFolder();
    if (!folder)
        co_return;
    auto editing = FolderEditDialog::present(FolderEditDialog::Mode::editWithoutParent, m_scope.read(foldersProvider), folder, this);
    co_await std::move(editing);
}

QCoro::Task<> ContactsView::verifyContacts()
{
    const QList<ContactModel> contacts = m_scope.read(contactsProvider).listedContacts();
    if (contacts.isEmpty() || !m_tools.verification)
        co_return;
    DialogHandle handle(new ListVerificationDialog(m_tools.verification(contacts), this));
    co_await handle->run();
}

QCoro::Task<> ContactsView::manageColumns()
{
    QPointer<ContactsView> self(this);
    DialogHandle handle(new ManageColumnsDialog(m_layout, [self](const ContactGridLayout &layout) {
        if (self)
            self->setLayout(layout);
    }, this));
    co_await handle->run();
}

QCoro::Task<> ContactsView::sendNewsletter()
{
    if (!m_tools.openCampaignWizard || folderRefusesCampaign(currentFolderId()))
        co_return;
    CampaignHandOff handOff = campaignHandOff();
    if (handOff.selectedContacts.isEmpty() && (!handOff.folderId || *handOff.folderId <= 0))
        co_return;
    auto opening = m_tools.openCampaignWizard(std::move(handOff), this);
    co_await std::move(opening);
}
