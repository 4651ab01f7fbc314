// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/connection_test_changes.h"
#include "core/database/models/field_table.h"

#include <optional>

// One row of AC02_ACCOUNT_BOUNCE, a mailbox read for bounces.
struct BounceAccountModel
{
    std::optional<qint64> id = {};
    QString nomeConfigurazione = {};
    QString email = {};
    QString serverImapPop = {};
    qint64 porta = 0;
    QString username = {};
    QString password = {};
    QString tipoProtocollo = {};
    bool sslTls = true;
    bool cancellaDopoLettura = false;
    int verificato = 0; // 0 not tested, 1 test passed, 2 test failed
    std::optional<QString> descErrore = {};
    bool cancellaContatto = false;  // a bounce sends the contact to the trash
    bool aggiungiBlocklist = false; // a bounce sends the contact to the block list

    using Changes = ConnectionTestChanges;

    static const FieldTable<BounceAccountModel> &fields();
    static BounceAccountModel fromMap(const DbRow &row);
    DbRow toMap() const;
    BounceAccountModel copyWith(const Changes &changes) const;

    bool operator==(const BounceAccountModel &) const = default;
};
