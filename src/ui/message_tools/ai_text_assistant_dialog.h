// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/message_tools/message_tool_services.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QHash>
#include <QList>
#include <optional>

class BusySpinner;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// Rewrites a piece of a text block through the AI service: improve it, shorten it or write
// variants of it. Runs the caller's action at once, keeps each action's last result while it is
// open, lets the user edit the proposal or pick a variant, and closes with the chosen text.
class AiTextAssistantDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString text;        // exactly as the block holds it
        QString action;      // the action to run first
        bool isSelection = false; // a selected part of the block, not the whole text
    };

    AiTextAssistantDialog(Inputs inputs, AiTextAssistant &service, QWidget *parent = nullptr);

    // Opens the dialog over `parent`'s window; the chosen text, or nothing when cancelled.
    static QCoro::Task<std::optional<QString>> ask(Inputs inputs, AiTextAssistant &service, QWidget *parent);

    // Shows the action's result held from before, or asks the service for it.
    void runAction(const QString &action, bool forceRefresh = false);
    // Closes with the chosen text, or warns when there is none.
    void applyAndClose();

    const QString &currentAction() const { return m_currentAction; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &errorText() const { return m_error; }
    QString proposal() const;
    QList<AiVariant> variants() const { return m_variants.value(AiActions::variants); }
    int selectedVariant() const { return m_selectedVariant; }
    void selectVariant(int index);
    const std::optional<QString> &chosenText() const { return m_chosen; }

    // The length badge of a proposal against the original, counted in characters; nothing when
    // either is empty. `shorter` says whether it reads in green.
    struct LengthBadge
    {
        QString text;
        bool shorter = false;
    };
    static std::optional<LengthBadge> lengthBadge(qsizetype original, qsizetype proposal);
    // The style name on the card at `index`: three fixed names, then the variant's own label.
    static QString variantCardLabel(int index, const AiVariant &variant);

    QPushButton *tabButton(const QString &action) const { return m_tabs.value(action); }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPlainTextEdit *proposalEdit() const { return m_proposalEdit; }
    QLabel *badgeLabel() const { return m_badge; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QList<QFrame *> variantCards() const { return m_cards; }

protected:
    void firstShown() override;
    void done(int result) override;

private:
    QCoro::Task<> fetch(QString action);
    void render();
    void renderVariants();
    void showPage(QWidget *page);
    QWidget *buildSelector();
    QWidget *buildBusyPage();
    QWidget *buildErrorPage();
    QWidget *buildProposalPage();
    QWidget *buildVariantsPage();

    Inputs m_inputs;
    AiTextAssistant &m_service;
    QString m_currentAction;
    bool m_busy = false;
    std::optional<QString> m_error;
    QHash<QString, QString> m_results;
    QHash<QString, QList<AiVariant>> m_variants;
    int m_selectedVariant = 0;
    std::optional<QString> m_chosen;
    QObject *m_client = nullptr; // owns the running request: deleting it cuts the request off

    QHash<QString, QPushButton *> m_tabs;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_busyPage = nullptr;
    QLabel *m_busyText = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_proposalPage = nullptr;
    QFrame *m_proposalBox = nullptr;
    QLabel *m_proposalIcon = nullptr;
    QLabel *m_proposalHeading = nullptr;
    QLabel *m_badge = nullptr;
    QPlainTextEdit *m_proposalEdit = nullptr;
    QWidget *m_variantsPage = nullptr;
    QScrollArea *m_variantsScroll = nullptr;
    QVBoxLayout *m_cardColumn = nullptr;
    QLabel *m_noVariants = nullptr;
    QList<QFrame *> m_cards;
    QList<QRadioButton *> m_radios;
    QList<AiVariant> m_shownVariants;
    QPushButton *m_retry = nullptr;
    BusySpinner *m_retrySpinner = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
};
