// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The contacts grid's column vocabulary: the 35 keys in their default order, their labels and
// default widths, the text a cell shows and how a cell is edited. Every key but "select" and
// "tag" is the name of the ContactModel field the column shows. Rows are sorted by the contact
// store (ContactListQuery).
namespace ContactGridColumns {

inline const QString selectKey = QStringLiteral("select");
inline const QString tagKey = QStringLiteral("tag");
inline const QString emailKey = QStringLiteral("email");
inline const QString genderKey = QStringLiteral("genere");
inline const QString countryKey = QStringLiteral("nazione");

enum class Kind {
    selection, // the selection box
    text,
    gender,    // a drop-down of M, F and ND
    date,      // dd/MM/yyyy text
    flag,      // opt-in and the two consents
    tag,       // the same badge on every row
};

const QStringList &defaultOrder();
bool isKnown(const QString &key);
Kind kind(const QString &key);
// The translated label; any other key (the selection column included) is its own label.
QString label(const QString &key);
// 90 for a key the vocabulary does not list.
double defaultWidth(const QString &key);
// The columns whose editor takes text (the 29 text and date keys): Tab visits these.
bool isTabStop(const QString &key);

// A field's stored text: the gender or "ND", the address, the text or date, empty for the
// selection, the flags, the tag and any unknown key.
QString value(const ContactModel &contact, const QString &key);
// The contact with a text or date column's field replaced; none or blank text clears it.
// Unlike copyWith, which keeps a field it is given no value for. Other keys change nothing.
ContactModel withText(const ContactModel &contact, const QString &key, const QString &text);
ContactModel withFlag(const ContactModel &contact, const QString &key, bool value);
// The flag of an opt-in or consent column.
bool flag(const ContactModel &contact, const QString &key);
// A gender as shown: M, F and ND translated, anything else as stored.
QString genderLabel(const QString &stored);

}
