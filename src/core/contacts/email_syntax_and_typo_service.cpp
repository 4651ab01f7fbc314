// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/email_syntax_and_typo_service.h"

#include "core/l10n/i18n.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringTokenizer>
#include <algorithm>

namespace {

// Addresses, domains and local parts are compared in this form, so the entries of the lists below
// must be lower-case to be found.
QString fold(const QString &text)
{
    return text.trimmed().toLower();
}

// Shorter than the rest of the list on purpose: these short domains are one letter away from
// each other or from other providers, so the typo steps would question them.
const QList<QString> &exemptShortDomains()
{
    static const QList<QString> domains{QStringLiteral("me.com"), QStringLiteral("tin.it"), QStringLiteral("tim.it")};
    return domains;
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// RFC 5322 atext: letters, digits and 19 specials, nothing beyond ASCII.
bool isAtom(QStringView text)
{
    static const QLatin1String specials("!#$%&'*+/=?^_`{|}~-");
    // all_of is true for an empty range, hence the test for emptiness. The dot is not an atom
    // character: validateRfcSyntax splits at dots first.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return isAsciiLetterOrDigit(c) || specials.contains(c); });
}

// Two to 24 ASCII letters.
bool isTopLevelLabel(QStringView text)
{
    // Digits and hyphens are refused, unlike in other labels: com passes, c0m and c do not.
    return text.size() >= 2 && text.size() <= 24 && std::all_of(text.begin(), text.end(), isAsciiLetter);
}

// A letter or digit at each end, letters, digits and hyphens between, 63 at most.
bool isHostLabel(QStringView text)
{
    return !text.isEmpty() && text.size() <= 63 && isAsciiLetterOrDigit(text.front()) && isAsciiLetterOrDigit(text.back())
        && std::all_of(text.begin(), text.end(), [](QChar c) { return isAsciiLetterOrDigit(c) || c == QLatin1Char('-'); });
}

// `domain` ends in "." followed by `suffix`: a sub-domain of it.
bool endsWithLabel(QStringView domain, QStringView suffix)
{
    // The size test comes first because equal lengths would give index -1. The dot makes
    // x.gmail.com a sub-domain of gmail.com, but not notgmail.com.
    return domain.size() > suffix.size() && domain[domain.size() - suffix.size() - 1] == QLatin1Char('.')
        && domain.endsWith(suffix);
}

// `label` is the first label of `domain` or one between two dots.
bool beginsOrContainsLabel(QStringView domain, QLatin1String label)
{
    const auto dotAt = [&](qsizetype i) { return i >= 0 && i < domain.size() && domain[i] == QLatin1Char('.'); };
    // The search goes on after a hit inside a longer label. In webmail.mail.example the hit at 3
    // follows a b and fails, while the one at 8 stands between dots. A dot must follow, so the
    // last label does not count.
    for (qsizetype at = domain.indexOf(label); at >= 0; at = domain.indexOf(label, at + 1)) {
        if ((at == 0 || dotAt(at - 1)) && dotAt(at + label.size()))
            return true;
    }
    return false;
}

// Host names that are a provider's own mail hosts or certified-mail boxes are left alone even
// when they are not on the list: they are far more often right than mistyped.
bool hasExemptLabel(QStringView domain)
{
    const auto startsWith = [&](const char *prefix) { return domain.startsWith(QLatin1String(prefix)); };
    // The texts pec. and pce. match anywhere, also at the end of a longer label as in
    // studiopec.example; email, mail, yahoo and cgn must be whole labels, so webmail.example is
    // not exempt.
    return beginsOrContainsLabel(domain, QLatin1String("email")) || beginsOrContainsLabel(domain, QLatin1String("mail"))
        || beginsOrContainsLabel(domain, QLatin1String("yahoo")) || domain.contains(QLatin1String("pec."))
        || domain.contains(QLatin1String("pce.")) || beginsOrContainsLabel(domain, QLatin1String("cgn"))
        || startsWith("legal-mail.") || startsWith("legalmail.") || startsWith("hotmail.");
}

// The two texts are the same once every "." is left out of both.
bool readsWithoutDots(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        while (i < a.size() && a[i] == QLatin1Char('.'))
            ++i;
        while (j < b.size() && b[j] == QLatin1Char('.'))
            ++j;
        // Dots are skipped on both sides first, so trailing ones do not matter: gmailcom and
        // gmail.com run out together. If just one side is used up, the other still has a character
        // and the texts differ.
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (a[i++] != b[j++])
            return false;
    }
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_');
}

// `text` is `word` joined to more text by a separator, on either side.
bool joinedBySeparator(QStringView text, QStringView word)
{
    // The size test keeps both indexes in range. noreply-news and news.noreply match noreply;
    // testing does not match test, as no separator follows.
    const qsizetype n = word.size();
    return text.size() > n
        && ((text.startsWith(word) && isSeparator(text[n])) || (text.endsWith(word) && isSeparator(text[text.size() - n - 1])));
}

}

