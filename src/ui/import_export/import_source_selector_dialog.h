// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/integrations/integration_catalog.h"
#include "core/integrations/integration_connections.h"
#include "ui/import_export/import_connection_form.h"
#include "ui/import_export/import_source_combo.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <memory>

class BusySpinner;
class DialogPrompts;
class IntegrationImportSource;
class IntegrationsNotifier;
class QLabel;
class QLineEdit;

// "Importa Contatti": where an import starts. The user picks the local file or one of the
// outside services of the catalogue; for a service, a saved connection or a new one typed into
// the form that the catalogue entry describes, which can be tested, saved and deleted. The
// dialog closes accepted with the file's path, or with the service source whose first page it
// fetched; the import wizard opens afterwards with it.
class ImportSourceSelectorDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    ImportSourceSelectorDialog(std::shared_ptr<IntegrationConnections> service, IntegrationsNotifier &integrations, DialogPrompts &prompts,
                               QWidget *parent = nullptr);
    ~ImportSourceSelectorDialog() override;

    // Set once the dialog closed accepted: exactly one of the two.
    const std::optional<QString> &chosenFile() const { return m_chosenFile; }
    const std::shared_ptr<IntegrationImportSource> &chosenService() const { return m_chosenService; }

    const QString &selectedSource() const { return m_source; }
    std::optional<qint64> selectedConnection() const { return m_selected; }

    // The user's gestures, also driven by tests.
    void selectSource(const QString &key);
    void selectConnection(std::optional<qint64> id);
    void newConnection();
    QCoro::Task<> testCurrentConnection();
    void saveCurrentConnection();
    void deleteCurrentConnection();
    QCoro::Task<> startApiImport();
    QCoro::Task<> chooseFile();

    // The form read into a connection row (id and dates of the selected one kept).
    IntegrationModel buildCurrentModel() const;

    QComboBox *sourceCombo() const { return m_sources; }
    QWidget *fileInfo() const { return m_fileInfo; }
    QWidget *savedConnectionsRow() const { return m_savedRow; }
    QComboBox *connectionCombo() const { return m_connections; }
    QFrame *connectionBox() const { return m_form; }
    QLineEdit *nameField() const { return m_form->nameField(); }
    QLineEdit *urlField() const { return m_form->urlField(); }
    QLineEdit *keyField() const { return m_form->keyField(); }
    QLineEdit *secretField() const { return m_form->secretField(); }
    QLineEdit *customField(const QString &key) const { return m_form->customField(key); }
    QWidget *advancedSection() const { return m_form->advancedSection(); }
    QPushButton *testButton() const { return m_form->testButton(); }
    QPushButton *saveButton() const { return m_form->saveButton(); }
    QPushButton *deleteButton() const { return m_form->deleteButton(); }
    QPushButton *newConnectionButton() const { return m_newConnection; }
    QPushButton *actionButton() const { return m_action; }
    QFrame *statusBanner() const { return m_form->statusBanner(); }
    QLabel *statusText() const { return m_form->statusText(); }

private:
    const IntegrationDefinition &entry() const;
    QList<IntegrationModel> savedConnections() const;
    void populateForm(const IntegrationModel *connection);
    void showStatus(std::optional<bool> success, const QString &message = {});
    void render();
    void renderConnections();
    void styleAction();

    std::shared_ptr<IntegrationConnections> m_service;
    IntegrationsNotifier &m_integrations;
    DialogPrompts &m_prompts;

    QString m_source = IntegrationCatalog::fileKey;
    std::optional<qint64> m_selected;
    bool m_importing = false;
    bool m_testing = false;
    std::optional<bool> m_statusSuccess;
    QString m_statusMessage;
    std::optional<QString> m_progressText;
    std::optional<QString> m_chosenFile;
    std::shared_ptr<IntegrationImportSource> m_chosenService;

    ImportSourceCombo *m_sources = nullptr;
    QWidget *m_fileInfo = nullptr;
    QWidget *m_savedRow = nullptr;
    QPushButton *m_newConnection = nullptr;
    QComboBox *m_connections = nullptr;
    ImportConnectionForm *m_form = nullptr;
    QPushButton *m_action = nullptr;
    BusySpinner *m_actionSpinner = nullptr;
};
