// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// The placeholders a message may hold, replaced for each recipient when it is sent: the 29
// contact fields and the unsubscribe link.
namespace ContactVariables {

struct Item
{
    QString placeholder; // "{{NOME}}": inserted as it is
    QString label;       // Italian, translated for display
    QString description; // Italian, translated for display
    QString icon;        // a name from the designer's glyphs
    QString category;    // "Anagrafica", "Recapiti", "Personalizzati" or "Speciali"
};

const QList<Item> &all();
// "Tutti" and the four categories, in the order the chips show them.
const QStringList &categories();
// The entries of `category` ("Tutti": all) whose translated label, placeholder or translated
// description contains the trimmed query, whatever the case.
QList<Item> filtered(const QString &query, const QString &category);

}
