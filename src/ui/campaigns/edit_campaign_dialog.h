// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_list.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

class BusySpinner;
class EmailPreviewCard;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

// Changes a campaign that has not completed: its name, its message's subject, its sender account
// and its body (taken from a saved message). The frozen recipients and the state stay as they are;
// a loop already sending keeps what it read, the next start reads the new values.
class EditCampaignDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Tools
    {
        // Shared, so a dialog still open when its screen goes keeps what it reads and writes.
        std::shared_ptr<CampaignEditSource> source;
    };

    EditCampaignDialog(CampaignDetails campaign, std::function<QCoro::Task<>()> onSaved, Tools tools,
                       QWidget *parent = nullptr);
    static QCoro::Task<> ask(CampaignDetails campaign, std::function<QCoro::Task<>()> onSaved, Tools tools, QWidget *parent);

    void selectSavedMessage(qint64 messageId);
    void restoreOriginalCampaignMessage();
    QCoro::Task<> saveChanges();

    std::optional<qint64> selectedMessageId() const { return m_selectedId; }
    const QString &currentHtml() const { return m_html; }
    std::optional<qint64> chosenSenderId() const { return m_senderId; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *subjectField() const { return m_subject; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *senderChoice() const { return m_sender; }
    QListWidget *messageList() const { return m_list; }
    QLabel *listHeading() const { return m_heading; }
    QPushButton *saveButton() const { return m_save; }

private:
    void renderList();
    void renderPreview();

    CampaignDetails m_campaign;
    std::function<QCoro::Task<>()> m_onSaved;
    std::shared_ptr<CampaignEditSource> m_source;
    QList<SavedMessageChoice> m_messages;
    QList<SenderChoice> m_senders;
    std::optional<qint64> m_senderId;
    std::optional<qint64> m_selectedId;
    // Read when the dialog opens (a failed read opens no dialog, so a save never writes an
    // empty body over the stored one).
    QString m_originalHtml;
    QString m_html;
    std::optional<QString> m_json;
    bool m_isMobile = false;
    bool m_saving = false;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_subject = nullptr;
    QComboBox *m_sender = nullptr;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_previewTitle = nullptr;
    QPushButton *m_desktop = nullptr;
    QPushButton *m_phone = nullptr;
    QStackedWidget *m_previewStack = nullptr;
    EmailPreviewCard *m_preview = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
