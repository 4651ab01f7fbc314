// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QColor>

class ContactVerification;

// The flagged contacts of a verification run: the selection box, the tag's glyph, the address
// and the reason. Follows the run's changed().
class VerificationResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { selectColumn, iconColumn, emailColumn, reasonColumn, columnCount_ };
    enum Role { tagRole = Qt::UserRole + 1, tagColorRole, highlightedRole };

    explicit VerificationResultsModel(ContactVerification &run, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Every entry selected, some, or none (and none when there is no entry).
    Qt::CheckState selectionState() const;

    static QColor tagColor(const QString &tag);

private:
    void refresh();

    ContactVerification &m_run;
    int m_rows = 0;
};
