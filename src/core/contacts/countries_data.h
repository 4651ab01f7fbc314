// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <optional>

// The countries a contact's country field is filled from: the 193 member states of the United
// Nations and the Vatican City State, in the order the picker lists them. A contact stores the
// Italian name; the code only draws the flag and serves the search.
namespace CountriesData {

struct Country
{
    QString code; // ISO 3166-1 alpha-2, capitals
    QString name; // the Italian short name, the stored value
};

const QList<Country> &countries();

// The entry whose Italian name equals `name` ignoring letter case.
std::optional<Country> byName(const QString &name);

// The name as the interface language shows it (the Italian name when it has no translation).
QString displayName(const Country &country);

// Whether the entry's Italian name, shown name or code contains `query` (letter case ignored,
// white space kept); every entry matches an empty query.
bool matches(const Country &country, const QString &query);

// The entries, in list order, whose Italian name, shown name or code contains `query` (letter
// case ignored, white space kept); all of them for an empty query.
QList<Country> filter(const QString &query);

}
