// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/recipient_log.h"
#include "ui/widgets/paged_rows.h"

#include <QAbstractTableModel>
#include <array>

class CampaignRecipientSource;

// The recipient log's grid: the recipients of a campaign that pass the chosen chip and the
// search, in IN02_ID order. The source works out the chips' counts and the listed ids; the rows
// themselves are read by id a page at a time as the view asks for them, and a few pages are
// kept, so a campaign of many thousands opens at once.
class RecipientLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { statusColumn, emailColumn, nameColumn, sentAtColumn, outcomeColumn, journeyColumn, columnTotal };

    // Rows per read, and pages kept: a screenful is one page, and a few more keep a scroll back
    // and forth from reading again.
    static constexpr int pageSize = 200;
    static constexpr int pagesKept = 8;

    RecipientLogModel(CampaignRecipientSource &source, qint64 campaignId, QObject *parent = nullptr);

    // Reads the counts and the listing afresh. Throws what the source throws, leaving the
    // model empty.
    void load();
    // These list again (and throw as load does).
    void setFilterKey(const QString &key);
    // The search as typed; it is trimmed here.
    void setSearch(const QString &text);

    const QString &filterKey() const { return m_filterKey; }
    const QString &search() const { return m_search; }
    int totalCount() const { return m_counts[0]; }
    // The chips' counts over every row, in the chips' order.
    const std::array<int, 6> &counts() const { return m_counts; }
    // The record of a listed row, read with its page when not held. A row whose page cannot be
    // read (or that is gone) is an empty record with its id.
    RecipientRecord listedRecord(int row) const;
    const QList<qint64> &listedIds() const { return m_ids; }
    // How many page reads the model has made since it was built.
    int pageReads() const { return m_pages.reads(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The words of the status badge and of the outcome cell.
    static QString statusText(const RecipientRecord &record);
    static QString outcomeText(const RecipientRecord &record);

private:
    void relist();
    void setListing(const std::array<int, 6> &counts, QList<qint64> ids);

    CampaignRecipientSource &m_source;
    qint64 m_campaignId = 0;
    QList<qint64> m_ids;
    std::array<int, 6> m_counts{};
    QString m_filterKey = RecipientLogFilter::all;
    QString m_search;
    mutable PagedRows<RecipientRecord> m_pages;
};
