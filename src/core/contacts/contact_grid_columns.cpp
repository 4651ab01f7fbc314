// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/contact_grid_columns.h"

#include "core/l10n/i18n.h"

#include <QHash>

namespace ContactGridColumns {

namespace {

// Describes the columns of the contact grid and reads or changes a contact's cell by column key.
// One static table fixes each column's kind, width and default place, and a hash over it serves
// the lookups by key. The kind then decides what a cell can do: text and date cells go through
// value and withText, flags through flag and withFlag, and gender has its own branches. The edit
// functions return a changed copy, so the caller has to keep the result.
struct Column
{
    QString key;
    Kind kind;
    double width;
};

const QList<Column> &columns()
{
    static const QList<Column> table = [] {
        // The order of the rows is the default column order. For text and date columns other than
        // email, the key must also be the contact field's name, because value and withText look
        // the field up by it.
        QList<Column> list{
            {selectKey, Kind::selection, 40},
            {QStringLiteral("cognome"), Kind::text, 95},
            {QStringLiteral("nome"), Kind::text, 95},
            {emailKey, Kind::text, 160},
            {QStringLiteral("ragioneSociale"), Kind::text, 120},
            {QStringLiteral("codiceFiscale"), Kind::text, 115},
            {QStringLiteral("partitaIva"), Kind::text, 100},
            {genderKey, Kind::gender, 50},
            {QStringLiteral("dataNascita"), Kind::date, 115},
            {QStringLiteral("telefono"), Kind::text, 95},
            {QStringLiteral("indirizzo"), Kind::text, 130},
            {QStringLiteral("cap"), Kind::text, 50},
            {QStringLiteral("localita"), Kind::text, 95},
            {QStringLiteral("provincia"), Kind::text, 45},
            {countryKey, Kind::text, 80},
            {QStringLiteral("optIn"), Kind::flag, 55},
            {QStringLiteral("consensoGdpr"), Kind::flag, 55},
            {QStringLiteral("consensoTracking"), Kind::flag, 55},
            {QStringLiteral("dataConsenso"), Kind::date, 115},
        };
        // These keys are generated, but their labels are written out one by one in label, so
        // raising a limit here needs new entries there.
        for (int i = 1; i <= 10; ++i)
            list.append({QStringLiteral("alfpers%1").arg(i), Kind::text, 90});
        for (int i = 1; i <= 5; ++i)
            list.append({QStringLiteral("datapers%1").arg(i), Kind::date, 115});
        list.append({tagKey, Kind::tag, 80});
        return list;
    }();
    return table;
}

// Gives null for an unknown key. The pointer leads into the static table, which does not change
// once built, so it stays valid between calls.
const Column *find(const QString &key)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> map;
        for (int i = 0; i < columns().size(); ++i)
            map.insert(columns().at(i).key, i);
        return map;
    }();
    const auto it = index.constFind(key);
    return it == index.cend() ? nullptr : &columns().at(*it);
}

}

// Includes the selection and tag columns, which hold no editable text.
const QStringList &defaultOrder()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const Column &column : columns())
            list.append(column.key);
        return list;
    }();
    return keys;
}

bool isKnown(const QString &key)
{
    return find(key) != nullptr;
}

// An unknown key counts as a tag, so call isKnown first where the difference matters.
Kind kind(const QString &key)
{
    const Column *column = find(key);
    return column ? column->kind : Kind::tag;
}

QString label(const QString &key)
{
    // Read at every call, not kept: a change of language builds a new screen, which asks again.
    // Spelled out so that every label is a literal the translation check can see.
    const QHash<QString, QString> labels{
        {QStringLiteral("cognome"), I18n::tr(QStringLiteral("Cognome"))},
        {QStringLiteral("nome"), I18n::tr(QStringLiteral("Nome"))},
        {emailKey, I18n::tr(QStringLiteral("Email"))},
        {QStringLiteral("ragioneSociale"), I18n::tr(QStringLiteral("Azienda"))},
        {QStringLiteral("codiceFiscale"), I18n::tr(QStringLiteral("Codice Fiscale"))},
        {QStringLiteral("partitaIva"), I18n::tr(QStringLiteral("Partita IVA"))},
        {genderKey, I18n::tr(QStringLiteral("Genere"))},
        {QStringLiteral("dataNascita"), I18n::tr(QStringLiteral("Data Nascita"))},
        {QStringLiteral("telefono"), I18n::tr(QStringLiteral("Telefono"))},
        {QStringLiteral("indirizzo"), I18n::tr(QStringLiteral("Indirizzo"))},
        {QStringLiteral("cap"), I18n::tr(QStringLiteral("CAP"))},
        {QStringLiteral("localita"), I18n::tr(QStringLiteral("Località"))},
        {QStringLiteral("provincia"), I18n::tr(QStringLiteral("Provincia"))},
        {countryKey, I18n::tr(QStringLiteral("Nazione"))},
        {QStringLiteral("optIn"), I18n::tr(QStringLiteral("Opt-In"))},
        {QStringLiteral("consensoGdpr"), I18n::tr(QStringLiteral("GDPR"))},
        {QStringLiteral("consensoTracking"), I18n::tr(QStringLiteral("Tracking"))},
        {QStringLiteral("dataConsenso"), I18n::tr(QStringLiteral("Data Consenso"))},
        {tagKey, I18n::tr(QStringLiteral("Tag"))},
        {QStringLiteral("alfpers1"), I18n::tr(QStringLiteral("Alf Pers 1"))},
        {QStringLiteral("alfpers2"), I18n::tr(QStringLiteral("Alf Pers 2"))},
        {QStringLiteral("alfpers3"), I18n::tr(QStringLiteral("Alf Pers 3"))},
        {QStringLiteral("alfpers4"), I18n::tr(QStringLiteral("Alf Pers 4"))},
        {QStringLiteral("alfpers5"), I18n::tr(QStringLiteral("Alf Pers 5"))},
        {QStringLiteral("alfpers6"), I18n::tr(QStringLiteral("Alf Pers 6"))},
        {QStringLiteral("alfpers7"), I18n::tr(QStringLiteral("Alf Pers 7"))},
        {QStringLiteral("alfpers8"), I18n::tr(QStringLiteral("Alf Pers 8"))},
        {QStringLiteral("alfpers9"), I18n::tr(QStringLiteral("Alf Pers 9"))},
        {QStringLiteral("alfpers10"), I18n::tr(QStringLiteral("Alf Pers 10"))},
        {QStringLiteral("datapers1"), I18n::tr(QStringLiteral("Data Pers 1"))},
        {QStringLiteral("datapers2"), I18n::tr(QStringLiteral("Data Pers 2"))},
        {QStringLiteral("datapers3"), I18n::tr(QStringLiteral("Data Pers 3"))},
        {QStringLiteral("datapers4"), I18n::tr(QStringLiteral("Data Pers 4"))},
        {QStringLiteral("datapers5"), I18n::tr(QStringLiteral("Data Pers 5"))},
    };
    // A key without an entry is shown as it is; the selection column is one of these.
    const auto it = labels.constFind(key);
    return it == labels.cend() ? key : *it;
}

