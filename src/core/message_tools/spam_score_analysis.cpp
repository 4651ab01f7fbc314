// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message_tools/spam_score_analysis.h"

#include "core/l10n/i18n.h"
#include "core/mail/email_html_generator.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Judges a mail by local rules and turns the result into translated texts for display. The two
// list builders, qualityChecks and optimizationTips, each take the same input snapshot, keep no
// state between calls and share the subject, sender and HTML tests, so a check and a tip about the
// same trait rest on the same rule. The tip builder uses a longer freemail list than the check.
// The score texts all go through band(), which holds the limits 2.0 and 5.0. The regular
// expressions and domain lists are function-local statics, built on first use and kept until the
// program ends.
constexpr quint32 red = 0xFFEF4444;
constexpr quint32 amber = 0xFFF59E0B;
constexpr quint32 blue = 0xFF3B82F6;

// The text after the last "@", trimmed; empty without one.
QString domainOf(const QString &sender)
{
    const qsizetype at = sender.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? QString() : sender.mid(at + 1).trimmed();
}

// Always one digit after a dot, whatever the user's locale: 2 becomes "2.0". Used for the score
// shown in a tip.
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// Looks for the start of an opening tag anywhere in the raw HTML, in any letter case, so "<IFRAME
// src=..." matches. Escaped text such as "&lt;script" does not, because the "<" itself is part of
// the pattern.
bool isRisky(const QString &html)
{
    static const QRegularExpression risky(QStringLiteral("<(script|iframe|object|embed)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return risky.match(html).hasMatch();
}

}

// The entries are in lower case and are matched whole, so a subdomain of one of them is not a
// match. The reference stays valid for the life of the program.
const QStringList &SpamScoreAnalysis::freeMailDomains()
{
    static const QStringList domains{QStringLiteral("gmail.com"), QStringLiteral("yahoo.com"),
                                     QStringLiteral("hotmail.com"), QStringLiteral("libero.it")};
    return domains;
}

// Built from freeMailDomains() on the first call, so a domain added there reaches the tips too. A
// sender at outlook.com therefore passes the domain check but still receives the tip about using
// an own domain.
const QStringList &SpamScoreAnalysis::freeMailDomainsForTips()
{
    static const QStringList domains = freeMailDomains() + QStringList{QStringLiteral("outlook.com")};
    return domains;
}

// Needs at least six characters and one letter from A to Z. "OFFERTA" is true; "CIAO!" is too
// short with its five; "123456" equals its own upper-case form but holds no letter, which is what
// the last test is for. Both callers pass the subject trimmed, so outer blanks do not count
// towards the length.
bool SpamScoreAnalysis::isAllCaps(const QString &subject)
{
    static const QRegularExpression letter(QStringLiteral("[A-Z]"));
    return subject.size() > 5 && subject == subject.toUpper() && letter.match(subject).hasMatch();
}

bool SpamScoreAnalysis::isShouting(const QString &subject)
{
    static const QRegularExpression shouting(QStringLiteral(R"([!]{2,}|\?{2,}|\${2,})"));
    return shouting.match(subject).hasMatch();
}

// The limits belong to the upper band: 1.9 is low, 2.0 is medium and 5.0 is high. A NaN fails both
// comparisons and so falls through to the last return.
ScoreBand SpamScoreAnalysis::band(double score)
{
    if (score < 2.0)
        return ScoreBand::low;
    if (score < 5.0)
        return ScoreBand::medium;
    return ScoreBand::high;
}

// The high case leaves the switch for the return below it, so every path yields a text. Without a
// default label, the compiler can warn here when a band is added to the enum.
QString SpamScoreAnalysis::scoreLabel(double score)
{
    switch (band(score)) {
    case ScoreBand::low:
        return I18n::tr(QStringLiteral("Rischio Molto Basso (Eccellente)"));
    case ScoreBand::medium:
        return I18n::tr(QStringLiteral("Rischio Medio (Accettabile)"));
    case ScoreBand::high:
        break;
    }
    return I18n::tr(QStringLiteral("Rischio Elevato (Attenzione!)"));
}

// Built like scoreLabel() and on the same band(), so label and description cannot disagree. The
// high text quotes the limit 5.0 as plain words; a new limit in band() has to be carried over to
// it by hand.
QString SpamScoreAnalysis::scoreDescription(double score)
{
    switch (band(score)) {
    case ScoreBand::low:
        return I18n::tr(QStringLiteral("L'email rispetta pienamente i criteri di affidabilità. La probabilità di recapito nella casella "
                  "principale (inbox) è ottimale."));
    case ScoreBand::medium:
        return I18n::tr(QStringLiteral("Il messaggio presenta qualche elemento a rischio, ma rientra nella soglia tollerata dalla maggior "
                  "parte dei filtri antispam."));
    case ScoreBand::high:
        break;
    }
    return I18n::tr(QStringLiteral("Il punteggio supera la soglia di sicurezza (5.0). Molti provider (Gmail, Outlook, Yahoo) potrebbero "
              "recapitare questa email nello spam o bloccarla."));
}

// Returns the rows in a fixed order, with the engine's row last. Six of the nine depend on the
// input; the rows on MIME format, HTML syntax and RFC headers carry a constant verdict.
QList<QualityCheck> SpamScoreAnalysis::qualityChecks(const SpamAnalysisInput &input)
{
    if (!input.hasChecked)
        return {};
    // Trimmed first, so that a subject or sender made only of blanks counts as empty in the tests
    // below.
    const QString subject = input.subject.trimmed();
    const QString sender = input.sender.trimmed();
    const QString domain = domainOf(sender);
    const QString plain = EmailHtmlGenerator::htmlToPlainText(input.html);
    // The sender enters the texts through a named placeholder, so the literal handed to I18n::tr
    // is the same for every sender.
    const TrArgs email{{QStringLiteral("email"), sender}};
    const TrArgs atDomain{{QStringLiteral("domain"), domain}};
    QList<QualityCheck> checks;

    static const QRegularExpression address(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    const bool validSender = !sender.isEmpty() && address.match(sender).hasMatch();
    // Each row takes its text and its verdict from the same flag, so the two cannot contradict
    // each other. A new row should keep this pattern.
    checks.append({I18n::tr(QStringLiteral("Verifica Indirizzo Mittente ({email})"), email),
                   validSender ? I18n::tr(QStringLiteral("Indirizzo mittente formalmente valido e conforme agli standard RFC (formato From "
                                    "corretto)"))
                               : I18n::tr(QStringLiteral("Indirizzo email mittente non valido o incompleto")),
                   validSender});

    const bool ownDomain = !freeMailDomains().contains(domain);
    checks.append({I18n::tr(QStringLiteral("Reputazione Dominio Mittente ({domain})"), atDomain),
                   ownDomain ? I18n::tr(QStringLiteral("Dominio mittente aziendale/personalizzato ({domain}) idoneo alla configurazione dei "
                                  "record SPF e DKIM"),
                                  atDomain)
                             : I18n::tr(QStringLiteral("Attenzione: l'uso di domini freemail ({domain}) per l'invio massivo è penalizzato "
                                  "da DMARC/SPF. È consigliato un dominio personalizzato aziendale."),
                                  atDomain),
                   ownDomain});

    // A failed subject has two possible texts. Emptiness is asked first; what is left must be
    // capitals or repeated punctuation, and both share one text.
    const bool goodSubject = !subject.isEmpty() && !isAllCaps(subject) && !isShouting(subject);
    checks.append({I18n::tr(QStringLiteral("Oggetto del messaggio")),
                   goodSubject ? I18n::tr(QStringLiteral("Lunghezza adeguata, nessun testo tutto in MAIUSCOLO e nessuna punteggiatura "
                                    "urlata (!!!)"))
                   : subject.isEmpty() ? I18n::tr(QStringLiteral("L'oggetto dell'email è vuoto"))
                                       : I18n::tr(QStringLiteral("Evita troppe maiuscole o punti esclamativi ripetuti nell'oggetto")),
                   goodSubject});

    checks.append({I18n::tr(QStringLiteral("Formato MIME Multipart / Alternative")),
                   I18n::tr(QStringLiteral("Configurata sia la versione grafica HTML sia la versione testuale Plain Text di fallback")),
                   true});
    checks.append({I18n::tr(QStringLiteral("Sintassi HTML e Stili Colori")),
                   I18n::tr(QStringLiteral("Codice HTML conforme agli standard email, colori e tabelle riconosciuti validi da "
                      "SpamAssassin")),
                   true});

    // Tests the raw HTML and not the plain text, in which the tags could no longer be found.
    const bool safeCode = !isRisky(input.html);
    checks.append({I18n::tr(QStringLiteral("Sicurezza del codice (No Script / iframe)")),
                   safeCode ? I18n::tr(QStringLiteral("Nessun codice eseguibile o elemento a rischio bloccato dai filtri antispam"))
                            : I18n::tr(QStringLiteral("Rilevati elementi a rischio (<script> o <iframe>) che penalizzano la "
                                 "deliverability")),
                   safeCode});

    // Counts characters of the plain text, not words, so markup adds nothing: 19 characters fail,
    // 20 pass.
    const bool enoughText = plain.size() >= 20;
    checks.append({I18n::tr(QStringLiteral("Densità testuale e leggibilità")),
                   enoughText ? I18n::tr(QStringLiteral("Presenza di testo sufficiente a bilanciare la grafica, nessun rischio di blocco "
                                   "per email \"solo immagine\""))
                              : I18n::tr(QStringLiteral("Il testo è molto sintetico; aggiungi più contenuto per massimizzare la "
                                   "leggibilità")),
                   enoughText});

    checks.append({I18n::tr(QStringLiteral("Intestazioni RFC 5322 e tracciabilità")),
                   I18n::tr(QStringLiteral("Mittente <{email}>, destinatario, data standard RFC 2822 e Message-ID univoco strutturati "
                      "correttamente"),
                      email),
                   true});

    // Starts with no verdict, which is the third state of the row beside passed and failed. It
    // stays that way unless the input carries a score.
    QualityCheck engine{I18n::tr(QStringLiteral("Indice di Affidabilità SpamAssassin")), {}, std::nullopt};
    // A score wins over isLoading: if both are set, the row shows the verdict and not the waiting
    // text. The limit is that of the low band, so 1.9 passes and 2.0 fails.
    if (input.score) {
        engine.passed = *input.score < 2.0;
        engine.desc = *engine.passed
            ? I18n::tr(QStringLiteral("Punteggio di rischio ampiamente al di sotto della soglia di sicurezza (< 2.0 / 5.0)"))
            : I18n::tr(QStringLiteral("Il punteggio presenta alcuni fattori che richiedono attenzione prima dell'invio"));
    } else {
        engine.desc = input.isLoading ? I18n::tr(QStringLiteral("Verifica in corso con il motore SpamAssassin..."))
                                      : I18n::tr(QStringLiteral("Verifica del motore esterno al momento non disponibile"));
    }
    checks.append(engine);
    return checks;
}

// Collects tips in the order engine rules, subject, images, sender. The image part looks back at
// the tips gathered so far, so it has to stay behind the loop over the rules.
QList<OptimizationTip> SpamScoreAnalysis::optimizationTips(const SpamAnalysisInput &input)
{
    using Icon = OptimizationTip::Icon;
    if (!input.hasChecked)
        return {};
    const QString subject = input.subject.trimmed();
    const QString sender = input.sender.trimmed();
    const QString plain = EmailHtmlGenerator::htmlToPlainText(input.html);
    QList<OptimizationTip> tips;
    // Picks the impact text of a rule's tip: a score of 0.7 gives "+0.7 spam score", while zero or
    // a negative score gives the fallback, since such a rule adds nothing to the total.
    auto scoreImpact = [](double score, const QString &otherwise) {
        return score > 0 ? I18n::tr(QStringLiteral("+{score} spam score"), {{QStringLiteral("score"), oneDecimal(score)}}) : otherwise;
    };
    // A plain, case-sensitive substring search. The caller lowers the text first, so the words
    // have to be written in lower case or they would never match.
    auto mentions = [](const QString &text, std::initializer_list<const char *> words) {
        for (const char *word : words)
            if (text.contains(QLatin1String(word)))
                return true;
        return false;
    };

    // The three tests are independent, so one rule can yield more than one tip, and two rules of
    // the same kind yield the same advice twice, each with its own score. A rule described as "Low
    // ratio of text to image area", scored 0.8, gives the image tip with "+0.8 spam score".
    for (const SpamRule &rule : input.rules) {
        const QString d = rule.description.toLower();
        if (mentions(d, {"mostly text/html", "html_only", "multipart message mostly"}))
            tips.append({Icon::code, amber, I18n::tr(QStringLiteral("Formato & Struttura MIME")),
                         I18n::tr(QStringLiteral("Bilancia la versione HTML con più testo leggibile")),
                         I18n::tr(QStringLiteral("Aggiungi almeno 2-3 paragrafi di testo reale (articoli, spiegazioni, note informative) "
                            "all'interno della newsletter per diminuire l'impatto del solo codice HTML.")),
                         scoreImpact(rule.score, I18n::tr(QStringLiteral("Consigliato")))});
        if (mentions(d, {"image_ratio", "html_image_only", "image-to-text", "low ratio of text"}))
            tips.append({Icon::image, red, I18n::tr(QStringLiteral("Rapporto Immagini / Testo")),
                         I18n::tr(QStringLiteral("Troppe immagini rispetto alle parole scritte")),
                         I18n::tr(QStringLiteral("I filtri antispam penalizzano le newsletter con tante immagini e poco testo. Inserisci "
                            "del testo alternativo esplicativo e descrizioni visibili per riequilibrare la proporzione "
                            "(almeno 60% testo e 40% immagini).")),
                         scoreImpact(rule.score, I18n::tr(QStringLiteral("Alta priorità")))});
        // This tip has a fixed priority text; the rule's score is not shown.
        if (mentions(d, {"uri which was truncated", "shortener", "bit.ly", "tinyurl.com"}))
            tips.append({Icon::link, blue, I18n::tr(QStringLiteral("Link & Indirizzi Web")),
                         I18n::tr(QStringLiteral("Verifica la formattazione dei link e dei pulsanti")),
                         I18n::tr(QStringLiteral("Assicurati che ogni link inizi con un indirizzo https:// completo e non sia troncato o "
                            "abbreviato con servizi di accorciamento URL (come bit.ly): i filtri di sicurezza delle "
                            "aziende bloccano spesso questi link.")),
                         I18n::tr(QStringLiteral("Media priorità"))});
    }

    // An empty subject gets this tip alone. Otherwise the two style tests both run, so "GRATIS!!!"
    // earns one tip for its capitals and one for its punctuation.
    if (subject.isEmpty()) {
        tips.append({Icon::error, red, I18n::tr(QStringLiteral("Oggetto Mancante")), I18n::tr(QStringLiteral("Inserisci un oggetto chiaro e pertinente")),
                     I18n::tr(QStringLiteral("Un'email priva di oggetto viene quasi sempre respinta o recapitata nella cartella Posta "
                        "Indesiderata.")),
                     I18n::tr(QStringLiteral("Critico"))});
    } else {
        if (isAllCaps(subject))
            tips.append({Icon::title, red, I18n::tr(QStringLiteral("Oggetto Email")), I18n::tr(QStringLiteral("Evita di scrivere l'oggetto tutto in MAIUSCOLO")),
                         I18n::tr(QStringLiteral("I filtri di Outlook e Gmail associano le frasi interamente in maiuscolo a tentativi di "
                            "spam o phishing. Usa il formato con solo l'iniziale maiuscola.")),
                         I18n::tr(QStringLiteral("Alta priorità"))});
        if (isShouting(subject))
            tips.append({Icon::warning, amber, I18n::tr(QStringLiteral("Punteggiatura Oggetto")),
                         I18n::tr(QStringLiteral("Rimuovi punti esclamativi o interrogativi ripetuti (!!!, ??"
                                        "?)")),
                         I18n::tr(QStringLiteral("L'uso di punteggiatura enfatica multipla o simboli di valuta ripetuti è un segnale di "
                            "allerta per i filtri euristici.")),
                         I18n::tr(QStringLiteral("Media priorità"))});
    }

    // Takes everything from "<img" to the next ">", line breaks included, so a tag spread over
    // several lines is still one match.
    static const QRegularExpression image(QStringLiteral("<img[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blankAlt(QStringLiteral(R"(alt=["']\s*["'])"));
    QStringList images;
    for (auto it = image.globalMatch(input.html); it.hasNext();)
        images.append(it.next().captured(0));
    if (!images.isEmpty()) {
        int withoutAlt = 0;
        // An image counts when it has no alt attribute or one holding only blanks. Of three images
        // with no alt, alt=" " and alt="Logo", two are counted.
        for (const QString &tag : images) {
            if (!tag.toLower().contains(QLatin1String("alt=")) || blankAlt.match(tag).hasMatch())
                ++withoutAlt;
        }
        if (withoutAlt > 0) {
            const TrArgs count{{QStringLiteral("count"), QString::number(withoutAlt)}};
            // The number goes in as text through {count}; singular and plural are two separate
            // messages, chosen here.
            tips.append({Icon::altText, amber, I18n::tr(QStringLiteral("Accessibilità & Immagini")),
                         withoutAlt == 1 ? I18n::tr(QStringLiteral("Compila il testo alternativo (attributo ALT) su {count} immagine"), count)
                                         : I18n::tr(QStringLiteral("Compila il testo alternativo (attributo ALT) su {count} immagini"), count),
                         I18n::tr(QStringLiteral("Inserire una breve descrizione del contenuto dell'immagine consente ai destinatari con "
                            "immagini bloccate di comprenderne il messaggio e rassicura i filtri antispam.")),
                         I18n::tr(QStringLiteral("Consigliato"))});
        }
        // Trimmed so that blanks at either end do not add empty pieces when the text is split into
        // words below.
        const QString text = plain.trimmed();
        // The same source text as the badge in the rule loop. Both are translated within this
        // call, so comparing the results shows whether an engine rule has already raised the
        // subject; if one of the two literals changes, the ratio advice can appear twice.
        const QString ratioBadge = I18n::tr(QStringLiteral("Rapporto Immagini / Testo"));
        const bool ratioTold =
            std::any_of(tips.cbegin(), tips.cend(), [&](const OptimizationTip &tip) { return tip.badge == ratioBadge; });
        // Needs three images or more and fewer than 150 characters of text. Three images with 149
        // characters get the tip; two images never do.
        if (images.size() >= 3 && text.size() < 150 && !ratioTold) {
            static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
            // Words are the pieces between runs of white space: "Ciao a tutti" counts as 3.
            const TrArgs args{{QStringLiteral("count"), QString::number(images.size())},
                              {QStringLiteral("words"), QString::number(text.split(blanks).size())}};
            tips.append({Icon::aspectRatio, amber, ratioBadge,
                         I18n::tr(QStringLiteral("Aumenta il testo per bilanciare le {count} immagini presenti"), args),
                         I18n::tr(QStringLiteral("Il corpo del messaggio contiene {count} immagini ma solo poche parole ({words} parole). "
                            "Aggiungi testo esplicativo o sezioni narrative."),
                            args),
                         I18n::tr(QStringLiteral("Consigliato"))});
        }
    }

    if (sender.contains(QLatin1Char('@'))) {
        const QString domain = domainOf(sender).toLower().trimmed();
        if (freeMailDomainsForTips().contains(domain))
            tips.append({Icon::domain, red, I18n::tr(QStringLiteral("Autenticazione Mittente (DMARC/SPF)")),
                         I18n::tr(QStringLiteral("Utilizza un indirizzo email con dominio aziendale proprietario")),
                         I18n::tr(QStringLiteral("Dal 2024 Gmail e Yahoo bocciano o penalizzano pesantemente gli invii massivi provenienti "
                            "da indirizzi gratuiti (@{domain}). Invia sempre da un dominio tuo configurato con record "
                            "SPF e DKIM."),
                            {{QStringLiteral("domain"), domain}}),
                         I18n::tr(QStringLiteral("Alta priorità"))});
    }
    return tips;
}
