// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/recipient_log.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/custom_alert_dialog.h"

class QLabel;

// The four steps of one recipient's e-mail, from the send to the click, as the log knew them
// when it opened.
class EmailJourneyDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    EmailJourneyDialog(const RecipientRecord &record, const QString &campaignName, QWidget *parent = nullptr);

    // Shows the journey over `parent`'s window; completes when it closes.
    static QCoro::Task<> show(RecipientRecord record, QString campaignName, QWidget *parent);

    QLabel *outcomeTag() const { return m_outcomeTag; }
    // The status tag of step 1 to 4.
    QLabel *stepStatus(int step) const { return m_stepStatus[step - 1]; }
    QLabel *stepDate(int step) const { return m_stepDate[step - 1]; }
    QLabel *stepDescription(int step) const { return m_stepDescription[step - 1]; }
    QLabel *stepExtraBadge(int step) const { return m_stepExtra[step - 1]; }
    QLabel *clickedUrl() const { return m_clickedUrl; }
    bool isStepActive(int step) const { return m_stepActive[step - 1]; }

private:
    struct Step
    {
        AppIcons::Glyph glyph;
        QRgb color;
        QString title;
        QString status;
        QString description;
        QString date;
        bool active = false;
        bool connectorLit = false; // the line down to the next step
        QString extraBadge;
        QString extraDetail;
    };
    QWidget *headerCard(const RecipientRecord &record, const QString &campaignName);
    QWidget *stepRow(int index, const Step &step, bool last);

    QLabel *m_outcomeTag = nullptr;
    QLabel *m_stepStatus[4] = {};
    QLabel *m_stepDate[4] = {};
    QLabel *m_stepDescription[4] = {};
    QLabel *m_stepExtra[4] = {};
    QLabel *m_clickedUrl = nullptr;
    bool m_stepActive[4] = {};
};
