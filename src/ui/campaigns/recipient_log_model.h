// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/recipient_log.h"

#include <QAbstractTableModel>
#include <array>

// The recipient log's grid: every recipient of a campaign, of which the rows that pass the
// chosen chip and the search are listed, in the order they were read. Cells are only read for
// the rows on screen, so a campaign of many thousands opens at once.
class RecipientLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { statusColumn, emailColumn, nameColumn, sentAtColumn, outcomeColumn, journeyColumn, columnTotal };

    explicit RecipientLogModel(QObject *parent = nullptr);

    void setRecords(QList<RecipientRecord> records);
    void setFilterKey(const QString &key);
    // The search as typed; it is trimmed here.
    void setSearch(const QString &text);

    const QString &filterKey() const { return m_filterKey; }
    const QString &search() const { return m_search; }
    int totalCount() const { return int(m_records.size()); }
    // The chips' counts over every row, in the chips' order.
    const std::array<int, 6> &counts() const { return m_counts; }
    const RecipientRecord &listedRecord(int row) const { return m_records[m_listed[row]]; }
    QList<qint64> listedIds() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The words of the status badge and of the outcome cell.
    static QString statusText(const RecipientRecord &record);
    static QString outcomeText(const RecipientRecord &record);

private:
    void relist();

    QList<RecipientRecord> m_records;
    QList<int> m_listed;
    std::array<int, 6> m_counts{};
    QString m_filterKey = RecipientLogFilter::all;
    QString m_search;
};
