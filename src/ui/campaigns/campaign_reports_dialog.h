// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_recipient_store.h"
#include "ui/widgets/custom_alert_dialog.h"

class ContactsNotifier;
class DialogPrompts;
class FoldersNotifier;
class PdfFontService;
class QTableWidget;

// The stored campaigns with their recipient log and their two PDF reports. It stands in for
// the campaigns screen's details panel until that screen exists.
class CampaignReportsDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Services
    {
        CampaignRecipients &recipients;
        FoldersNotifier &folders;
        ContactsNotifier &contacts;
        PdfFontService &fonts;
        DialogPrompts &prompts;
    };

    explicit CampaignReportsDialog(Services services, QWidget *parent = nullptr);

    static QCoro::Task<> show(Services services, QWidget *parent);

    QTableWidget *list() const { return m_list; }
    QPushButton *logButton() const { return m_log; }
    QPushButton *simpleReportButton() const { return m_simple; }
    QPushButton *detailedReportButton() const { return m_detailed; }

private:
    void reload();
    std::optional<CampaignSummary> selected() const;
    void render();

    Services m_services;
    QList<CampaignSummary> m_campaigns;
    QTableWidget *m_list = nullptr;
    QPushButton *m_log = nullptr;
    QPushButton *m_simple = nullptr;
    QPushButton *m_detailed = nullptr;
};
