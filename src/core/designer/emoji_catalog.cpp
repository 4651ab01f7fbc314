// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/designer/emoji_catalog.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace EmojiCatalog {

// Holds the emoji picker's fixed data and answers its searches. The category lists and the keyword
// table are built once, on first use, and handed out by reference. filtered is where they meet: a
// blank search returns one category by its index, any other search ignores the category and goes
// through all lists and then the keyword table. The two tables are linked only by the emoji
// strings themselves, so an emoji has to be spelled the same in both.
const QList<Category> &categories()
{
    // A category's position here is the index that filtered takes, so reordering the entries
    // changes what a given index shows. Each string is cut at every single space, and two spaces
    // in a row would produce an empty entry.
    static const QList<Category> list{
        {u"Marketing & Newsletter"_s, u"🚀"_s,
         QStringLiteral("🚀 ✨ 🔥 ⭐ 🌟 💡 ⏰ ⏳ 🎯 🎉 📢 📣 🏷️ 🎁 💎 🏆 🥇 📦 🛒 🛍️ ✉️ 📧 📩 📨 🔔 ⚡ 💥 💰 📈 🔍 🔒 🛡️ 📅 📌 📍 📞 💬 🤝 👏 👍 🙌 💯 ✅ ❌ ⚠️ ℹ️ 🆕 🔝 🆙 🆓").split(QLatin1Char(' '))},
        {u"Faccine & Emozioni"_s, u"😊"_s,
         QStringLiteral("😀 😃 😄 😁 😆 😅 😂 🤣 ☺️ 😊 😇 🙂 🙃 😉 😌 😍 🥰 😘 😋 😛 😜 🤪 🤨 🧐 🤓 😎 🤩 🥳 😏 😒 😞 😔 😟 😕 🙁 ☹️ 🥺 😢 😭 😤 😠 😡 🤬 🤯 😳 🥵 🥶 😱 😨 😰 😥 😓 🤗 🤔 🤫 🤥 😶 😐 😑 😬 🙄 😯 😦 😧 😮 😲 🥱 😴 🤤 😪 😵 🤐 🥴 🤢 🤮 🤧 😷 🤒 🤕").split(QLatin1Char(' '))},
        {u"Gesti & Persone"_s, u"✋"_s,
         QStringLiteral("👋 🤚 🖐️ ✋ 🖖 👌 ✌️ 🤞 🤟 🤘 🤙 👈 👉 👆 👇 ☝️ 👍 👎 ✊ 👊 🤛 🤜 👏 🙌 👐 🤲 🤝 🙏 ✍️ 🤳 💪 🦵 🦶 👂 👃 🧠 👀 👁️ 👅 👄 👤 👥 🫂").split(QLatin1Char(' '))},
        {u"Business & Oggetti"_s, u"💼"_s,
         QStringLiteral("💼 📁 📂 📄 📃 📊 📈 📉 📋 📌 📍 📎 🖇️ 📏 📐 ✂️ 🗃️ 🗄️ 🗑️ 🔒 🔓 🔏 🔐 🔑 🗝️ 🔨 🛠️ 🔧 ⚙️ 🖥️ 💻 ⌨️ 🖱️ 🖨️ 📱 📲 ☎️ 📞 ⏱️ ⏲️ ⏰ 🕰️ ⌛ ⏳ 💡 🔦 💸 💵 💶 💷 🪙 💰 💳 🧾 ✉️ 📧 📨 📩 📦 🏷️").split(QLatin1Char(' '))},
        {u"Frecce & Simboli"_s, u"☆"_s,
         QStringLiteral("❤️ 🧡 💛 💚 💙 💜 🖤 🤍 🤎 💔 ❣️ 💕 💞 💓 💗 💖 💘 💝 ❇️ ✳️ 🔴 🟠 🟡 🟢 🔵 🟣 ⚫ ⚪ 🔺 🔻 💠 🔘 🏁 🚩 ➕ ➖ ➗ ✖️ 🟰 ❓ ❔ ❕ ❗ ‼️ ⁉️ 💯 ℹ️ 🆕 🆗 🆙 🆘 🆒 🆓 ➡️ ⬅️ ⬆️ ⬇️ ↗️ ↘️ ↙️ ↖️ ↕️ ↔️ 🔄 🔃 🔙 🔚 🔛 🔜 🔝").split(QLatin1Char(' '))},
    };
    return list;
}

