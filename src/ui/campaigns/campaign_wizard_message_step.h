// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/saved_message_model.h"

#include <QWidget>
#include <optional>

class EmailPreviewCard;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The wizard's first step: the campaign's name, the message to send (a framed prompt until one is
// chosen, then its subject and a desktop or phone preview) and the read and click tracking switches.
class CampaignWizardMessageStep : public QWidget
{
    Q_OBJECT
public:
    CampaignWizardMessageStep(bool trackReads, bool trackClicks, QWidget *parent = nullptr);

    struct Look
    {
        std::optional<SavedMessage> message;
        QString html; // the message as it is sent
        bool nameError = false;
        bool messageError = false;
        bool mobilePreview = false;
    };
    void render(const Look &look);
    QLineEdit *nameField() const { return m_nameField; }

Q_SIGNALS:
    void nameEdited();
    void chooseMessageRequested();
    void previewWidthChosen(bool mobile);
    void trackReadsToggled(bool on);
    void trackClicksToggled(bool on);

private:
    QLineEdit *m_nameField = nullptr;
    QLabel *m_nameErrorLabel = nullptr;
    QPushButton *m_chooseButton = nullptr;
    QStackedWidget *m_messageArea = nullptr;
    QFrame *m_emptyMessage = nullptr;
    QLabel *m_emptyMessageIcon = nullptr;
    QLabel *m_emptyMessageText = nullptr;
    QLabel *m_subjectLine = nullptr;
    QPushButton *m_desktopToggle = nullptr;
    QPushButton *m_phoneToggle = nullptr;
    EmailPreviewCard *m_preview = nullptr;
    QCheckBox *m_trackReadsSwitch = nullptr;
    QCheckBox *m_trackClicksSwitch = nullptr;
};
