// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/recipient_log_model.h"

#include "core/campaigns/campaign_recipient_source.h"
#include "core/constants/send_states.h"
#include "core/l10n/i18n.h"

// Feeds the recipient grid in two stages: the chips' counts and the ids that pass the filter are
// read first, and whole records come through the page cache when a cell asks for one. load() reads
// counts and ids, while a changed filter or search reads the ids alone; these paths end in
// setListing, which swaps the listing inside one model reset. A source failure while listing
// reaches the caller, but one while reading a page does not, since data() runs during painting.
// Construction reads nothing, so the grid has no rows until one of those calls.
RecipientLogModel::RecipientLogModel(CampaignRecipientSource &source, qint64 campaignId, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
    , m_campaignId(campaignId)
    , m_pages(pageSize, pagesKept, [](const RecipientRecord &record) { return record.id; },
              [](qint64 id) {
                  RecipientRecord blank;
                  blank.id = id;
                  return blank;
              })
{
}

// The cached pages are dropped in the same reset as the ids, so a record read for the former
// listing cannot turn up under the new one, and load() fetches records afresh even when the ids
// come back unchanged.
void RecipientLogModel::setListing(const std::array<int, 6> &counts, QList<qint64> ids)
{
    beginResetModel();
    m_counts = counts;
    m_ids = std::move(ids);
    m_pages.clear();
    endResetModel();
}

void RecipientLogModel::load()
{
    std::array<int, 6> counts{};
    QList<qint64> ids;
    // Both reads finish before the model is touched, so views keep the former listing until the
    // outcome is known. If either throws, counts and rows are emptied together before the
    // exception goes on.
    try {
        counts = m_source.recipientCounts(m_campaignId);
        ids = m_source.listedRecipientIds(m_campaignId, m_filterKey, m_search);
    } catch (...) {
        setListing({}, {});
        throw;
    }
    setListing(counts, std::move(ids));
}

void RecipientLogModel::setFilterKey(const QString &key)
{
    if (key == m_filterKey)
        return;
    // The key is stored before the read and stays chosen if relist() throws. load() then reads
    // with it, whereas passing the same key again returns at once.
    m_filterKey = key;
    relist();
}

void RecipientLogModel::setSearch(const QString &text)
{
    // Comparing after the trim means that typing a space after "rossi" causes no read and no
    // reset.
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    relist();
}

// The counts do not depend on the chip or the search: only the listing is read again.
void RecipientLogModel::relist()
{
    QList<qint64> ids;
    try {
        ids = m_source.listedRecipientIds(m_campaignId, m_filterKey, m_search);
    } catch (...) {
        // Rows of the former filter must not pass for those of the new one, so the listing is
        // emptied while the counts last read stay.
        setListing(m_counts, {});
        throw;
    }
    setListing(m_counts, std::move(ids));
}

RecipientRecord RecipientLogModel::listedRecord(int row) const
{
    try {
        return m_pages.at(m_ids, row, [this](const QList<qint64> &ids) { return m_source.recipientsByIds(ids); });
    } catch (...) {
        // Cells are asked while painting, where nothing can be told: the row shows empty, and
        // its page is asked again next time.
        RecipientRecord blank;
        // value() gives id 0 for a row outside the listing, where at() would assert.
        blank.id = m_ids.value(row);
        return blank;
    }
}

int RecipientLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int RecipientLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

QString RecipientLogModel::statusText(const RecipientRecord &record)
{
    const QString status = record.upperStatus();
    if (status == RecipientState::inviato)
        return I18n::tr(QStringLiteral("INVIATO"));
    if (status == RecipientState::fallito)
        return I18n::tr(QStringLiteral("FALLITO"));
    if (status == RecipientState::daInviare)
        return I18n::tr(QStringLiteral("IN CODA"));
    // A state not known here shows the record's own text, untranslated; an empty one shows a dash.
    return status.isEmpty() ? QStringLiteral("-") : record.stato.value_or(QString());
}

QString RecipientLogModel::outcomeText(const RecipientRecord &record)
{
    const QString status = record.upperStatus();
    if (status == RecipientState::fallito) {
        if (!record.errore || record.errore->trimmed().isEmpty())
            return I18n::tr(QStringLiteral("Errore sconosciuto durante l'invio"));
        return *record.errore;
    }
    if (status == RecipientState::inviato)
        return I18n::tr(QStringLiteral("Consegnato con successo"));
    if (status == RecipientState::daInviare)
        return I18n::tr(QStringLiteral("In attesa di invio..."));
    return QStringLiteral("-");
}

QVariant RecipientLogModel::data(const QModelIndex &index, int role) const
{
    // The tooltip carries the same text as the cell, so a value cut short by a narrow column can
    // still be read.
    if (!index.isValid() || index.row() >= m_ids.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const RecipientRecord record = listedRecord(index.row());
    switch (index.column()) {
    case statusColumn:
        return statusText(record);
    case emailColumn:
        return record.email.value_or(QStringLiteral("-"));
    case nameColumn: {
        const QString name = record.displayName();
        return name.isEmpty() ? QStringLiteral("-") : name;
    }
    case sentAtColumn:
        return RecipientLogDates::formatDateTime(record.data);
    case outcomeColumn:
        return outcomeText(record);
    // The journey column has a header but no text, so it ends here too.
    default:
        return {};
    }
}

QVariant RecipientLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case statusColumn:
        return I18n::tr(QStringLiteral("STATO"));
    case emailColumn:
        return I18n::tr(QStringLiteral("EMAIL DESTINATARIO"));
    case nameColumn:
        return I18n::tr(QStringLiteral("NOMINATIVO / AZIENDA"));
    case sentAtColumn:
        return I18n::tr(QStringLiteral("DATA INVIO"));
    case outcomeColumn:
        return I18n::tr(QStringLiteral("DETTAGLIO ESITO / ERRORE"));
    case journeyColumn:
        return I18n::tr(QStringLiteral("PERCORSO EMAIL"));
    default:
        return {};
    }
}