double defaultWidth(const QString &key)
{
    const Column *column = find(key);
    // An unknown key gets the same width as the custom text columns.
    return column ? column->width : 90;
}

// True for text and date columns. It is more than a keyboard rule: value and withText also use it
// to decide which fields they may touch, so widening it opens more cells to reading and writing as
// text.
bool isTabStop(const QString &key)
{
    const Kind k = kind(key);
    return isKnown(key) && (k == Kind::text || k == Kind::date);
}

QString value(const ContactModel &contact, const QString &key)
{
    // Gender and email are answered before the tab stop check. Gender would fail that check and
    // come back empty, while a contact without one has to read as ND.
    if (key == genderKey)
        return contact.genere.value_or(QStringLiteral("ND"));
    if (key == emailKey)
        return contact.email;
    // Selection, flag, tag and unknown columns have no text here; flags are read through flag.
    if (!isTabStop(key))
        return {};
    const auto *field = ContactModel::fields().byName(key);
    return field ? field->value(contact).toString() : QString();
}

ContactModel withText(const ContactModel &contact, const QString &key, const QString &text)
{
    ContactModel copy = contact;
    const QString trimmed = text.trimmed();
    // Email is assigned directly as a plain string, so blank text leaves it empty, not absent as
    // with the optional fields below.
    if (key == emailKey) {
        copy.email = trimmed;
        return copy;
    }
    // Gender is let in by name because it is not a tab stop, yet its stored code is written
    // through here.
    const auto *field = isTabStop(key) || key == genderKey ? ContactModel::fields().byName(key) : nullptr;
    if (!field)
        return copy;
    // The field's member can be of several types, and just the optional strings are written. A
    // field of another type leaves the copy as it was.
    if (const auto *member = std::get_if<std::optional<QString> ContactModel::*>(&field->member)) {
        // Blank text clears the field: three spaces store no value, while " Rossi " stores
        // "Rossi". A cleared gender then reads back as ND through value.
        if (trimmed.isEmpty())
            copy.*(*member) = std::nullopt;
        else
            copy.*(*member) = trimmed;
    }
    return copy;
}

// A key that is not one of the three flags returns the copy unchanged. A new flag column needs a
// branch here and in flag as well as its row in the table.
ContactModel withFlag(const ContactModel &contact, const QString &key, bool value)
{
    ContactModel copy = contact;
    if (key == QLatin1String("optIn"))
        copy.optIn = value;
    else if (key == QLatin1String("consensoGdpr"))
        copy.consensoGdpr = value;
    else if (key == QLatin1String("consensoTracking"))
        copy.consensoTracking = value;
    return copy;
}

// Mirrors withFlag key by key; any other key reads as false, so false alone does not prove that
// the column is a flag.
bool flag(const ContactModel &contact, const QString &key)
{
    if (key == QLatin1String("optIn"))
        return contact.optIn;
    if (key == QLatin1String("consensoGdpr"))
        return contact.consensoGdpr;
    if (key == QLatin1String("consensoTracking"))
        return contact.consensoTracking;
    return false;
}

// Translates the stored code for display only. What goes back into withText must be the code,
// since a translated label would be stored as it stands.
QString genderLabel(const QString &stored)
{
    if (stored == QLatin1String("M"))
        return I18n::tr(QStringLiteral("M"));
    if (stored == QLatin1String("F"))
        return I18n::tr(QStringLiteral("F"));
    if (stored == QLatin1String("ND"))
        return I18n::tr(QStringLiteral("ND"));
    // An unexpected stored value stays visible instead of being turned into ND.
    return stored;
}

}
