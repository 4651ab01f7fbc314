// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/template_library_notifier.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <optional>

// The templates of the library, one row each, with their pictures as the renderer draws them.
class TemplateListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        CategoryRole,  // the translated category, or "I miei template"
        ThumbnailRole, // a QImage, null until drawn
        SelectedRole,  // bool
    };

    explicit TemplateListModel(QObject *parent = nullptr);

    void setRecords(QList<TemplateRecord> records);
    const QList<TemplateRecord> &records() const { return m_records; }
    const TemplateRecord &record(int row) const { return m_records.at(row); }
    std::optional<int> rowOf(qint64 id) const;
    void setSelectedId(std::optional<qint64> id);

    // Has the renderer draw the pictures of these rows, in this order, in place of whatever
    // it was waiting to draw.
    void requestThumbnails(const QList<int> &rows);
    // Forgets which picture each row shows (the theme changed: pictures are per theme).
    void forgetThumbnails();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void thumbnailReady(const QByteArray &key);

    QList<TemplateRecord> m_records;
    QList<QByteArray> m_keys; // the picture key of each row; empty until its picture was asked for
    std::optional<qint64> m_selected;
};

// The templates a filter and a search text let through, in the library's order.
class TemplateFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TemplateFilterModel(TemplateListModel *source, QObject *parent = nullptr);

    void setFilter(const QString &filter);
    void setSearch(const QString &search);
    QList<TemplateRecord> records() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    TemplateListModel *m_source;
    QString m_filter = TemplateLibraryNotifier::allFilter;
    QString m_search;
};
