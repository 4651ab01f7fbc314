// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/folder_model.h"
#include "ui/widgets/custom_alert_dialog.h"

// Declares a modal dialog that is normally opened through show(), which creates it and waits for
// it to close. It keeps its choices in three plain members and mirrors them in the widgets through
// render(); the public accessors hand out those widgets without giving up ownership.
class CampaignRecipientSource;
class ContactsNotifier;
class DialogPrompts;
class FoldersNotifier;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Copies the recipients the log lists into a new folder, or into an existing user folder,
// optionally skipping addresses that folder already holds.
class CopyRecipientsDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        // The summary shows the size of this list as the number of contacts to add, before any
        // duplicates are skipped.
        QList<qint64> recipientIds;
        QString campaignName;
        QString filterLabel; // translated
    };
    // Holds references, so copying the struct still reaches the same notifiers, and both must
    // outlive the dialog.
    struct Containers
    {
        FoldersNotifier &folders;
        ContactsNotifier &contacts;
    };

    CopyRecipientsDialog(Inputs inputs, CampaignRecipientSource &recipients, Containers containers, DialogPrompts &prompts,
                         QWidget *parent = nullptr);

    static QCoro::Task<> show(Inputs inputs, CampaignRecipientSource &recipients, Containers containers, DialogPrompts &prompts,
                              QWidget *parent);

    QRadioButton *newFolderChoice() const { return m_newChoice; }
    QRadioButton *existingFolderChoice() const { return m_existingChoice; }
    QLineEdit *nameField() const { return m_name; }
    QLabel *nameError() const { return m_nameError; }
    QComboBox *folderPicker() const { return m_folders; }
    QCheckBox *skipDuplicates() const { return m_skip; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The user folders offered: ids above 0, in the container's order.
    QList<FolderModel> offeredFolders() const;

private:
    void render();
    void choose(bool newFolder);
    void setSaving(bool saving);
    QCoro::Task<> executeCopy();

    Inputs m_inputs;
    CampaignRecipientSource &m_recipients;
    Containers m_containers;
    DialogPrompts &m_prompts;
    // Decides the destination; the radio buttons only reflect it.
    bool m_newFolder = true;
    // Empty until a folder is offered or picked; executeCopy() refuses an existing destination
    // without it.
    std::optional<qint64> m_selectedFolderId;
    // Set for the duration of a copy; choose() and executeCopy() do nothing new while it holds.
    bool m_saving = false;
    QFrame *m_newBox = nullptr;
    QFrame *m_existingBox = nullptr;
    QRadioButton *m_newChoice = nullptr;
    QRadioButton *m_existingChoice = nullptr;
    QLabel *m_noFolders = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QComboBox *m_folders = nullptr;
    QCheckBox *m_skip = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_cancel = nullptr;
};
