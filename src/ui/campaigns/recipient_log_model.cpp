// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/recipient_log_model.h"

#include "core/constants/send_states.h"
#include "core/l10n/i18n.h"

RecipientLogModel::RecipientLogModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RecipientLogModel::setRecords(QList<RecipientRecord> records)
{
    beginResetModel();
    m_records = std::move(records);
    m_counts = RecipientLogFilter::counts(m_records);
    m_listed.clear();
    for (int i = 0; i < m_records.size(); ++i) {
        if (RecipientLogFilter::passesFilter(m_records[i], m_filterKey) && RecipientLogFilter::passesSearch(m_records[i], m_search))
            m_listed.append(i);
    }
    endResetModel();
}

void RecipientLogModel::setFilterKey(const QString &key)
{
    if (key == m_filterKey)
        return;
    m_filterKey = key;
    relist();
}

void RecipientLogModel::setSearch(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    relist();
}

void RecipientLogModel::relist()
{
    setRecords(std::move(m_records));
}

QList<qint64> RecipientLogModel::listedIds() const
{
    QList<qint64> ids;
    ids.reserve(m_listed.size());
    for (int index : m_listed)
        ids.append(m_records[index].id);
    return ids;
}

int RecipientLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_listed.size());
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
    if (!index.isValid() || index.row() >= m_listed.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const RecipientRecord &record = listedRecord(index.row());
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
