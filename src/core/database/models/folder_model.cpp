// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/folder_model.h"

#include <QHash>
#include <QRegularExpression>

// Maps folder rows to and from structs through one static table, and turns the stored colour and
// icon texts into values that can be drawn. fromMap and toMap use the same table, so reading and
// writing share one list of columns. parseColor and displayIcon need no row and answer unusable
// text with nothing or a default icon.
const FieldTable<FolderModel> &FolderModel::fields()
{
    using M = FolderModel;
    static const FieldTable<M> table({
        {"id", &M::id, "CA01_ID", FieldKind::Key, FieldRule::WrittenWhenSet},
        {"idPadre", &M::idPadre, "CA01_ID_PADRE_CA01", FieldKind::Reference, FieldRule::NoFolderIsNull},
        {"nome", &M::nome, "CA01_NOME", FieldKind::Text, FieldRule::Required},
        {"descrizione", &M::descrizione, "CA01_DESCRIZIONE"},
        {"icona", &M::icona, "CA01_ICONA"},
        {"colore", &M::colore, "CA01_COLORE"},
    });
    return table;
}

FolderModel FolderModel::fromMap(const DbRow &row)
{
    return fields().fromMap(row);
}

DbRow FolderModel::toMap() const
{
    return fields().toMap(*this);
}

std::optional<QRgb> FolderModel::parseColor(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // Trimming comes after the "#" is dropped, so a blank between the sign and the digits goes
    // too.
    QString hex = QString(*text).remove(QLatin1Char('#')).trimmed();
    // "#1E90FF" becomes "FF1E90FF" and so 0xFF1E90FF, while "#801E90FF" has eight digits and keeps
    // its alpha of 0x80.
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    // Digits only (no sign, no "0x"); values wider than 32 bits keep their low 32 bits.
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{1,16}$"));
    // Sixteen hexadecimal digits are the most that 64 bits hold, so a match cannot overflow the
    // conversion below. A lone "#" is empty by now and stops here.
    if (!digits.match(hex).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong parsed = hex.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // The nine digits "1FF112233" give 0xFF112233.
    return QRgb(parsed & 0xFFFFFFFFu);
}

QString FolderModel::displayIcon() const
{
    static const QHash<QString, QString> icons = {
        {"label", "label_outline"},     {"star", "star_border"},       {"favorite", "favorite_border"},
        {"work", "work_outline"},       {"group", "group"},            {"email", "email"},
        {"flag", "flag"},               {"bookmark", "bookmark_border"}, {"shopping_cart", "shopping_cart"},
        {"person", "person_outline"},   {"storefront", "storefront"},  {"business", "business"},
        {"badge", "badge"},             {"campaign", "campaign"},      {"rocket", "rocket_launch"},
    };
    // The lookup is exact and case-sensitive, so "Star" or an empty key gets the default.
    return icons.value(icona, QStringLiteral("folder_open"));
}
