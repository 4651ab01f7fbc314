// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_connection.h"
#include "core/database/models/field_table.h"

#include <QHash>
#include <QList>

// The rows of the given ids as models, in the order of `ids`; an id with no row is left out.
// `select` ends in "IN (%1)"; the ids are bound in statements of at most maxIdsPerStatement.
template <TableModel M, class IdOf>
QList<M> readModelsByIds(DbConnection &db, const QString &select, const QList<qint64> &ids, IdOf idOf)
{
    QHash<qint64, M> byId;
    byId.reserve(ids.size());
    for (qsizetype from = 0; from < ids.size(); from += DbConnection::maxIdsPerStatement) {
        const QList<qint64> chunk = ids.mid(from, DbConnection::maxIdsPerStatement);
        QVariantList args;
        args.reserve(chunk.size());
        for (const qint64 id : chunk)
            args << QVariant(qlonglong(id));
        const QString sql = select.arg(DbConnection::placeholders(int(chunk.size())));
        for (M &model : readModels<M>(db, sql, args))
            byId.insert(idOf(model), std::move(model));
    }
    QList<M> models;
    models.reserve(byId.size());
    for (const qint64 id : ids) {
        const auto found = byId.constFind(id);
        if (found != byId.cend())
            models.append(*found);
    }
    return models;
}
