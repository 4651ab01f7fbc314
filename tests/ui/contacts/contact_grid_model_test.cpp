// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_grid_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A grid over ids whose rows come from a store that records every read; the contacts in
// `gone` have been deleted since the ids were listed.
class ContactGridModelTest : public ::testing::Test
{
protected:
    ContactGridModelTest()
    {
        model.setColumns({QStringLiteral("select"), QStringLiteral("email")});
    }

    QString emailAt(int row) const { return model.index(row, 1).data().toString(); }

    ContactListing listing(int rows, quint64 revision)
    {
        ContactListing list;
        // Ids falling as rows rise: the grid keeps the listing's order, not the ids'.
        for (int row = 0; row < rows; ++row)
            list.ids.append(100000 - row);
        list.revision = revision;
        return list;
    }

    QList<QList<qint64>> reads;
    QSet<qint64> gone;
    ContactGridModel model{{.read = [this](const QList<qint64> &ids) {
        reads.append(ids);
        QList<ContactModel> rows;
        for (const qint64 id : ids) {
            if (gone.contains(id))
                continue;
            ContactModel contact;
            contact.id = id;
            contact.email = QStringLiteral("c%1@x.it").arg(id);
            rows.append(contact);
        }
        return rows;
    }}};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

constexpr int page = ContactGridModel::pageSize;

}

TEST_F(ContactGridModelTest, rowsAreReadAPageAtATimeAndAFewPagesAreKept)
{
    const int rows = page * (ContactGridModel::pagesKept + 2) + 7;
    const ContactListing list = listing(rows, 1);
    const int boundary = 2 * page;
    gone.insert(list.ids.at(boundary + 5));
    model.setListing(list);
    ASSERT_EQ(model.rowCount(), rows);
    // The model tester has looked at the first rows: their page is held.
    reads.clear();

    // Either side of a page boundary: two reads, each of its own page's ids.
    EXPECT_EQ(emailAt(boundary - 1), QStringLiteral("c%1@x.it").arg(list.ids.at(boundary - 1)));
    EXPECT_EQ(emailAt(boundary), QStringLiteral("c%1@x.it").arg(list.ids.at(boundary)));
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(reads.at(0), list.ids.mid(boundary - page, page));
    EXPECT_EQ(reads.at(1), list.ids.mid(boundary, page));
    // A contact deleted meanwhile is an empty row that keeps its id, and the rows after it
    // keep their own contacts.
    EXPECT_EQ(emailAt(boundary + 5), QString());
    EXPECT_EQ(model.index(boundary + 5, 1).data(ContactGridModel::idRole).toLongLong(), list.ids.at(boundary + 5));
    EXPECT_EQ(emailAt(boundary + 6), QStringLiteral("c%1@x.it").arg(list.ids.at(boundary + 6)));
    // The last page is short.
    EXPECT_EQ(emailAt(rows - 1), QStringLiteral("c%1@x.it").arg(list.ids.last()));
    EXPECT_EQ(reads.size(), 3);
    EXPECT_EQ(reads.last().size(), 7);

    // Held pages are not read again. Once enough others were read, the pages used least
    // recently go (the two around the boundary, not the first, used since) and are read again
    // when they are shown.
    EXPECT_EQ(emailAt(0), QStringLiteral("c%1@x.it").arg(list.ids.at(0)));
    EXPECT_EQ(reads.size(), 3);
    for (int p = 3; p <= ContactGridModel::pagesKept; ++p)
        (void)emailAt(p * page);
    const qsizetype before = reads.size();
    (void)emailAt(0);
    EXPECT_EQ(reads.size(), before);
    (void)emailAt(page);
    EXPECT_EQ(reads.size(), before + 1);
    EXPECT_EQ(reads.last(), list.ids.mid(page, page));
}

TEST_F(ContactGridModelTest, aNewRevisionOfTheSameIdsRereadsTheCellsInPlace)
{
    model.setListing(listing(page + 1, 1));
    (void)emailAt(0);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // The same revision again (a render with nothing new) changes nothing.
    model.setListing(listing(page + 1, 1));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    // The same ids in a new revision (a stored edit): the cells change, the rows stay, and the
    // rows are read anew.
    const qsizetype readsBefore = reads.size();
    model.setListing(listing(page + 1, 2));
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    (void)emailAt(0);
    EXPECT_EQ(reads.size(), readsBefore + 1);

    // Other ids: a new list.
    model.setListing(listing(3, 3));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowOf(100000 - 2), 2);
    EXPECT_EQ(model.rowOf(100000 - 3), -1);
}
