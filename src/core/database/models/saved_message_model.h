// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"

#include <QString>

// One line of the saved-message list: only what the list shows.
struct SavedMessageRow
{
    qint64 id = 0;
    QString name;
    QString subject;
    QString modifiedAt; // ISO-8601 local text

    static const FieldTable<SavedMessageRow> &fields();
};

// What the preview of a saved message is drawn from.
struct SavedMessagePreview
{
    QString html;
    QString json;
};

// A whole saved message, as handed to the caller that opened it.
struct SavedMessage
{
    qint64 id = 0;
    QString name;
    QString subject;
    QString json;
    QString html;

    static const FieldTable<SavedMessage> &fields();
};

// What the designer writes when it saves a message.
struct SavedMessageContent
{
    QString subject; // trimmed
    QString json;
    QString html;
};
