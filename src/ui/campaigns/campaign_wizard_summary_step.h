// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_launch.h"
#include "core/database/models/saved_message_model.h"
#include "core/database/models/sender_account_model.h"

#include <QList>
#include <QWidget>
#include <optional>

// Declares a step that draws what it is given and reports what the user picks. The caller fills a
// Look and passes it to render(); the signals bring back a new mode, tracking reach or group,
// which the caller puts into the next Look. The accessors hand out the widgets themselves, still
// owned by the step.
class CampaignOptionRow;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The wizard's last step, to check before sending: who receives the campaign (three choices with
// their counts), the sender, how far the read pixel goes, the message and the group it joins.
class CampaignWizardSummaryStep : public QWidget
{
    Q_OBJECT
public:
    // Shares one number range with the ids of stored groups, both in the box's item data and in
    // groupChosen, so no stored group may have this id.
    static constexpr int newGroup = -1; // the group choice that makes a new group

    explicit CampaignWizardSummaryStep(const std::optional<QString> &folderName, QWidget *parent = nullptr);

    struct Look
    {
        // True by default, so a Look not yet filled in shows the spinner instead of counts of
        // nothing.
        bool calculatingRecipients = true;
        RecipientCounts counts;
        CampaignRecipientsMode recipientsMode = CampaignRecipientsMode::wholeFolder;
        std::optional<SenderAccountModel> sender;
        bool trackingOnlyWithConsent = false;
        std::optional<QString> recipientsError;
        std::optional<SavedMessage> message;
        qsizetype htmlSize = 0;
        QList<CampaignGroupRow> groups;
        // Unset means no group, newGroup asks for the name field, and another value is a group's
        // id.
        std::optional<qint64> groupChoice;
    };
    void render(const Look &look);

    QList<CampaignOptionRow *> recipientRows() const { return m_recipientRows; }
    QLabel *senderName() const { return m_summarySenderName; }
    QPushButton *consentOnlyToggle() const { return m_consentOnly; }
    QPushButton *toAllToggle() const { return m_toAll; }
    QLabel *errorLabel() const { return m_summaryError; }
    QComboBox *groupChoice() const { return m_groupBox; }
    QLineEdit *groupNameField() const { return m_groupName; }

Q_SIGNALS:
    void recipientsModeChosen(CampaignRecipientsMode mode);
    void trackingReachChosen(bool onlyWithConsent);
    // Uses the same three meanings as Look::groupChoice, so it can be copied there as it is.
    void groupChosen(std::optional<qint64> choice);

private:
    // In the order of the modes in the source file; render() finds each row by that index.
    QList<CampaignOptionRow *> m_recipientRows;
    QWidget *m_countingRow = nullptr;
    QLabel *m_summarySenderName = nullptr;
    QLabel *m_summarySenderAddress = nullptr;
    QLabel *m_summarySenderIcon = nullptr;
    QPushButton *m_consentOnly = nullptr;
    QPushButton *m_toAll = nullptr;
    QLabel *m_pixelCaption = nullptr;
    QLabel *m_summaryError = nullptr;
    QLabel *m_summaryMessage = nullptr;
    QLabel *m_summarySubject = nullptr;
    QLabel *m_summarySize = nullptr;
    QComboBox *m_groupBox = nullptr;
    QLineEdit *m_groupName = nullptr;
};