ContactKey contactKey(const ContactModel &contact)
{
    if (contact.id)
        return *contact.id;
    // The masked hash runs from 0 to 2^63-1, so the keys run from -1 down to -2^63 without
    // overflow and stay apart from ids of 0 and up. Contacts without an id whose folded addresses
    // agree share a key, so it does not tell such duplicates apart.
    return -1 - qint64(qHash(fold(contact.email), 0) & 0x7fffffffffffffffULL);
}

const EmailSyntaxAndTypoService &EmailSyntaxAndTypoService::instance()
{
    static const EmailSyntaxAndTypoService service;
    return service;
}

const QList<QString> &EmailSyntaxAndTypoService::knownProviderDomains()
{
    // The order counts: detectDomainTypo offers the first provider that fits. An entry is both a
    // domain left alone, with its sub-domains, and a possible correction.
    static const QList<QString> domains{
        // International webmail.
        QStringLiteral("gmail.com"), QStringLiteral("googlemail.com"), QStringLiteral("yahoo.com"),
        QStringLiteral("yahoo.it"), QStringLiteral("hotmail.com"), QStringLiteral("hotmail.it"),
        QStringLiteral("outlook.com"), QStringLiteral("outlook.it"), QStringLiteral("live.com"),
        QStringLiteral("live.it"), QStringLiteral("msn.com"), QStringLiteral("icloud.com"),
        QStringLiteral("mac.com"), QStringLiteral("aol.com"), QStringLiteral("protonmail.com"),
        QStringLiteral("proton.me"), QStringLiteral("gmx.com"), QStringLiteral("gmx.net"),
        QStringLiteral("yandex.com"), QStringLiteral("zoho.com"), QStringLiteral("mail.com"),
        // Italian webmail and internet providers.
        QStringLiteral("libero.it"), QStringLiteral("virgilio.it"), QStringLiteral("alice.it"),
        QStringLiteral("tin.it"), QStringLiteral("tim.it"), QStringLiteral("tiscali.it"),
        QStringLiteral("fastwebnet.it"), QStringLiteral("email.it"), QStringLiteral("inwind.it"),
        QStringLiteral("iol.it"), QStringLiteral("blu.it"), QStringLiteral("katamail.com"),
        QStringLiteral("aruba.it"), QStringLiteral("teletu.it"), QStringLiteral("vodafone.it"),
        QStringLiteral("poste.it"),
        // Italian certified mail.
        QStringLiteral("pec.it"), QStringLiteral("legalmail.it"), QStringLiteral("arubapec.it"),
        QStringLiteral("postecert.it"), QStringLiteral("registerpec.it"), QStringLiteral("sicurezzapostale.it"),
        QStringLiteral("gigapec.it"), QStringLiteral("pecimprese.it"), QStringLiteral("cert.legalmail.it"),
        QStringLiteral("pec.libero.it"), QStringLiteral("ticertifica.it"), QStringLiteral("cgn.legalmail.it"),
    };
    return domains;
}

