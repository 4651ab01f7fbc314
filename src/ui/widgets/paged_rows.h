// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <functional>

// The rows of a listing of ids, read by id a page at a time as a view asks for them; the pages
// used last are kept. Row for row with the ids: a row the reader does not give back (deleted
// since the listing) stays an empty row with its id.
template <class Row>
class PagedRows
{
public:
    // The rows of these ids, in their order, ids with no row left out.
    using Reader = std::function<QList<Row>(const QList<qint64> &)>;
    // A row's id, and an empty row that has only its id.
    using IdOf = std::function<qint64(const Row &)>;
    using Blank = std::function<Row(qint64)>;

    PagedRows(int pageSize, int pagesKept, IdOf idOf, Blank blank)
        : m_pageSize(pageSize)
        , m_pagesKept(pagesKept)
        , m_idOf(std::move(idOf))
        , m_blank(std::move(blank))
    {
    }

    void clear()
    {
        m_pages.clear();
        m_pageUse.clear();
    }

    // The row at `row` of `ids`, reading its page first when it is not held. What the reader
    // throws passes on, and nothing is kept. The reference holds until the next call.
    const Row &at(const QList<qint64> &ids, int row, const Reader &read)
    {
        const int page = row / m_pageSize;
        auto found = m_pages.find(page);
        if (found == m_pages.end()) {
            const QList<qint64> pageIds = ids.mid(qsizetype(page) * m_pageSize, m_pageSize);
            QList<Row> got = read ? read(pageIds) : QList<Row>();
            ++m_reads;
            QList<Row> rows;
            rows.reserve(pageIds.size());
            qsizetype next = 0;
            for (const qint64 id : pageIds) {
                if (next < got.size() && m_idOf(got.at(next)) == id)
                    rows.append(std::move(got[next++]));
                else
                    rows.append(m_blank(id));
            }
            if (m_pages.size() >= m_pagesKept)
                m_pages.remove(m_pageUse.takeFirst());
            found = m_pages.insert(page, std::move(rows));
        } else {
            m_pageUse.removeOne(page);
        }
        m_pageUse.append(page);
        return found->at(row % m_pageSize);
    }

    // How many pages have been read.
    int reads() const { return m_reads; }

private:
    int m_pageSize;
    int m_pagesKept;
    IdOf m_idOf;
    Blank m_blank;
    // Pages read, by page number, and the page numbers from the least recently used.
    QHash<int, QList<Row>> m_pages;
    QList<int> m_pageUse;
    int m_reads = 0;
};
