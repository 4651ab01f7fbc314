// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/import_wizard_model.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <memory>

class ContactsNotifier;
class DialogPrompts;
class FoldersNotifier;
class IntegrationConnections;
class IntegrationsNotifier;
class ImportMappingStrip;
class ImportPreviewModel;
class ImportProgressView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;
class NavigationNotifier;
class QToolButton;

// The import wizard: reads the source (loading and error views), shows its first rows under a
// strip of column mappings with the target folder, the duplicate strategy and the text-file
// options, then imports with progress, pause and cancel. It renders its ImportWizardModel and
// hands every choice to it; the folder list comes from the folders' container.
//
// Closes accepted when the import completed (importedCount() says how many contacts were
// stored), rejected otherwise. While an import runs, the close button and Escape do nothing:
// only "Chiudi" of a paused or failed run leaves it then.
class ImportWizardDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    ImportWizardDialog(ImportWizardModel &wizard, FoldersNotifier &folders, QWidget *parent = nullptr);

    std::optional<int> importedCount() const { return m_imported; }
    // True once an import started: the contact list is stale whatever the outcome.
    bool importStarted() const { return m_started; }

    void reject() override;

    // Starts the import when it may start (a column maps to the address, a folder is chosen).
    void start();

    QLabel *subtitle() const { return m_subtitle; }
    QStackedWidget *pages() const { return m_pages; }
    QLabel *errorText() const { return m_errorText; }
    QPushButton *retryButton() const { return m_retry; }
    QComboBox *folderCombo() const { return m_folder; }
    QComboBox *strategyCombo() const { return m_strategy; }
    QWidget *textOptions() const { return m_textOptions; }
    QComboBox *delimiterCombo() const { return m_delimiter; }
    QLineEdit *customDelimiterField() const { return m_custom; }
    QToolButton *refreshButton() const { return m_refresh; }
    QCheckBox *headingsCheck() const { return m_headings; }
    ImportMappingStrip *mappingStrip() const { return m_strip; }
    QTableView *previewTable() const { return m_table; }
    ImportPreviewModel *previewModel() const { return m_preview; }
    QLabel *emptyPreview() const { return m_empty; }
    QLabel *emailWarning() const { return m_warning; }
    QPushButton *startButton() const { return m_start; }
    ImportProgressView *progressView() const { return m_progress; }

protected:
    void firstShown() override;

private:
    QWidget *buildLoadingPage();
    QWidget *buildErrorPage();
    QWidget *buildMainPage();
    QWidget *buildTextOptions();
    void render();
    void renderFolders();
    void resizeForImport(bool importing);
    QCoro::Task<> runImport();

    ImportWizardModel &m_wizard;
    FoldersNotifier &m_folders;
    std::optional<int> m_imported;
    bool m_started = false;
    bool m_wasImporting = false;
    QSize m_fullBody;

    ImportPreviewModel *m_preview = nullptr;
    QLabel *m_subtitle = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QWidget *m_mainPage = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QComboBox *m_folder = nullptr;
    QComboBox *m_strategy = nullptr;
    QWidget *m_textOptions = nullptr;
    QComboBox *m_delimiter = nullptr;
    QLabel *m_customLabel = nullptr;
    QLineEdit *m_custom = nullptr;
    QToolButton *m_refresh = nullptr;
    QCheckBox *m_headings = nullptr;
    QStackedWidget *m_previewArea = nullptr;
    ImportMappingStrip *m_strip = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_warning = nullptr;
    QPushButton *m_start = nullptr;
    ImportProgressView *m_progress = nullptr;
};

// What an import reads and refreshes.
struct ImportContainers
{
    NavigationNotifier &navigation; // the sidebar's folder is the proposed target
    FoldersNotifier &folders;
    ContactsNotifier &contacts;     // reloaded once an import started
    // The saved connections (integrationsProvider); without it the source selector reads
    // the stored connections into a list of its own.
    IntegrationsNotifier *integrations = nullptr;
};

// The whole import: the source selector (the local file, or an outside service whose first
// page it fetches), then the wizard over `parent`'s window with the file or the service, then
// the contact list reloaded and a completed import announced. Nothing happens when the
// selector or its open dialog is cancelled. `connections` tests and downloads the services.
QCoro::Task<> importContactsFromFile(ImportContainers containers, std::shared_ptr<IntegrationConnections> connections,
                                     DialogPrompts &prompts, QWidget *parent);