const QList<std::pair<QString, QString>> &EmailSyntaxAndTypoService::commonTypos()
{
    static const QList<std::pair<QString, QString>> typos = [] {
        QList<std::pair<QString, QString>> list{
            {QStringLiteral("gmial.com"), QStringLiteral("gmail.com")},
            {QStringLiteral("gamil.com"), QStringLiteral("gmail.com")},
            {QStringLiteral("gmali.com"), QStringLiteral("gmail.com")},
            {QStringLiteral("hotmial.com"), QStringLiteral("hotmail.com")},
            {QStringLiteral("hotamil.com"), QStringLiteral("hotmail.com")},
            {QStringLiteral("yhaoo.com"), QStringLiteral("yahoo.com")},
            {QStringLiteral("lbiero.it"), QStringLiteral("libero.it")},
        };
        // ".com" typed short of its last or its middle letter.
        const std::pair<const char *, const char *> shortened[] = {
            {"gmail", "gmail.com"},     {"yahoo", "yahoo.com"},     {"hotmail", "hotmail.com"},
            {"outlook", "outlook.com"}, {"icloud", "icloud.com"},   {"libero", "libero.it"},
            {"virgilio", "virgilio.it"},
        };
        for (const auto &[name, right] : shortened) {
            // The right-hand side is given separately because the names do not all end in .com:
            // libero.co and libero.cm both lead to libero.it.
            list.append({QLatin1String(name) + QLatin1String(".co"), QLatin1String(right)});
            list.append({QLatin1String(name) + QLatin1String(".cm"), QLatin1String(right)});
        }
        list.append({QStringLiteral("libero.net"), QStringLiteral("libero.it")});
        return list;
    }();
    return typos;
}

const QList<QString> &EmailSyntaxAndTypoService::roleLocalParts()
{
    // Spellings with a hyphen or underscore are entries of their own: checkSpamTrapOrNoReply
    // compares whole words and drops no separators.
    static const QList<QString> words{
        QStringLiteral("noreply"),   QStringLiteral("no-reply"),      QStringLiteral("no_reply"),
        QStringLiteral("donotreply"), QStringLiteral("do-not-reply"), QStringLiteral("do_not_reply"),
        QStringLiteral("nonrispondere"), QStringLiteral("non-rispondere"), QStringLiteral("bounce"),
        QStringLiteral("bounces"),   QStringLiteral("mailer-daemon"), QStringLiteral("mailerdaemon"),
        QStringLiteral("postmaster"), QStringLiteral("abuse"),        QStringLiteral("spam"),
        QStringLiteral("spamtrap"),  QStringLiteral("spam-trap"),     QStringLiteral("null"),
        QStringLiteral("nobody"),    QStringLiteral("daemon"),        QStringLiteral("mail-daemon"),
        QStringLiteral("test"),      QStringLiteral("prova"),
    };
    return words;
}

