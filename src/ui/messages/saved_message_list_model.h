// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/saved_messages_notifier.h"

#include <QAbstractListModel>
#include <optional>

// The saved messages of the browser, one row each, with which one is selected and which one
// has its name being edited.
class SavedMessageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SubtitleRole, // "Oggetto: ...\nModificato il: ..."
        SelectedRole, // bool
        EditingRole,  // bool
    };

    explicit SavedMessageListModel(QObject *parent = nullptr);

    // A list of the same messages in the same order (a rename) changes the rows in place;
    // any other list replaces them.
    void setRows(const QList<SavedMessageRow> &rows);
    const QList<SavedMessageRow> &rows() const { return m_rows; }
    std::optional<int> rowOf(qint64 id) const;
    void setSelectedId(std::optional<qint64> id);
    void setEditingId(std::optional<qint64> id);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // "dd/MM/yyyy HH:mm" of an ISO-8601 text; "" when it does not parse.
    static QString formatDate(const QString &iso);

private:
    void mark(std::optional<qint64> &held, std::optional<qint64> id, int role);

    QList<SavedMessageRow> m_rows;
    std::optional<qint64> m_selected;
    std::optional<qint64> m_editing;
};
