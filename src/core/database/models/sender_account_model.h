// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/connection_test_changes.h"
#include "core/database/models/field_table.h"

#include <optional>

// One row of AC01_ACCOUNT_MITTENTI, a sender account. Credentials stay as the user typed them.
struct SenderAccountModel
{
    std::optional<qint64> id = {};
    QString nomeConfigurazione = {};
    QString tipoConnessione = {}; // the account kind code: SMTP, BREVO, ...
    std::optional<QString> nomeMittente = {};
    QString emailMittente = {};
    std::optional<QString> serverSmtp = {};
    std::optional<qint64> portaSmtp = {};
    std::optional<QString> username = {};
    std::optional<QString> password = {};
    std::optional<QString> apiKey = {};
    int sslTls = 0;         // security mode of the SMTP transport
    int ritardoInvioMs = 0; // pause after each send, 0 for none
    int limiteOrario = 0;   // most sends per hour, 0 for no limit
    int verificato = 0;     // 0 not tested, 1 test passed, 2 test failed
    std::optional<QString> descErrore = {};

    using Changes = ConnectionTestChanges;

    static const FieldTable<SenderAccountModel> &fields();
    static SenderAccountModel fromMap(const DbRow &row);
    DbRow toMap() const;
    SenderAccountModel copyWith(const Changes &changes) const;

    // The sender's display name: the trimmed sender name when it has text, else the trimmed
    // configuration name.
    QString displayName() const;
    // The label of an account kind (compared upper-cased); an unknown code comes back as given.
    static QString formatTipoConnessione(const QString &code);

    bool operator==(const SenderAccountModel &) const = default;
};
