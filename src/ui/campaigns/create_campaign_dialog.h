// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_launch.h"
#include "core/database/models/saved_message_model.h"
#include "core/database/models/sender_account_model.h"
#include "ui/campaigns/campaign_wizard_message_step.h"
#include "ui/campaigns/campaign_wizard_sender_step.h"
#include "ui/campaigns/campaign_wizard_summary_step.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/sending/scheduling_dialogs.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class CampaignOptionRow;
class CampaignStepHeader;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SenderAccountsNotifier;

// The three-step wizard that turns a saved message, a verified sender account and a set of
// contacts into a campaign: "Messaggio", "Mittente", "Riepilogo". It closes accepted after a
// launch that went through; a launch still running when the user closes it goes on to its end.
class CreateCampaignDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    // What the wizard reaches outside itself; tests answer the dialogs it would open.
    struct Tools
    {
        // Shared, so a launch still running when the wizard closes goes on to its end.
        std::shared_ptr<CampaignLaunchSource> launcher;
        SenderAccountsNotifier &accounts;
        // The saved-message browser, with the message to preselect; the chosen one or nothing.
        std::function<QCoro::Task<std::optional<SavedMessage>>(std::optional<qint64>, QWidget *)> chooseMessage;
        // The schedule-send dialog; nothing when cancelled.
        std::function<QCoro::Task<std::optional<ScheduleSendResult>>(QWidget *)> askSchedule;
        std::function<void()> enableScheduler;
        std::function<QDateTime()> now;
    };

    enum class Step { message = 0, sender = 1, summary = 2 };

    CreateCampaignDialog(CampaignAudience audience, std::optional<QString> folderName, Tools tools,
                         QWidget *parent = nullptr);
    ~CreateCampaignDialog() override;

    // Opens the wizard over `parent`'s window; true after a launch that went through.
    static QCoro::Task<bool> ask(CampaignAudience audience, std::optional<QString> folderName, Tools tools,
                                 QWidget *parent);

    // --- The wizard's moves, as its buttons and step header make them
    QCoro::Task<> handleContinue();
    void handleCancel();
    void tryGoToStep(int step);
    QCoro::Task<> handleSchedule();
    QCoro::Task<> openChooseMessageDialog();
    QCoro::Task<> launchCampaign(std::optional<QDateTime> scheduledAt = std::nullopt);
    void chooseRecipientsMode(CampaignRecipientsMode mode);
    void chooseSender(qint64 accountId);

    // --- State, for tests
    Step currentStep() const { return m_currentStep; }
    bool isLaunching() const { return m_isLaunching; }
    bool isCalculatingRecipients() const { return m_isCalculatingRecipients; }
    const RecipientCounts &counts() const { return m_counts; }
    int activeRecipientsCount() const { return m_activeRecipientsCount; }
    std::optional<qint64> selectedSenderId() const { return m_selectedSenderId; }
    std::optional<qint64> selectedMessageId() const { return m_selectedMessage ? std::optional(m_selectedMessage->id) : std::nullopt; }
    QString messageHtml() const { return m_messageHtml; }
    bool nameError() const { return m_nameError; }
    bool messageError() const { return m_messageError; }
    std::optional<QString> senderError() const { return m_senderError; }
    std::optional<QString> recipientsError() const { return m_recipientsError; }
    QList<CampaignGroupRow> campaignGroups() const { return m_campaignGroups; }

    // --- Views, for tests
    QLineEdit *nameField() const { return m_messageStep->nameField(); }
    QLineEdit *groupNameField() const { return m_summaryStep->groupNameField(); }
    QComboBox *groupChoice() const { return m_summaryStep->groupChoice(); }
    QPushButton *backButton() const { return m_back; }
    QPushButton *scheduleButton() const { return m_schedule; }
    QPushButton *continueButton() const { return m_continue; }
    QPushButton *sendNowButton() const { return m_sendNow; }
    QLabel *senderNotice() const { return m_senderStep->notice(); }
    QLabel *summaryError() const { return m_summaryStep->errorLabel(); }
    QLabel *summarySenderName() const { return m_summaryStep->senderName(); }
    CampaignStepHeader *stepHeader() const { return m_stepHeader; }
    QList<CampaignOptionRow *> recipientRows() const { return m_summaryStep->recipientRows(); }
    QPushButton *consentOnlyToggle() const { return m_summaryStep->consentOnlyToggle(); }
    QPushButton *toAllToggle() const { return m_summaryStep->toAllToggle(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The arrow of "Avanti", pointing the way the screen reads.
    QIcon onwardIcon() const;
    void connectSteps();
    QWidget *buildProgress();
    void render();
    void renderMessageStep();
    void renderSenderStep();
    void renderSummaryStep();
    void setStep(Step step);
    bool checkLeaving(Step step);
    QList<SenderAccountModel> verifiedAccounts() const;
    void updateActiveRecipients();
    QCoro::Task<> calculateRecipients();
    void loadCampaignGroups();

    CampaignAudience m_audience;
    std::optional<QString> m_folderName;
    Tools m_tools;

    Step m_currentStep = Step::message;
    bool m_isLaunching = false;
    bool m_launchRequested = false; // a second press before the progress view shows
    bool m_trackReads = true;
    bool m_trackClicks = true;
    bool m_trackingOnlyWithConsent = false;
    std::optional<SavedMessage> m_selectedMessage;
    QString m_messageHtml;
    bool m_isMobilePreview = false;
    std::optional<qint64> m_selectedSenderId;
    QList<CampaignGroupRow> m_campaignGroups;
    std::optional<qint64> m_groupChoice; // -1: a new group
    bool m_nameError = false;
    bool m_messageError = false;
    std::optional<QString> m_senderError;
    std::optional<QString> m_recipientsError;
    CampaignRecipientsMode m_recipientsMode = CampaignRecipientsMode::wholeFolder;
    RecipientCounts m_counts;
    bool m_isCalculatingRecipients = true;
    int m_activeRecipientsCount = 0;

    CampaignStepHeader *m_stepHeader = nullptr;
    QStackedWidget *m_pages = nullptr;
    CampaignWizardMessageStep *m_messageStep = nullptr;
    CampaignWizardSenderStep *m_senderStep = nullptr;
    CampaignWizardSummaryStep *m_summaryStep = nullptr;
    QWidget *m_progress = nullptr;
    // Footer
    QPushButton *m_back = nullptr;
    QPushButton *m_schedule = nullptr;
    QPushButton *m_continue = nullptr;
    QPushButton *m_sendNow = nullptr;
};
