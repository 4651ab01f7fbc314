// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/contacts/contact_grid_layout.h"
#include "core/database/models/contact_model.h"
#include "core/database/models/folder_model.h"
#include "ui/contacts/contact_details_panel.h"
#include "ui/contacts/contact_edit_dialog.h"
#include "ui/contacts/contacts_action_bar.h"
#include "ui/contacts/contacts_folder_title.h"
#include "ui/contacts/contacts_toolbar.h"
#include "ui/theme/app_icons.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class Clock;
class QAbstractButton;
class ContactGridModel;
class ContactGridView;
class ContactHistoryStore;
class ContactVerification;
class CountryPicker;
class DateTimePickers;
class DialogPrompts;
class PreferencesService;
class ProviderScope;
class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTimer;

// What "Invia Newsletter" hands to the campaign wizard.
struct CampaignHandOff
{
    QList<ContactModel> selectedContacts;
    std::optional<qint64> folderId;
    std::optional<QString> folderName;
};

// The contacts screen: the selected folder's contacts in the grid, a toolbar above it (title,
// selection tools, verification, newsletter, columns: ContactsToolbar), an action bar below
// (search, the all-folders switch, the contact buttons: ContactsActionBar) and the details
// panel at the right. Every read and write goes through the state containers; questions go
// through DialogPrompts.
class ContactsView : public QWidget
{
    Q_OBJECT
public:
    struct Tools
    {
        DialogPrompts &prompts;
        PreferencesService &preferences;
        Clock &clock;
        DateTimePickers &pickers;
        CountryPicker &countries;
        ContactHistoryStore &history;
        // The working state of one list verification over `contacts`, which its dialog then owns.
        std::function<ContactVerification *(QList<ContactModel> contacts)> verification = {};
        // Opens the campaign wizard; none while the application has no wizard (the button then
        // stays disabled and says so).
        std::function<QCoro::Task<>(CampaignHandOff, QWidget *)> openCampaignWizard = {};
    };

    static constexpr int searchPauseMs = 400;

    ContactsView(ProviderScope &scope, Tools tools, QWidget *parent = nullptr);
    ~ContactsView() override;

    // --- Rules of the screen, from the containers' current state
    static QString titleFor(std::optional<qint64> folderId, const QList<FolderModel> &folders)
    {
        return ContactsFolderTitle::titleFor(folderId, folders);
    }
    static AppIcons::Glyph glyphFor(std::optional<qint64> folderId, const std::optional<QString> &iconKey)
    {
        return ContactsFolderTitle::glyphFor(folderId, iconKey);
    }
    static QColor iconColorFor(std::optional<qint64> folderId, const std::optional<QString> &colorText)
    {
        return ContactsFolderTitle::iconColorFor(folderId, colorText);
    }
    static bool isSystemFolderContext(std::optional<qint64> folderId, const QList<FolderModel> &folders);
    static bool folderRefusesCampaign(std::optional<qint64> folderId);
    bool canSendNewsletter() const;
    CampaignHandOff campaignHandOff() const;
    int selectedCount() const;
    int selectedElsewhere() const;
    std::optional<FolderModel> currentFolder() const;

    const ContactGridLayout &layout() const { return m_layout; }
    std::optional<qint64> highlightedId() const { return m_highlightedId; }
    std::optional<ContactModel> detailsContact() const;

    // --- Views, for tests and the shell
    ContactGridView *grid() const { return m_grid; }
    ContactGridModel *gridModel() const { return m_model; }
    QLabel *title() const { return m_toolbar->folderTitle()->title(); }
    QLabel *titleIcon() const { return m_toolbar->folderTitle()->icon(); }
    QLabel *description() const { return m_toolbar->folderTitle()->description(); }
    QLabel *stateText() const { return m_stateText; }
    QLineEdit *searchField() const { return m_actionBar->searchField(); }
    QCheckBox *allFoldersSwitch() const { return m_actionBar->allFoldersSwitch(); }
    ContactDetailsPanel *detailsPanel() const { return m_panel; }
    // A toolbar or action-bar button by its object name ("moveSelectedButton", ...).
    QAbstractButton *button(const QString &name) const;

    // --- What the buttons do
    void highlight(std::optional<qint64> contactId);
    void showDetails(const ContactModel &contact);
    void closeDetails();
    QCoro::Task<> moveSelected();
    QCoro::Task<> deleteSelected();
    QCoro::Task<> deleteHighlighted();
    QCoro::Task<> restoreHighlighted();
    QCoro::Task<> restoreAllTrash();
    QCoro::Task<> emptyTrash();
    QCoro::Task<> cleanBlockList();
    QCoro::Task<> editHighlighted();
    QCoro::Task<> addContact();
    QCoro::Task<> editCurrentFolder();
    QCoro::Task<> verifyContacts();
    QCoro::Task<> manageColumns();
    QCoro::Task<> sendNewsletter();
    // The grid's layout after a change in the columns dialog or the header; saved at once.
    void setLayout(const ContactGridLayout &layout);
    void toggleSort(const QString &key);

    // The rows in the order shown (sorted when a sort column is set).
    QList<ContactModel> shownContacts() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The bars' buttons start the screen's actions.
    void connectBars();
    // The search field (after a pause) and the all-folders switch set the container's search.
    void followSearch();
    void render();
    void renderRows();
    void onFolderChanged();
    void applySystemFolderRule();
    std::optional<ContactModel> loadedContact(std::optional<qint64> id) const;
    std::optional<qint64> currentFolderId() const;
    QList<FolderModel> folderList() const;
    void restyle();
    // After the contact left the list: no highlight, and no panel showing it.
    void forgetContact(qint64 id);
    ContactEditDialog::Services formServices();

    ProviderScope &m_scope;
    Tools m_tools;
    ContactGridLayout m_layout;
    std::optional<qint64> m_highlightedId;
    std::optional<qint64> m_shownFolderId;
    bool m_restyling = false;

    ContactGridModel *m_model = nullptr;
    ContactGridView *m_grid = nullptr;
    QStackedWidget *m_gridArea = nullptr;
    QWidget *m_spinnerPage = nullptr;
    QLabel *m_stateText = nullptr;
    ContactsToolbar *m_toolbar = nullptr;
    ContactsActionBar *m_actionBar = nullptr;
    QTimer *m_searchPause = nullptr;
    QPointer<ContactDetailsPanel> m_panel;
    QWidget *m_panelSlot = nullptr;
};
