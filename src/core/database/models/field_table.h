// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_connection.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

// A row value of the wrong kind, or a required one that is missing. The list operation that was
// mapping rows fails with it.
class ModelTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Key-value pairs in a fixed order (a row as the exports write it).
using OrderedFields = QList<QPair<QString, QVariant>>;

// What a field means to the screens and importers that show or fill it. How it is stored
// follows from the member's type.
enum class FieldKind {
    Key,       // the row's own id
    Reference, // the id of a row of another table (folder, message, account, group)
    Number,
    Text,
    Date, // text that holds a date
    Flag, // a truth value stored as 1 or 0
};

// How a field treats a null (or absent) value; rules combine with |.
struct FieldRule
{
    enum : unsigned {
        Plain = 0,
        Required = 1,       // reading a null fails with ModelTypeError
        WrittenWhenSet = 2, // toMap leaves the key out while the value is null
        FreshGuid = 4,      // toMap writes a new UUID in place of a null; the model keeps its null
        NoFolderIsNull = 8, // toMap writes folder 0 ("no folder", which names no row) as NULL
    };
};

namespace RowValues {
// A fresh random version-4 UUID in lower case, without braces.
QString newGuid();
}

// One row value as a field reads it, from a map key or a query column.
struct RowCell
{
    enum Kind { Null, Integer, Text, Other };
    Kind kind = Null;
    qint64 integer = 0;
    QString text = {};
    const char *typeName = "null"; // named in the error for a value of the wrong kind
    const QString *key = nullptr;  // where the value was found

    static RowCell fromVariant(const QVariant &value, const QString *key);
};

[[noreturn]] void throwFieldTypeError(const QString &key, const char *expected, const char *got);

struct NoChanges
{
};

// The struct of optional members a model's copyWith takes, when it has one.
template <class M>
struct ChangesOf
{
    using type = NoChanges;
};
template <class M>
    requires requires { typename M::Changes; }
struct ChangesOf<M>
{
    using type = typename M::Changes;
};

// One column of a row model: its member, the column and the further keys fromMap reads, what
// it means, its key in the export record and its label. Model tables are lists of these, read
// by fromMap, toMap, copyWith and toExportMap alike, and by screens that list a model's fields.
template <class M>
struct Field
{
    using Changes = typename ChangesOf<M>::type;
    using Member = std::variant<std::optional<qint64> M::*, qint64 M::*, int M::*, std::optional<QString> M::*,
                                QString M::*, bool M::*>;
    using Change = std::variant<std::monostate, std::optional<qint64> Changes::*, std::optional<int> Changes::*,
                                std::optional<QString> Changes::*, std::optional<bool> Changes::*>;

    const char *name; // the member's name; the contacts grid's column keys are these names
    Member member;
    QString column;
    FieldKind kind = FieldKind::Text;
    unsigned rules = FieldRule::Plain;
    QStringList aliases = {};    // keys fromMap tries after the column, in order
    QString exportKey = {};      // empty: not in the export record
    const char *label = nullptr; // the Italian source text (UTF-8) screens show through I18n::tr
    // The member of M::Changes that copyWith takes for it; none leaves the field as it is. (Built
    // in place: GCC 12 crashes on "= {}" for this variant.)
    Change change{std::in_place_index<0>};

    // The column, then the aliases.
    QStringList keys() const { return QStringList{column} + aliases; }

    // The value as the table stores it: integers as qlonglong, flags as 1 or 0, null as a null
    // QVariant.
    QVariant value(const M &model) const
    {
        return std::visit(
            [&](auto member) -> QVariant {
                const auto &v = model.*member;
                using T = std::remove_cvref_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>)
                    return qlonglong(v ? 1 : 0);
                else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, int>)
                    return qlonglong(v);
                else if constexpr (std::is_same_v<T, std::optional<qint64>>)
                    return v ? QVariant(qlonglong(*v)) : QVariant();
                else if constexpr (std::is_same_v<T, std::optional<QString>>)
                    return v ? QVariant(*v) : QVariant();
                else
                    return QVariant(v);
            },
            member);
    }

    // A null cell keeps what the model holds (the default of a fresh model) unless the field is
    // required; integers take only integers, texts only text, and a flag is true only for 1.
    void read(M &model, RowCell cell) const
    {
        std::visit(
            [&](auto member) {
                auto &target = model.*member;
                using T = std::remove_cvref_t<decltype(target)>;
                constexpr bool isText = std::is_same_v<T, QString> || std::is_same_v<T, std::optional<QString>>;
                constexpr const char *expected = isText ? "text" : "an integer";
                if (cell.kind == RowCell::Null) {
                    if (rules & FieldRule::Required)
                        throwFieldTypeError(column, expected, "null");
                    return;
                }
                if constexpr (isText) {
                    if (cell.kind != RowCell::Text)
                        throwFieldTypeError(*cell.key, expected, cell.typeName);
                    target = std::move(cell.text);
                } else {
                    if (cell.kind != RowCell::Integer)
                        throwFieldTypeError(*cell.key, expected, cell.typeName);
                    if constexpr (std::is_same_v<T, bool>)
                        target = cell.integer == 1;
                    else if constexpr (std::is_same_v<T, int>)
                        target = int(cell.integer);
                    else
                        target = cell.integer;
                }
            },
            member);
    }

    // Takes the change for this field when it is given. A change must hold the member's own
    // type (optional or not); a table that pairs other types fails here.
    void apply(M &model, const Changes &changes) const
    {
        std::visit(
            [&](auto change) {
                if constexpr (!std::is_same_v<decltype(change), std::monostate>) {
                    const auto &given = changes.*change;
                    if (!given)
                        return;
                    std::visit(
                        [&](auto member) {
                            using T = std::remove_cvref_t<decltype(model.*member)>;
                            using Given = std::remove_cvref_t<decltype(*given)>;
                            if constexpr (std::is_same_v<T, Given> || std::is_same_v<T, std::optional<Given>>)
                                model.*member = *given;
                            else
                                throw std::logic_error("a change of another type than its field");
                        },
                        member);
                }
            },
            change);
    }
};

