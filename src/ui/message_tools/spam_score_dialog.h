// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/message_tools/message_tool_services.h"
#include "core/message_tools/spam_score_analysis.h"
#include "ui/message_tools/spam_result_cards.h"
#include "ui/message_tools/spam_sender_box.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QList>
#include <optional>

class BusySpinner;
class QLabel;
class QStackedWidget;
class SpamTabPage;

// Scores the message being designed against the public spam-check service from a chosen sender
// account, and adds its own quality checks and tips. Stores nothing and hands nothing back.
class SpamScoreDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString subject; // already trimmed
        QString html;    // the complete e-mail HTML
    };

    SpamScoreDialog(Inputs inputs, SpamChecker &checker, QWidget *parent = nullptr);

    // Opens the dialog over `parent`'s window; completes when it closes.
    static QCoro::Task<> showDialog(Inputs inputs, SpamChecker &checker, QWidget *parent);

    // The "Analizza" and "Riprova" buttons' action.
    QCoro::Task<> checkSpamScore();
    // Picking an account in the sender list.
    void chooseSender(qint64 accountId);
    void selectTab(int index);

    bool isLoading() const { return m_isLoading; }
    bool hasChecked() const { return m_hasChecked; }
    std::optional<double> score() const { return m_score; }
    bool hasError() const { return m_error; }
    const QList<SpamRule> &rules() const { return m_rules; }
    const QString &senderEmail() const { return m_senderEmail; }
    const QString &loadingMessage() const { return m_loadingMessage; }
    int selectedTab() const { return m_selectedTab; }
    const QList<SenderAccountModel> &senders() const { return m_senders; }
    std::optional<qint64> selectedSenderId() const { return m_selectedSenderId; }
    QList<QualityCheck> qualityChecks() const;
    QList<OptimizationTip> optimizationTips() const;

    // Which result card shows: 0 initial, 1 busy, 2 score, 3 failure.
    int resultCardIndex() const;
    QPushButton *analyzeButton() const { return m_analyze; }
    QPushButton *retryButton() const { return m_cards->retryButton(); }
    QComboBox *senderBox() const { return m_senderBox; }
    QLabel *senderText() const { return m_senderText; }
    QPushButton *tabButton(int index) const { return m_tabButtons.at(index); }
    // The texts shown in a tab: its rows, or its empty-state text.
    QStringList tabTexts(int index) const;

private:
    QCoro::Task<> initSender();
    std::optional<QString> inlineImagesRefusal(std::optional<qint64> accountId) const;
    void render();
    void renderSender();
    void renderTabs();

    Inputs m_inputs;
    SpamChecker &m_checker;
    bool m_isLoading = false;
    bool m_hasChecked = false;
    std::optional<double> m_score;
    bool m_error = false;
    QList<SpamRule> m_rules;
    QString m_senderEmail;
    QString m_loadingMessage;
    int m_selectedTab = 0;
    QList<SenderAccountModel> m_senders;
    std::optional<qint64> m_selectedSenderId;
    std::optional<QStringList> m_shownTabs[3]; // what each tab shows (none before the first fill)

    QLabel *m_senderText = nullptr;
    SpamSenderBox *m_senderBox = nullptr;
    QPushButton *m_analyze = nullptr;
    BusySpinner *m_analyzeSpinner = nullptr;
    SpamResultCards *m_cards = nullptr;
    QList<QPushButton *> m_tabButtons;
    QStackedWidget *m_tabPages = nullptr;
    SpamTabPage *m_tabContents[3] = {};
};
