// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaign_wizard_sender_step.h"

#include "core/l10n/i18n.h"
#include "ui/campaigns/campaign_wizard_parts.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

// Lets the user pick which account sends a campaign. The constructor lays out two red labels above
// an empty list, and render() fills all three from the caller's data. A tap on a row goes out as
// senderChosen with the account's id; the step stores no choice itself, so the mark moves when the
// caller renders again with that id as `chosenId`.
CampaignWizardSenderStep::CampaignWizardSenderStep(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(plainLabel(I18n::tr(QStringLiteral("Seleziona l'account con cui inviare la campagna."))));
    m_senderNotice = plainLabel();
    m_senderNotice->setObjectName(QStringLiteral("senderNotice"));
    m_senderNotice->setStyleSheet(colorStyle(AppColors::danger));
    column->addWidget(m_senderNotice);
    m_senderErrorLabel = boldLabel();
    m_senderErrorLabel->setStyleSheet(colorStyle(AppColors::danger));
    column->addWidget(m_senderErrorLabel);
    m_senderList = new QVBoxLayout;
    m_senderList->setSpacing(8);
    column->addLayout(m_senderList);
    column->addStretch(1);
}

void CampaignWizardSenderStep::render(const AsyncValue<QList<SenderAccountModel>> &state,
                                      const QList<SenderAccountModel> &verified, const std::optional<QString> &error,
                                      std::optional<qint64> chosenId)
{
    m_senderErrorLabel->setText(error.value_or(QString()));
    m_senderErrorLabel->setVisible(error.has_value());
    // An account without an id counts as 0 here, in its object name and in the signal, so the
    // three agree.
    QList<qint64> ids;
    for (const SenderAccountModel &account : verified)
        ids << account.id.value_or(0);
    if (state.isLoading()) {
        m_senderNotice->setText(I18n::tr(QStringLiteral("Caricamento...")));
    } else if (state.hasError()) {
        m_senderNotice->setText(I18n::tr(QStringLiteral("Errore nel caricamento mittenti")));
    } else if (verified.isEmpty()) {
        // Tells two empty cases apart: accounts exist but none is verified, or there are no
        // accounts at all. Each asks the user for a different next step.
        const bool any = state.value() && !state.value()->isEmpty();
        m_senderNotice->setText(
            any ? I18n::tr(QStringLiteral("Nessun account mittente risulta testato con successo (Verificato = 1). Esegui il "
                                          "\"Test Connessione\" del tuo account nella finestra di gestione account prima di "
                                          "inviare una campagna."))
                : I18n::tr(QStringLiteral("Nessun account mittente configurato. Aggiungi e verifica un account dalla toolbar "
                                          "prima di inviare.")));
    }
    m_senderNotice->setVisible(state.isLoading() || state.hasError() || verified.isEmpty());

    // Rows are rebuilt when the ids or their order change, so [3, 8] becoming [8, 3] rebuilds
    // them. With the same ids the widgets stay, and a render that answers a tap does not delete
    // the row still emitting it.
    if (ids != m_listedSenders) {
        m_listedSenders = ids;
        // takeAt() hands the item over and returns null once the layout is empty. Deleting the
        // item alone would leave its widget on screen, hence both deletes.
        while (QLayoutItem *item = m_senderList->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const SenderAccountModel &account : verified) {
            auto *row = new CampaignOptionRow(account.nomeConfigurazione,
                                              account.emailMittente + QStringLiteral(" (") + account.tipoConnessione
                                                  + QLatin1Char(')'));
            row->setObjectName(QStringLiteral("sender_%1").arg(account.id.value_or(0)));
            row->setLeadingGlyph(senderKindGlyph(account.tipoConnessione));
            const qint64 id = account.id.value_or(0);
            connect(row, &CampaignOptionRow::chosen, this, [this, id] { Q_EMIT senderChosen(id); });
            m_senderList->addWidget(row);
        }
    }
    // Row i belongs to m_listedSenders[i], because the layout holds nothing but these rows. An
    // unset `chosenId` equals no id, so every row is then unmarked.
    for (int i = 0; i < m_senderList->count(); ++i)
        if (auto *row = qobject_cast<CampaignOptionRow *>(m_senderList->itemAt(i)->widget()))
            row->setChosen(m_listedSenders.value(i) == chosenId);
}
