// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"

#include <QComboBox>
#include <QList>
#include <optional>

// The spam check's list of sender accounts: each account's name in bold, then its address in
// smaller grey text, in the list and in the closed drop-down alike.
class SpamSenderBox : public QComboBox
{
public:
    explicit SpamSenderBox(QWidget *parent = nullptr);

    // The accounts (listed again only when their number changed) and the chosen one.
    void render(const QList<SenderAccountModel> &senders, std::optional<qint64> selectedId);

protected:
    void paintEvent(QPaintEvent *) override;
};
