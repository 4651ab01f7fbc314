// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/folder_model.h"

#include <QHash>
#include <QRegularExpression>

using RowValues::value;

FolderModel FolderModel::fromMap(const DbRow &row)
{
    using namespace RowValues;
    FolderModel f;
    f.id = optInt(row, {"CA01_ID"});
    f.idPadre = optInt(row, {"CA01_ID_PADRE_CA01"});
    f.nome = requiredText(row, {"CA01_NOME"});
    f.descrizione = textOr(row, {"CA01_DESCRIZIONE"}, QString(""));
    f.icona = textOr(row, {"CA01_ICONA"}, QString(""));
    f.colore = optText(row, {"CA01_COLORE"});
    return f;
}

DbRow FolderModel::toMap() const
{
    DbRow row;
    if (id)
        row.insert("CA01_ID", qlonglong(*id));
    row.insert("CA01_ID_PADRE_CA01", value(idPadre));
    row.insert("CA01_NOME", nome);
    row.insert("CA01_DESCRIZIONE", descrizione);
    row.insert("CA01_ICONA", icona);
    row.insert("CA01_COLORE", value(colore));
    return row;
}

std::optional<QRgb> FolderModel::displayColor() const
{
    if (!colore || colore->trimmed().isEmpty())
        return std::nullopt;
    QString hex = QString(*colore).remove(QLatin1Char('#')).trimmed();
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    // Digits only (no sign, no "0x"); values wider than 32 bits keep their low 32 bits.
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{1,16}$"));
    if (!digits.match(hex).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong parsed = hex.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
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
    return icons.value(icona, QStringLiteral("folder_open"));
}
