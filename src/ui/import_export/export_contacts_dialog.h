// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/contact_export.h"
#include "ui/widgets/custom_alert_dialog.h"

class ContactsNotifier;
class DialogPrompts;
class FoldersNotifier;
class NavigationNotifier;
class QCheckBox;
class QComboBox;
class QRadioButton;

// "Esporta Contatti": all contacts or one folder, optionally only the contacts selected in the
// contacts screen, and the file format. It follows the sidebar's folder, the folder list and
// the contact list while it is open, and closes accepted on "Esporta" with the choice made.
class ExportContactsDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Containers
    {
        NavigationNotifier &navigation;
        FoldersNotifier &folders;
        ContactsNotifier &contacts;
    };

    struct Request
    {
        ContactExport::Selection selection;
        QString format;
    };

    explicit ExportContactsDialog(Containers containers, QWidget *parent = nullptr);

    // The export as chosen now.
    Request request() const;
    // The contacts screen's list counts a selected contact: "only the selected" may be chosen.
    bool canExportSelectedOnly() const;

    void chooseAll();
    void chooseFolder(std::optional<qint64> folderId = std::nullopt);
    void setSelectedOnly(bool on);
    void setFormat(const QString &key);

    QRadioButton *allChoice() const { return m_all; }
    QRadioButton *folderChoice() const { return m_folderChoice; }
    QComboBox *folderCombo() const { return m_folders; }
    QCheckBox *selectedOnlySwitch() const { return m_selectedOnly; }
    QComboBox *formatCombo() const { return m_formats; }
    QPushButton *exportButton() const { return m_export; }

private:
    void render();
    QList<FolderModel> folders() const;
    std::optional<qint64> navigationFolder() const;
    QString navigationLabel() const;
    std::optional<qint64> effectiveFolder() const;

    Containers m_containers;
    QString m_format = QStringLiteral("xlsx");
    bool m_wholeDatabase = true;
    bool m_onlySelected = false;
    std::optional<qint64> m_chosenFolder;
    QRadioButton *m_all = nullptr;
    QRadioButton *m_folderChoice = nullptr;
    QComboBox *m_folders = nullptr;
    QCheckBox *m_selectedOnly = nullptr;
    QComboBox *m_formats = nullptr;
    QPushButton *m_export = nullptr;
};

// The whole export: the dialog, then (once it closed) the contacts read, the save dialog, the
// file written and the outcome shown as one message; nothing when the dialog or the save
// dialog is cancelled. Every failure ends in "Errore Esportazione"; never throws.
QCoro::Task<> exportContacts(ExportContactsDialog::Containers containers, ExportContactSource &source,
                             DialogPrompts &prompts, QWidget *parent);
