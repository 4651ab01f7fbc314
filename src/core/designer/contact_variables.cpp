// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/designer/contact_variables.h"

#include "core/l10n/i18n.h"

namespace ContactVariables {

namespace {

// Holds the fixed catalogue of placeholders and searches it by text and category. The list is
// built once, on the first call of all(), and filtered() walks it and returns copies of the
// matching entries. These four category names are shared by the entries and by categories(), which
// is why filtering can compare plain strings. They are set up during static initialisation, so
// all() and categories() should first be called after that.
const QString registry = QStringLiteral("Anagrafica");
const QString contacts = QStringLiteral("Recapiti");
const QString custom = QStringLiteral("Personalizzati");
const QString special = QStringLiteral("Speciali");

QList<Item> build()
{
    // The values follow the field order of Item: placeholder, label, description, icon, category.
    // All five are QString, so the compiler will not notice two that are swapped. The order of the
    // entries is also the order in which filtered() returns them.
    QList<Item> items{
        {QStringLiteral("{{NOME}}"), QStringLiteral("Nome"), QStringLiteral("Nome di battesimo del contatto (es. Mario)"), QStringLiteral("person"), registry},
        {QStringLiteral("{{COGNOME}}"), QStringLiteral("Cognome"), QStringLiteral("Cognome del contatto (es. Rossi)"), QStringLiteral("person"), registry},
        {QStringLiteral("{{EMAIL}}"), QStringLiteral("Email"), QStringLiteral("Indirizzo di posta elettronica del contatto"), QStringLiteral("mail"), registry},
        {QStringLiteral("{{RAGIONE_SOCIALE}}"), QStringLiteral("Ragione Sociale"), QStringLiteral("Nome dell'azienda o società (es. Acme S.r.l.)"), QStringLiteral("building"), registry},
        {QStringLiteral("{{CODICE_FISCALE}}"), QStringLiteral("Codice Fiscale"), QStringLiteral("Codice fiscale del contatto"), QStringLiteral("badge"), registry},
        {QStringLiteral("{{PARTITA_IVA}}"), QStringLiteral("Partita IVA"), QStringLiteral("Partita IVA aziendale"), QStringLiteral("document"), registry},
        {QStringLiteral("{{GENERE}}"), QStringLiteral("Genere"), QStringLiteral("Genere del contatto (M / F)"), QStringLiteral("group"), registry},
        {QStringLiteral("{{DATA_NASCITA}}"), QStringLiteral("Data di Nascita"), QStringLiteral("Data di nascita del contatto"), QStringLiteral("calendar"), registry},
        {QStringLiteral("{{TELEFONO}}"), QStringLiteral("Telefono"), QStringLiteral("Recapito telefonico o cellulare"), QStringLiteral("smartphone"), contacts},
        {QStringLiteral("{{INDIRIZZO}}"), QStringLiteral("Indirizzo"), QStringLiteral("Indirizzo di residenza o sede (Via, Piazza)"), QStringLiteral("home"), contacts},
        {QStringLiteral("{{CAP}}"), QStringLiteral("CAP"), QStringLiteral("Codice di avviamento postale"), QStringLiteral("mailRead"), contacts},
        {QStringLiteral("{{LOCALITA}}"), QStringLiteral("Città / Località"), QStringLiteral("Comune o città di residenza/sede"), QStringLiteral("storefront"), contacts},
        {QStringLiteral("{{PROVINCIA}}"), QStringLiteral("Provincia"), QStringLiteral("Sigla o nome della provincia (es. MI, RM)"), QStringLiteral("flag"), contacts},
        {QStringLiteral("{{NAZIONE}}"), QStringLiteral("Nazione"), QStringLiteral("Stato o Paese (es. Italia)"), QStringLiteral("globe"), contacts},
    };
    // The number is put into the texts here, so filtered() hands I18n::tr the finished label, such
    // as "Campo Personalizzato 3 (Testo)", and not the pattern with %1.
    for (int n = 1; n <= 10; ++n)
        items.append({QStringLiteral("{{ALFPERS%1}}").arg(n), QStringLiteral("Campo Personalizzato %1 (Testo)").arg(n),
                      QStringLiteral("Dato testuale personalizzato %1").arg(n), QStringLiteral("textField"), custom});
    // The first date stands apart because its description has an example of its own; the loop
    // after it therefore starts at 2.
    items.append({QStringLiteral("{{DATAPERS1}}"), QStringLiteral("Campo Personalizzato 1 (Data)"),
                  QStringLiteral("Data personalizzata 1 (es. Data scadenza)"), QStringLiteral("calendar"), custom});
    for (int n = 2; n <= 5; ++n)
        items.append({QStringLiteral("{{DATAPERS%1}}").arg(n), QStringLiteral("Campo Personalizzato %1 (Data)").arg(n),
                      QStringLiteral("Data personalizzata %1").arg(n), QStringLiteral("calendar"), custom});
    items.append({QStringLiteral("{{LINK_DISISCRIZIONE}}"), QStringLiteral("Link Disiscrizione"),
                  QStringLiteral("URL personalizzato per la disiscrizione automatica del contatto"), QStringLiteral("personRemove"), special});
    return items;
}

}

const QList<Item> &all()
{
    // Initialised once, even with several threads calling, and never changed afterwards, so the
    // returned reference can be kept while the program runs.
    static const QList<Item> items = build();
    return items;
}

const QStringList &categories()
{
    // "Tutti" belongs to no entry; filtered() tests for this exact text, so the two must change
    // together.
    static const QStringList list{QStringLiteral("Tutti"), registry, contacts, custom, special};
    return list;
}

// The category is compared with the untranslated Italian name, so callers pass a value from
// categories(), not its display text. An unknown category gives an empty list.
QList<Item> filtered(const QString &query, const QString &category)
{
    // A query of blanks becomes empty and then lets through the whole category.
    const QString q = query.trimmed().toLower();
    QList<Item> out;
    for (const Item &item : all()) {
        if (category != QLatin1String("Tutti") && category != item.category)
            continue;
        // Label and description are translated at search time, so the match is made on what
        // I18n::tr returns at that moment. The match is on any part of the text: "nome" finds
        // {{NOME}} and also {{COGNOME}}.
        if (!q.isEmpty() && !I18n::tr(item.label).toLower().contains(q) && !item.placeholder.toLower().contains(q)
            && !I18n::tr(item.description).toLower().contains(q))
            continue;
        out.append(item);
    }
    return out;
}

}