// Gives none for a valid address, otherwise the translated text of the first rule broken. The
// address is trimmed first, so blanks around it are no error. The order runs from the whole
// address to its parts, and later steps rely on earlier ones.
std::optional<QString> EmailSyntaxAndTypoService::validateRfcSyntax(const QString &email) const
{
    const QString address = email.trimmed();
    if (address.isEmpty())
        return I18n::tr(QStringLiteral("Indirizzo email vuoto"));
    if (address.size() > 254)
        return I18n::tr(QStringLiteral("Email troppo lunga (massimo 254 caratteri)"));
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at < 0)
        return I18n::tr(QStringLiteral("Simbolo chiocciola (@) mancante"));
    if (address.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return I18n::tr(QStringLiteral("Contiene piu simboli chiocciola (@)"));
    const QStringView local = QStringView(address).left(at);
    const QStringView domain = QStringView(address).mid(at + 1);
    if (local.isEmpty())
        return I18n::tr(QStringLiteral("Nome utente mancante prima di @"));
    if (domain.isEmpty())
        return I18n::tr(QStringLiteral("Nome dominio mancante dopo @"));
    if (local.size() > 64)
        return I18n::tr(QStringLiteral("Nome utente troppo lungo (massimo 64 caratteri)"));
    // The dot tests come before the split so that isAtom sees no empty segment, which would be
    // reported as bad characters with nothing between the brackets.
    if (local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.')))
        return I18n::tr(QStringLiteral("Il nome utente non puo iniziare o terminare con un punto"));
    if (local.contains(QLatin1String("..")))
        return I18n::tr(QStringLiteral("Doppi punti consecutivi non ammessi (..)"));
    for (const QStringView segment : local.tokenize(u'.')) {
        if (!isAtom(segment))
            return I18n::tr(QStringLiteral("Caratteri speciali non consentiti nel nome utente ({seg})"),
                            {{QStringLiteral("seg"), segment.toString()}});
    }
    if (domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')))
        return I18n::tr(QStringLiteral("Il dominio non puo iniziare o terminare con un punto"));
    if (domain.contains(QLatin1String("..")))
        return I18n::tr(QStringLiteral("Doppi punti consecutivi non ammessi nel dominio (..)"));
    // A domain such as localhost stops here. A dot at the end was refused above, so the text after
    // the last dot is not empty.
    const qsizetype lastDot = domain.lastIndexOf(QLatin1Char('.'));
    if (lastDot < 0)
        return I18n::tr(QStringLiteral("Estensione di dominio di primo livello (TLD) mancante"));
    const QStringView tld = domain.mid(lastDot + 1);
    if (!isTopLevelLabel(tld))
        return I18n::tr(QStringLiteral("Estensione di dominio non valida (.{tld})"), {{QStringLiteral("tld"), tld.toString()}});
    for (const QStringView label : domain.tokenize(u'.')) {
        if (label.isEmpty())
            return I18n::tr(QStringLiteral("Etichetta di dominio vuota"));
        // isHostLabel has the same limit; testing it first gives long labels their own message.
        if (label.size() > 63)
            return I18n::tr(QStringLiteral("Etichetta di dominio troppo lunga ({label})"), {{QStringLiteral("label"), label.toString()}});
        if (!isHostLabel(label))
            return I18n::tr(QStringLiteral("Caratteri non validi nel dominio ({label})"), {{QStringLiteral("label"), label.toString()}});
    }
    return std::nullopt;
}

// Expects the part before the @ alone. An exact hit is worded as a system address, a word joined
// to more text as an automatic one: test is the first kind, test.user the second, and contest
// passes.
std::optional<QString> EmailSyntaxAndTypoService::checkSpamTrapOrNoReply(const QString &localPart) const
{
    const QString clean = fold(localPart);
    if (clean.isEmpty())
        return std::nullopt;
    const QList<QString> &words = roleLocalParts();
    if (words.contains(clean))
        return I18n::tr(QStringLiteral("Indirizzo di sistema / no-reply ({clean}@)"), {{QStringLiteral("clean"), clean}});
    for (const QString &word : words) {
        if (joinedBySeparator(clean, word))
            return I18n::tr(QStringLiteral("Indirizzo automatico / no-reply ({clean}@)"), {{QStringLiteral("clean"), clean}});
    }
    return std::nullopt;
}

// Gives the domain probably meant, or none when there is nothing to suggest, which does not prove
// that the domain exists. The two looser comparisons come last, so a domain that is listed, exempt
// or a sub-domain of a listed one is not questioned by them.
std::optional<QString> EmailSyntaxAndTypoService::detectDomainTypo(const QString &domainText) const
{
    const QString domain = fold(domainText);
    if (domain.isEmpty())
        return std::nullopt;
    for (const QString &exempt : exemptShortDomains()) {
        if (domain == exempt || endsWithLabel(domain, exempt))
            return std::nullopt;
    }
    // Must come before hasExemptLabel: hotmail.co begins with hotmail. and yahoo.cm has yahoo as a
    // label, so both would be let through uncorrected.
    for (const auto &[wrong, right] : commonTypos()) {
        if (domain == wrong)
            return right;
    }
    const QList<QString> &known = knownProviderDomains();
    if (known.contains(domain))
        return std::nullopt;
    // g.mail.com is a sub-domain of mail.com and returns here, before the dot step could turn it
    // into gmail.com.
    for (const QString &provider : known) {
        if (endsWithLabel(domain, provider))
            return std::nullopt;
    }
    if (hasExemptLabel(domain))
        return std::nullopt;
    // Catches swaps the table does not list, such as tiscail.it for tiscali.it.
    for (const QString &provider : known) {
        if (isAdjacentTransposition(domain, provider))
            return provider;
    }
    // Finds lost or extra dots: gmailcom leads to gmail.com. Identical texts also read the same,
    // hence the second test.
    for (const QString &provider : known) {
        if (readsWithoutDots(provider, domain) && provider != domain)
            return provider;
    }
    return std::nullopt;
}

// Not interchangeable with validateRfcSyntax: the text is not trimmed, a plus sign before the @
// fails here and passes there, and two dots in a row before it pass here and fail there.
bool EmailSyntaxAndTypoService::isValidEmail(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,}$"));
    return pattern.match(text).hasMatch();
}

bool EmailSyntaxAndTypoService::isAdjacentTransposition(const QString &a, const QString &b)
{
    if (a.size() != b.size() || a.size() < 2)
        return false;
    const qsizetype size = a.size();
    // For gmial.com and gmail.com the first difference is at 2; the letters at 2 and 3 mirror each
    // other and the rest from 4 on is equal, so the answer is true. Equal texts run to the end and
    // give false.
    qsizetype i = 0;
    while (i < size && a[i] == b[i])
        ++i;
    // The first difference must be followed by its mirror and nothing else.
    if (i + 1 >= size || a[i] != b[i + 1] || a[i + 1] != b[i])
        return false;
    for (qsizetype k = i + 2; k < size; ++k) {
        if (a[k] != b[k])
            return false;
    }
    return true;
}

// The first contact with an address counts as the original; each later one is listed, in list
// order, with the folded address. Three contacts with one address give two entries.
QList<std::pair<ContactKey, QString>> EmailSyntaxAndTypoService::findInternalDuplicateAddresses(const QList<ContactModel> &contacts)
{
    QSet<QString> seen;
    QList<std::pair<ContactKey, QString>> duplicates;
    for (const ContactModel &contact : contacts) {
        const QString clean = fold(contact.email);
        // Contacts without an address are not duplicates of each other.
        if (clean.isEmpty())
            continue;
        if (seen.contains(clean))
            duplicates.append({contactKey(contact), clean});
        else
            seen.insert(clean);
    }
    return duplicates;
}

QList<std::pair<ContactKey, QString>> EmailSyntaxAndTypoService::findInternalDuplicates(const QList<ContactModel> &contacts) const
{
    QList<std::pair<ContactKey, QString>> duplicates = findInternalDuplicateAddresses(contacts);
    // Replaces the address in each pair by its message in place, leaving keys and order as they
    // are.
    for (auto &[key, text] : duplicates)
        text = duplicateReason(text);
    return duplicates;
}

// Expects the address already folded, as findInternalDuplicateAddresses gives it; it goes into the
// message unchanged.
QString EmailSyntaxAndTypoService::duplicateReason(const QString &clean)
{
    return I18n::tr(QStringLiteral("Email duplicata nella lista ({clean})"), {{QStringLiteral("clean"), clean}});
}