// The fields of one model, in column order, with everything a model derives from them.
template <class M>
class FieldTable
{
public:
    explicit FieldTable(std::vector<Field<M>> fields) : m_fields(std::move(fields))
    {
        for (const Field<M> &field : m_fields)
            m_keys.push_back(field.keys());
    }

    auto begin() const { return m_fields.begin(); }
    auto end() const { return m_fields.end(); }
    std::size_t size() const { return m_fields.size(); }
    const Field<M> &at(std::size_t index) const { return m_fields.at(index); }
    // The field of a member name, or of a column name; null when there is none.
    const Field<M> *byName(QStringView name) const
    {
        for (const Field<M> &field : m_fields) {
            if (QLatin1String(field.name) == name)
                return &field;
        }
        return nullptr;
    }
    const Field<M> *byColumn(QStringView column) const
    {
        for (const Field<M> &field : m_fields) {
            if (column == field.column)
                return &field;
        }
        return nullptr;
    }

    // Each field takes the first key (column, then aliases) whose value is not null.
    M fromMap(const DbRow &row) const
    {
        M model;
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            m_fields[i].read(model, firstNonNull(row, m_keys[i]));
        return model;
    }

    DbRow toMap(const M &model) const
    {
        DbRow row;
        for (const Field<M> &field : m_fields) {
            QVariant value = field.value(model);
            if (value.isNull() && (field.rules & FieldRule::WrittenWhenSet))
                continue;
            if (value.isNull() && (field.rules & FieldRule::FreshGuid))
                value = RowValues::newGuid();
            if ((field.rules & FieldRule::NoFolderIsNull) && !value.isNull() && value.toLongLong() == 0)
                value = QVariant();
            row.insert(field.column, value);
        }
        return row;
    }

    M copyWith(const M &model, const typename Field<M>::Changes &changes) const
    {
        M copy = model;
        for (const Field<M> &field : m_fields)
            field.apply(copy, changes);
        return copy;
    }

    // The fields that have an export key, in table order.
    OrderedFields toExportMap(const M &model) const
    {
        OrderedFields out;
        for (const Field<M> &field : m_fields) {
            if (!field.exportKey.isEmpty())
                out.append({field.exportKey, field.value(model)});
        }
        return out;
    }

    // Every row of a query, columns read by position straight into the models. Each field
    // reads the columns named like its keys, in key order, the first non-null one winning; a
    // name the query gives twice is read from its last column, as a row map would keep it.
    QList<M> read(DbCursor &cursor) const
    {
        QHash<QString, int> columnOf;
        for (int i = 0; i < cursor.columnCount(); ++i)
            columnOf.insert(cursor.columnName(i), i);
        std::vector<std::vector<std::pair<int, QString>>> sources(m_fields.size());
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            for (const QString &key : m_keys[i]) {
                if (const auto found = columnOf.constFind(key); found != columnOf.cend())
                    sources[i].push_back({*found, key});
            }
        }
        QList<M> models;
        while (cursor.next()) {
            // Filled where it stays: a contact is over a kilobyte, and a copy per row showed.
            M &model = models.emplaceBack();
            for (std::size_t i = 0; i < m_fields.size(); ++i)
                m_fields[i].read(model, firstNonNull(cursor, sources[i]));
        }
        return models;
    }

private:
    static RowCell firstNonNull(const DbRow &row, const QStringList &keys)
    {
        for (const QString &key : keys) {
            const auto found = row.constFind(key);
            if (found != row.cend() && !found->isNull())
                return RowCell::fromVariant(*found, &key);
        }
        return {};
    }

    static RowCell firstNonNull(const DbCursor &cursor, const std::vector<std::pair<int, QString>> &columns)
    {
        for (const auto &[column, key] : columns) {
            const QVariant value = cursor.value(column);
            if (!value.isNull())
                return RowCell::fromVariant(value, &key);
        }
        return {};
    }

    std::vector<Field<M>> m_fields;
    std::vector<QStringList> m_keys;
};

// A model with a field table.
template <class M>
concept TableModel = requires {
    { M::fields() } -> std::same_as<const FieldTable<M> &>;
};

// The one way a store turns query rows into models.
template <TableModel M>
QList<M> readModels(DbConnection &db, const QString &sql, const QVariantList &args = {})
{
    DbCursor cursor = db.cursor(sql, args);
    return M::fields().read(cursor);
}

template <TableModel M>
QList<M> readModels(DbConnection &db, const DbStatementText &statement)
{
    return readModels<M>(db, statement.sql, statement.args);
}

// The first row of a query as a model; nothing when there is no row.
template <TableModel M>
std::optional<M> readModel(DbConnection &db, const QString &sql, const QVariantList &args = {})
{
    QList<M> models = readModels<M>(db, sql, args);
    if (models.isEmpty())
        return std::nullopt;
    return models.takeFirst();
}
