// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/integration_model.h"
#include "core/integrations/integration_catalog.h"

#include <QFrame>
#include <QHash>
#include <optional>

class BusySpinner;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The box of an outside service's connection in the import's source selector: its name, address
// and keys (masked, with an eye), the service's own fields under "Impostazioni Avanzate", the
// test, save and delete buttons, and a banner with the last outcome.
class ImportConnectionForm : public QFrame
{
    Q_OBJECT
public:
    explicit ImportConnectionForm(QWidget *parent = nullptr);

    // Lays out the own fields of the service `sourceKey` (of `connection`'s service when given)
    // and fills the form from `connection`; without one, empty but for a name after the service.
    void populate(const QString &sourceKey, const IntegrationModel *connection);
    // The form read into `model`: the name (the service's when blank), address, keys, and the
    // service's own fields that are not blank as a JSON object.
    void readInto(IntegrationModel &model, const IntegrationDefinition &source) const;
    // The labels and fields `source` asks for; the test button busy while `testing`; the delete
    // button for a saved connection; the banner when an outcome is `success` or not.
    void render(const IntegrationDefinition &source, bool testing, bool canDelete, std::optional<bool> success,
                const QString &message);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *urlField() const { return m_url; }
    QLineEdit *keyField() const { return m_key; }
    QLineEdit *secretField() const { return m_secret; }
    QLineEdit *customField(const QString &key) const { return m_custom.value(key); }
    QWidget *advancedSection() const { return m_advanced; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    QFrame *statusBanner() const { return m_banner; }
    QLabel *statusText() const { return m_bannerText; }

Q_SIGNALS:
    void testRequested();
    void saveRequested();
    void deleteRequested();

private:
    QLineEdit *maskedField(const QString &name);

    QLabel *m_boxHeading = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_urlLabel = nullptr;
    QLineEdit *m_url = nullptr;
    QLabel *m_keyLabel = nullptr;
    QLineEdit *m_key = nullptr;
    QLabel *m_secretLabel = nullptr;
    QLineEdit *m_secret = nullptr;
    QWidget *m_advanced = nullptr;
    QVBoxLayout *m_customLayout = nullptr;
    QHash<QString, QLineEdit *> m_custom;
    QPushButton *m_test = nullptr;
    BusySpinner *m_testSpinner = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    QFrame *m_banner = nullptr;
    QLabel *m_bannerIcon = nullptr;
    QLabel *m_bannerText = nullptr;
};
