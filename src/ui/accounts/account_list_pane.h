// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/async_value.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QStackedWidget;
class QTableView;
class BusySpinner;

// One account as the managers' tables show it. The last column carries the test mark.
struct AccountRow
{
    qint64 id = 0;
    QStringList cells;
    QIcon badge;        // shown before the text of badgeColumn, when set
    int badgeColumn = -1;
    int verified = 0;   // 1 a green check, 2 an orange warning, else nothing
    QString error;      // the warning's tooltip
};

// The rows of a manager's table from its container's state, one `toRow(account)` each: a failed
// read stays the failure, a read still running stays loading.
template<typename Account, typename ToRow>
AsyncValue<QList<AccountRow>> accountRows(const AsyncValue<QList<Account>> &state, ToRow toRow)
{
    if (state.hasError())
        return AsyncValue<QList<AccountRow>>::error(*state.error());
    if (!state.hasValue())
        return AsyncValue<QList<AccountRow>>::loading();
    QList<AccountRow> rows;
    for (const Account &account : *state.value())
        rows.append(toRow(account));
    return AsyncValue<QList<AccountRow>>::data(std::move(rows));
}

// The rows of a manager's table.
class AccountTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int markRole = Qt::UserRole + 1;

    explicit AccountTableModel(QStringList headers, QObject *parent = nullptr);
    void setRows(QList<AccountRow> rows);
    const QList<AccountRow> &rows() const { return m_rows; }
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_headers;
    QList<AccountRow> m_rows;
};

// The left pane of the account managers: a heading over a spinner while the list loads, a
// text when it failed or is empty, else the table. A click on a row that is not selected
// asks to load it.
class AccountListPane : public QWidget
{
    Q_OBJECT
public:
    AccountListPane(const QStringList &headers, QString emptyText, QWidget *parent = nullptr);

    void render(const AsyncValue<QList<AccountRow>> &rows, std::optional<qint64> selectedId);
    QTableView *table() const { return m_table; }
    AccountTableModel *model() const { return m_model; }

Q_SIGNALS:
    void rowChosen(qint64 id);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QString m_emptyText;
    QStackedWidget *m_stack;
    BusySpinner *m_spinner;
    QLabel *m_message;
    QTableView *m_table;
    AccountTableModel *m_model;
    std::optional<qint64> m_selectedId;
};
