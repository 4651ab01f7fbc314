// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_connection.h"

#include <QString>

// The one place where the whole schema lives. The procedure is idempotent and runs on every
// open: create what is missing, add columns that older files lack, back-fill and fix data, make
// sure the system folders exist and seed samples into a database without user folders. Only the
// seeding and the first count of the campaigns' recipients run in a transaction of their own.
namespace DbSchema {

// SQL expression of a fresh lower-case version-4 UUID.
extern const QString uuidExpr;

void verifyAndMigrateSchema(DbConnection &db);

// Files opened for the first time get schema version 1 in their header.
void markCreated(DbConnection &db);

void createTables(DbConnection &db);
// Adds the column unless PRAGMA table_info lists it (names compared without case). Errors are
// swallowed: the column stays missing until a later open succeeds.
void addColumnIfNotExists(DbConnection &db, const QString &table, const QString &column,
                          const QString &definition);
// Three sample folders with five sample contacts each, when no user folder exists.
void seedInitialDataIfEmpty(DbConnection &db);

}
