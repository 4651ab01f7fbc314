// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <optional>

class DbHelper;

// One message sent (or to be sent) to an address: a recipient row of a campaign with its
// campaign, its message and what was recorded of it.
struct ContactHistoryEntry
{
    std::optional<QString> data;         // send date, local ISO-8601 text as stored
    std::optional<QString> stato;        // INVIATO, FALLITO, DA_INVIARE, ...
    std::optional<QString> oggetto;      // the message's subject
    std::optional<QString> nomeCampagna;
    qint64 letto = 0;
    qint64 cliccato = 0;
    qint64 countAperture = 0;
    qint64 countClick = 0;

    bool clicked() const { return cliccato > 0 || countClick > 0; }
    // A click counts as an open, even when no open was recorded.
    bool read() const { return clicked() || letto > 0 || countAperture > 0; }
    // The campaign's name, else the subject, else nothing.
    QString title() const;
};

// The interaction history of a contact, by its address (letter case ignored), newest first.
class ContactHistoryStore
{
public:
    explicit ContactHistoryStore(DbHelper &database);
    virtual ~ContactHistoryStore() = default;

    // Throws on a database failure.
    virtual QList<ContactHistoryEntry> historyFor(const QString &email);

private:
    DbHelper &m_database;
};
