// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The emoji the designer offers: five categories and a table of Italian and English keywords.
namespace EmojiCatalog {

struct Category
{
    QString name; // Italian, translated for display
    QString icon; // the emoji standing for it on the category bar
    QStringList emoji;
};

const QList<Category> &categories();

struct Keywords
{
    QString emoji;
    QStringList words; // lower case
};

const QList<Keywords> &keywords();

// What the picker shows: the category's emoji for an empty (or blank) search; otherwise every
// emoji containing the query, then every emoji of a keyword containing the query or contained
// in it, each once, in that order.
QStringList filtered(const QString &search, int category);

}
