// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"
#include "core/state/async_value.h"

#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

// The wizard's second step: the verified sender accounts as rows to choose from, with a notice
// while they load, when they failed to load or when none is verified.
class CampaignWizardSenderStep : public QWidget
{
    Q_OBJECT
public:
    explicit CampaignWizardSenderStep(QWidget *parent = nullptr);

    // `state`: every account as read; `verified`: the ones offered.
    void render(const AsyncValue<QList<SenderAccountModel>> &state, const QList<SenderAccountModel> &verified,
                const std::optional<QString> &error, std::optional<qint64> chosenId);
    // The ids of the rows on show, in order.
    const QList<qint64> &listedSenders() const { return m_listedSenders; }
    QLabel *notice() const { return m_senderNotice; }

Q_SIGNALS:
    void senderChosen(qint64 accountId);

private:
    QLabel *m_senderNotice = nullptr;
    QLabel *m_senderErrorLabel = nullptr;
    QVBoxLayout *m_senderList = nullptr;
    QList<qint64> m_listedSenders;
};
