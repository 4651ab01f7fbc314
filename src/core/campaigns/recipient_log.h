// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

template <class M>
class FieldTable;

// One frozen recipient of a campaign as the recipient log shows it: its IN02_CONTATTI_INVIO row
// with the figures of its opens and clicks.
struct RecipientRecord
{
    qint64 id = 0;
    std::optional<QString> email;
    std::optional<QString> nome;
    std::optional<QString> cognome;
    std::optional<QString> ragioneSociale;
    std::optional<QString> stato;
    std::optional<QString> errore;
    std::optional<QString> data;
    std::optional<QString> dataLettura;
    std::optional<QString> dataClick;
    int letto = 0;
    int cliccato = 0;
    int countAperture = 0;
    int countClick = 0;
    std::optional<QString> dataPrimaApertura;
    std::optional<QString> dataPrimoClick;
    std::optional<QString> primoUrlCliccato;

    // Its columns as the store's query names them.
    static const FieldTable<RecipientRecord> &fields();

    // The stored status upper-cased; a missing one is empty text.
    QString upperStatus() const;
    bool isFailed() const;
    // A click counts as a read; a failed recipient is never read nor clicked.
    bool isContactRead() const;
    // For the list and its "Cliccati" chip: any sign of a click, the click dates included.
    bool isContactClicked() const;
    // For the journey track and dialog: the click flag or a stored click only.
    bool isJourneyClicked() const;
    // First and last name (the non-blank ones, as stored, joined by a space), else the company
    // when not blank, else empty.
    QString displayName() const;
};

// The filter chips of the log, in their order.
namespace RecipientLogFilter {

inline const QString all = QStringLiteral("ALL");
inline const QString sent = QStringLiteral("INVIATO");
inline const QString read = QStringLiteral("LETTO");
inline const QString clicked = QStringLiteral("CLICCATO");
inline const QString failed = QStringLiteral("FALLITO");
inline const QString queued = QStringLiteral("DA_INVIARE");

inline const std::array<QString, 6> keys{all, sent, read, clicked, failed, queued};

// The chip's Italian label (callers translate it); "Tutti" for any key it does not know.
QString label(const QString &key);
// Whether a record passes the filter key; statuses compare exactly as stored.
bool passesFilter(const RecipientRecord &record, const QString &key);
// Whether a record passes the search text (already trimmed): e-mail, names, company and error,
// case ignored. Empty text lets everything through.
bool passesSearch(const RecipientRecord &record, const QString &search);
// How many records each chip counts, in the order of `keys`.
std::array<int, 6> counts(const QList<RecipientRecord> &records);

}

namespace RecipientLogDates {

// "dd/MM/yyyy HH:mm:ss" of the time as stored (no zone conversion); "-" for missing or blank
// text, the text itself when it is not an ISO-8601 date-time.
QString formatDateTime(const std::optional<QString> &text);
// "dd/MM/yyyy HH:mm", the same way, for the PDF register; unparsable text stays as it is.
QString formatDateShort(const QString &text);

}