const QList<Keywords> &keywords()
{
    // The table covers only part of the categories' emoji. One without a row, such as 😀, is found
    // only when the search text is itself that emoji or a piece of it. The order of the rows is
    // the order in which keyword matches are listed.
    static const QList<Keywords> table{
        {u"🚀"_s, {u"razzo"_s, u"lancio"_s, u"rocket"_s, u"novità"_s, u"start"_s, u"volo"_s}},
        {u"✨"_s, {u"scintille"_s, u"stelle"_s, u"magia"_s, u"speciale"_s, u"novità"_s, u"sparkles"_s}},
        {u"🔥"_s, {u"fuoco"_s, u"trend"_s, u"caldo"_s, u"hot"_s, u"imperdibile"_s, u"fire"_s}},
        {u"⭐"_s, {u"stella"_s, u"star"_s, u"preferito"_s, u"top"_s, u"voto"_s}},
        {u"🌟"_s, {u"stella"_s, u"luce"_s, u"premio"_s, u"brillante"_s}},
        {u"💡"_s, {u"lampadina"_s, u"idea"_s, u"consiglio"_s, u"tip"_s, u"luce"_s}},
        {u"⏰"_s, {u"sveglia"_s, u"orologio"_s, u"tempo"_s, u"scadenza"_s, u"urgente"_s, u"ora"_s}},
        {u"⏳"_s, {u"clessidra"_s, u"tempo"_s, u"attesa"_s, u"conto alla rovescia"_s}},
        {u"🎯"_s, {u"bersaglio"_s, u"obiettivo"_s, u"target"_s, u"focus"_s, u"centro"_s}},
        {u"🎉"_s, {u"festa"_s, u"coriandoli"_s, u"party"_s, u"evento"_s, u"celebra"_s}},
        {u"📢"_s, {u"altoparlante"_s, u"annuncio"_s, u"megafono"_s, u"notizia"_s, u"avviso"_s}},
        {u"📣"_s, {u"megafono"_s, u"comunicato"_s, u"annuncio"_s, u"avviso"_s}},
        {u"🏷️"_s, {u"cartellino"_s, u"etichetta"_s, u"tag"_s, u"prezzo"_s, u"promo"_s}},
        {u"🎁"_s, {u"regalo"_s, u"bonus"_s, u"omaggio"_s, u"gift"_s, u"pacco"_s}},
        {u"💎"_s, {u"diamante"_s, u"lusso"_s, u"valore"_s, u"prezioso"_s, u"gem"_s}},
        {u"🏆"_s, {u"trofeo"_s, u"vittoria"_s, u"successo"_s, u"coppa"_s, u"primo"_s}},
        {u"🥇"_s, {u"medaglia"_s, u"oro"_s, u"primo"_s, u"vincitore"_s}},
        {u"📦"_s, {u"pacco"_s, u"scatola"_s, u"spedizione"_s, u"consegna"_s, u"box"_s}},
        {u"🛒"_s, {u"carrello"_s, u"ecommerce"_s, u"shopping"_s, u"compra"_s, u"acquista"_s}},
        {u"🛍️"_s, {u"buste"_s, u"spesa"_s, u"shopping"_s, u"acquisti"_s}},
        {u"✉️"_s, {u"lettera"_s, u"email"_s, u"posta"_s, u"busta"_s, u"mail"_s}},
        {u"📧"_s, {u"email"_s, u"posta"_s, u"messaggio"_s, u"newsletter"_s, u"mail"_s}},
        {u"📩"_s, {u"inbox"_s, u"ricevuta"_s, u"messaggio"_s, u"posta"_s}},
        {u"🔔"_s, {u"campanella"_s, u"notifica"_s, u"avviso"_s, u"suono"_s, u"bell"_s}},
        {u"⚡"_s, {u"fulmine"_s, u"lampo"_s, u"velocità"_s, u"energia"_s, u"flash"_s}},
        {u"💥"_s, {u"esplosione"_s, u"boom"_s, u"impatto"_s, u"novità"_s}},
        {u"💰"_s, {u"soldi"_s, u"denaro"_s, u"risparmio"_s, u"sacco"_s, u"money"_s}},
        {u"📈"_s, {u"grafico"_s, u"crescita"_s, u"trend"_s, u"aumento"_s, u"statistiche"_s}},
        {u"🔍"_s, {u"lente"_s, u"cerca"_s, u"trova"_s, u"dettagli"_s, u"search"_s}},
        {u"🔒"_s, {u"lucchetto"_s, u"sicurezza"_s, u"protetto"_s, u"privacy"_s, u"lock"_s}},
        {u"🛡️"_s, {u"scudo"_s, u"protezione"_s, u"garanzia"_s, u"sicuro"_s, u"shield"_s}},
        {u"📅"_s, {u"calendario"_s, u"data"_s, u"evento"_s, u"appuntamento"_s}},
        {u"📌"_s, {u"puntina"_s, u"fissa"_s, u"importante"_s, u"promemoria"_s, u"pin"_s}},
        {u"📍"_s, {u"mappa"_s, u"luogo"_s, u"posizione"_s, u"sede"_s, u"location"_s}},
        {u"📞"_s, {u"telefono"_s, u"chiama"_s, u"contatto"_s, u"assistenza"_s, u"call"_s}},
        {u"💬"_s, {u"chat"_s, u"messaggio"_s, u"parla"_s, u"supporto"_s, u"commento"_s}},
        {u"🤝"_s, {u"stretta"_s, u"accordo"_s, u"partnership"_s, u"collaborazione"_s}},
        {u"👏"_s, {u"applauso"_s, u"complimenti"_s, u"bravo"_s, u"clap"_s}},
        {u"👍"_s, {u"pollice"_s, u"ok"_s, u"approvato"_s, u"mi piace"_s, u"like"_s, u"bene"_s}},
        {u"👎"_s, {u"pollice giù"_s, u"disapprovato"_s, u"no"_s}},
        {u"🙌"_s, {u"mani in alto"_s, u"evviva"_s, u"celebra"_s, u"successo"_s}},
        {u"💯"_s, {u"cento"_s, u"perfetto"_s, u"top"_s, u"completo"_s, u"100"_s}},
        {u"✅"_s, {u"spunta"_s, u"fatto"_s, u"ok"_s, u"approvato"_s, u"check"_s, u"verde"_s}},
        {u"❌"_s, {u"croce"_s, u"no"_s, u"sbagliato"_s, u"annulla"_s, u"elimina"_s, u"rosso"_s}},
        {u"⚠️"_s, {u"attenzione"_s, u"avviso"_s, u"pericolo"_s, u"alert"_s, u"warning"_s}},
        {u"ℹ️"_s, {u"info"_s, u"informazioni"_s, u"dettagli"_s, u"guida"_s, u"nota"_s}},
        {u"❤️"_s, {u"cuore"_s, u"amore"_s, u"rosso"_s, u"love"_s}},
        {u"➡️"_s, {u"freccia"_s, u"avanti"_s, u"destra"_s, u"prosegui"_s}},
        {u"⬅️"_s, {u"freccia"_s, u"indietro"_s, u"sinistra"_s}},
        {u"⬆️"_s, {u"freccia"_s, u"su"_s, u"alto"_s}},
        {u"⬇️"_s, {u"freccia"_s, u"giù"_s, u"basso"_s}},
    };
    return table;
}

