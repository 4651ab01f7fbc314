// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"

#include <QRgb>
#include <optional>

// One row of CA01_CARTELLE, a node of the folder tree.
struct FolderModel
{
    std::optional<qint64> id = {};
    std::optional<qint64> idPadre = {}; // null: a top-level folder
    QString nome = {};
    QString descrizione = {};
    QString icona = {}; // an icon key such as "folder" or "star"
    std::optional<QString> colore = {}; // "#RRGGBB"

    static const FieldTable<FolderModel> &fields();
    static FolderModel fromMap(const DbRow &row);
    // Every column (CA01_ID only when set); parent 0 is written as NULL.
    DbRow toMap() const;

    // The colour as ARGB: six digits are fully opaque, eight carry their own alpha. Nothing
    // for an empty or unparsable colour.
    std::optional<QRgb> displayColor() const { return parseColor(colore); }
    // The colour text rule on its own: "#" signs dropped, six digits made opaque, eight
    // carrying their alpha, the low 32 bits of any other hexadecimal number; none otherwise.
    static std::optional<QRgb> parseColor(const std::optional<QString> &text);
    // The outlined Material icon name for the icon key; the open folder for unknown keys.
    QString displayIcon() const;

    bool operator==(const FolderModel &) const = default;
};