QStringList filtered(const QString &search, int category)
{
    // Only the ends are trimmed. Inner spaces stay, so a phrase such as "conto alla rovescia" can
    // match as a whole. Accents stay too: "novità" has to be typed with its accent to match in
    // full.
    const QString query = search.trimmed().toLower();
    if (query.isEmpty()) {
        // An index outside the list gives an empty result, because QList::at requires a valid one.
        if (category < 0 || category >= categories().size())
            return {};
        return categories().at(category).emoji;
    }
    QStringList found;
    // The set is needed because emoji repeat across the sources: ⏰ stands in the first and the
    // fourth category and has a keyword row as well. QSet keeps no order, so the list beside it
    // records the order of discovery.
    QSet<QString> seen;
    // Comparison is by whole string, variation selector included. If a keyword row spelled ❤️
    // without the selector, the same heart would be listed twice.
    const auto take = [&](const QString &emoji) {
        if (!seen.contains(emoji)) {
            seen.insert(emoji);
            found.append(emoji);
        }
    };
    // This pass serves a search that is an emoji, typed or pasted. Since it tests for a substring,
    // a heart without its variation selector still finds ❤️, while two emoji typed together match
    // only an entry containing both.
    for (const Category &each : categories())
        for (const QString &emoji : each.emoji)
            if (emoji.contains(query))
                take(emoji);
    for (const Keywords &row : keywords()) {
        for (const QString &word : row.words) {
            // Lowered again here, so a capital letter slipping into the table would not stop a
            // match with the lowered query.
            const QString lower = word.toLower();
            // Matching both ways lets a longer search still find something: "stella marina"
            // contains "stella" and yields ⭐ and 🌟, while "raz" is contained in "razzo" and yields
            // 🚀.
            if (lower.contains(query) || query.contains(lower)) {
                take(row.emoji);
                // One matching word settles the row, so the remaining words need no look.
                break;
            }
        }
    }
    return found;
}

}
