// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/email_syntax_and_typo_service.h"

#include <gtest/gtest.h>

namespace {

// Returns the service's shared instance by reference, so the tests in this group use the same
// object.
const EmailSyntaxAndTypoService &checks()
{
    return EmailSyntaxAndTypoService::instance();
}

// Builds names of an exact length for the rows that sit on a limit or one character beyond it.
QString repeated(char c, int count)
{
    return QString(count, QLatin1Char(c));
}

// Turns an optional into printable text, so that a failure shows both reasons. An empty string
// that is present stays different from no value, which reads "(none)".
std::string text(const std::optional<QString> &value)
{
    return value ? value->toStdString() : "(none)";
}

// The id is optional because a contact that has not been stored yet has none; the duplicates test
// relies on such an entry.
ContactModel contact(std::optional<qint64> id, const QString &email)
{
    ContactModel c;
    c.id = id;
    c.email = email;
    return c;
}

}

TEST(EmailSyntax, addressesAndTheirReasons)
{
    // 63 characters is the longest label DNS allows. The row that uses it must pass, and the last
    // row, with 64, must fail.
    const QString label63 = repeated('a', 63);
    struct Row { QString address; const char *reason; };
    // Most failing rows break one rule, so the expected reason shows which check spoke. The
    // 255-character row keeps its user name at 64 and its labels within 63, leaving the total
    // length as the fault. Reasons quote the offending part alone: "rössi" from "mario.rössi",
    // "example-" from "example-.it". The bracketed IP address is treated as a plain domain, so its
    // last label, ".1]", is what gets refused.
    const Row rows[] = {
        {QStringLiteral("mario.rossi@example.it"), nullptr},
        {QStringLiteral("  mario@example.it  "), nullptr},
        {QStringLiteral("mario+news@example.co.uk"), nullptr},
        {QStringLiteral("o'neil!#$%&*/=?^_`{|}~-@example.com"), nullptr},
        {repeated('a', 64) + QStringLiteral("@example.com"), nullptr},
        {QStringLiteral("a@") + label63 + QStringLiteral(".com"), nullptr},
        // 254 characters pass, 255 do not.
        {repeated('a', 64) + QLatin1Char('@') + repeated('b', 63) + QLatin1Char('.') + repeated('c', 63) + QLatin1Char('.')
             + repeated('d', 58) + QStringLiteral(".it"), nullptr},
        {repeated('a', 64) + QLatin1Char('@') + repeated('b', 63) + QLatin1Char('.') + repeated('c', 63) + QLatin1Char('.')
             + repeated('d', 59) + QStringLiteral(".it"), "Email troppo lunga (massimo 254 caratteri)"},
        {QStringLiteral("   "), "Indirizzo email vuoto"},
        {QStringLiteral("mario.example.it"), "Simbolo chiocciola (@) mancante"},
        {QStringLiteral("mario@rossi@example.it"), "Contiene piu simboli chiocciola (@)"},
        {QStringLiteral("@example.it"), "Nome utente mancante prima di @"},
        {QStringLiteral("mario@"), "Nome dominio mancante dopo @"},
        {repeated('a', 65) + QStringLiteral("@example.com"), "Nome utente troppo lungo (massimo 64 caratteri)"},
        {QStringLiteral(".mario@example.it"), "Il nome utente non puo iniziare o terminare con un punto"},
        {QStringLiteral("mario.@example.it"), "Il nome utente non puo iniziare o terminare con un punto"},
        {QStringLiteral("ma..rio@example.it"), "Doppi punti consecutivi non ammessi (..)"},
        {QStringLiteral("ma rio@example.it"), "Caratteri speciali non consentiti nel nome utente (ma rio)"},
        {QStringLiteral("\"mario\"@example.it"), "Caratteri speciali non consentiti nel nome utente (\"mario\")"},
        {QStringLiteral("mario.rössi@example.it"), "Caratteri speciali non consentiti nel nome utente (rössi)"},
        {QStringLiteral("mario@.example.it"), "Il dominio non puo iniziare o terminare con un punto"},
        {QStringLiteral("mario@example..it"), "Doppi punti consecutivi non ammessi nel dominio (..)"},
        {QStringLiteral("mario@localhost"), "Estensione di dominio di primo livello (TLD) mancante"},
        {QStringLiteral("mario@[192.168.0.1]"), "Estensione di dominio non valida (.1])"},
        {QStringLiteral("mario@example.i"), "Estensione di dominio non valida (.i)"},
        {QStringLiteral("mario@example.i7"), "Estensione di dominio non valida (.i7)"},
        {QStringLiteral("mario@example.") + repeated('x', 25), "Estensione di dominio non valida (.xxxxxxxxxxxxxxxxxxxxxxxxx)"},
        {QStringLiteral("mario@ex ample.it"), "Caratteri non validi nel dominio (ex ample)"},
        {QStringLiteral("mario@-example.it"), "Caratteri non validi nel dominio (-example)"},
        {QStringLiteral("mario@example-.it"), "Caratteri non validi nel dominio (example-)"},
        {QStringLiteral("mario@a.b-c.example.it"), nullptr},
        // A line break inside the address is never part of a name, not even as its last character.
        {QStringLiteral("mario\n@example.it"), "Caratteri speciali non consentiti nel nome utente (mario\n)"},
        {QStringLiteral("mario@exa\n.it"), "Caratteri non validi nel dominio (exa\n)"},
        {QStringLiteral("mario@bücher.de"), "Caratteri non validi nel dominio (bücher)"},
        {QStringLiteral("a@") + repeated('a', 64) + QStringLiteral(".com"),
         "Etichetta di dominio troppo lunga (aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa)"},
    };
    for (const Row &row : rows) {
        // An address here can hold a line break or be blank, so the trace is what identifies the
        // failing row.
        SCOPED_TRACE(row.address.toStdString());
        const std::optional<QString> reason = checks().validateRfcSyntax(row.address);
        // The texts are compared exactly, including spellings such as "piu" and "puo" without an
        // accent.
        EXPECT_EQ(text(reason), row.reason ? std::string(row.reason) : std::string("(none)"));
    }
    // Checks the sum behind the limit row: 64 + 1 + 63 + 1 + 63 + 1 + 58 + 3 = 254. If the row
    // were miscounted, the limit would go untested while the loop still passed.
    EXPECT_EQ((repeated('a', 64) + QLatin1Char('@') + repeated('b', 63) + QLatin1Char('.') + repeated('c', 63)
               + QLatin1Char('.') + repeated('d', 58) + QStringLiteral(".it"))
                  .size(),
              254);
}

// Two reasons are told apart: the whole name is a role word, or a role word stands at one end and
// is joined to the rest by a dot, a hyphen or an underscore.
TEST(EmailSyntax, roleAndNoReplyMailboxes)
{
    struct Row { const char *local; const char *reason; };
    // Case and outer spaces are folded before the match, and the reason quotes the folded form: "
    // postmaster " gives "postmaster@". In "test." the part after the separator is empty, and that
    // still counts as an automatic address.
    const Row rows[] = {
        {"NoReply", "Indirizzo di sistema / no-reply (noreply@)"},
        {" postmaster ", "Indirizzo di sistema / no-reply (postmaster@)"},
        {"prova", "Indirizzo di sistema / no-reply (prova@)"},
        {"noreply.shop", "Indirizzo automatico / no-reply (noreply.shop@)"},
        {"shop-bounce", "Indirizzo automatico / no-reply (shop-bounce@)"},
        {"news_test", "Indirizzo automatico / no-reply (news_test@)"},
        {"mario.prova", "Indirizzo automatico / no-reply (mario.prova@)"},
        {"test.", "Indirizzo automatico / no-reply (test.@)"},
        {"noreply+shop", nullptr},  // joined by a character that is not a separator
        {"testing", nullptr},       // a role word run together with letters
        {"contest", nullptr},
        {"mario.rossi", nullptr},
        {"", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.local);
        // An empty name yields no reason here; validateRfcSyntax reports a missing user name
        // itself.
        EXPECT_EQ(text(checks().checkSpamTrapOrNoReply(QString::fromUtf8(row.local))),
                  row.reason ? std::string(row.reason) : std::string("(none)"));
    }
}

TEST(EmailTypos, suggestionsFollowTheTablesAndTheSearchSteps)
{
    struct Row { const char *domain; const char *suggestion; };
    // The order of the steps decides several rows. "yahoo.ti" is one swap away from "yahoo.it",
    // yet it gets no suggestion because the provider's label is accepted first. "ohtmail.it" has
    // no such label, so the swap is found. Dots are tried as missing ("virgilioit") and as extra
    // ("ali.ce.it", "gmail.com."), whereas a missing letter, as in "outlok.com", is not looked
    // for.
    const Row rows[] = {
        {"gmial.com", "gmail.com"},          // the typo map
        {"libero.net", "libero.it"},
        {"virgilio.cm", "virgilio.it"},
        {"  GMAIL.CO ", "gmail.com"},        // case and spaces do not matter
        {"gmail.com", nullptr},              // known
        {"eu.gmail.com", nullptr},           // a sub-domain of a known one
        {"tin.it", nullptr},                 // exempt short domains and their sub-domains
        {"alice.tin.it", nullptr},
        {"me.com", nullptr},
        {"mail.tim.it", nullptr},
        {"outlok.com", nullptr},             // a letter missing is none of the steps
        {"otulook.com", "outlook.com"},      // two neighbours swapped
        {"ilbero.it", "libero.it"},
        {"virgilioit", "virgilio.it"},       // a dot missing
        {"ali.ce.it", "alice.it"},           // a dot added
        {"gma.il.com", "gmail.com"},
        {"gmail.com.", "gmail.com"},
        {"ohtmail.it", "hotmail.it"},
        {"yahoo.ti", nullptr},               // swapped, but a provider's own label comes first
        {"hotmail.ti", nullptr},
        {"mail.example.com", nullptr},       // exempt labels
        {"yahoo.fr", nullptr},
        {"studio.pec.it", nullptr},
        {"legal-mail.it", nullptr},
        {"hotmail.fr", nullptr},
        {"example.com", nullptr},
        {"", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.domain);
        // "(none)" covers both kinds of silence: the domain is accepted as it is, or nothing
        // similar was found.
        EXPECT_EQ(text(checks().detectDomainTypo(QString::fromUtf8(row.domain))),
                  row.suggestion ? std::string(row.suggestion) : std::string("(none)"));
    }
}

TEST(EmailTypos, tablesHaveTheirShape)
{
    // The exact sizes make an added or lost entry fail here; whoever edits a table on purpose has
    // to change the number as well.
    EXPECT_EQ(EmailSyntaxAndTypoService::knownProviderDomains().size(), 49);
    EXPECT_EQ(EmailSyntaxAndTypoService::roleLocalParts().size(), 23);
    const auto &typos = EmailSyntaxAndTypoService::commonTypos();
    EXPECT_EQ(typos.size(), 22);
    // A suggestion must lead to a known provider, and a known provider must not be listed as a
    // typo, or a correct address would be offered a correction.
    for (const auto &[wrong, right] : typos) {
        SCOPED_TRACE(wrong.toStdString());
        EXPECT_TRUE(EmailSyntaxAndTypoService::knownProviderDomains().contains(right));
        EXPECT_FALSE(EmailSyntaxAndTypoService::knownProviderDomains().contains(wrong));
    }
}

TEST(EmailTypos, adjacentTransposition)
{
    struct Row { const char *a, *b; bool expected; };
    // Exactly one pair of neighbours may be swapped. "abcd" and "badc" need two swaps, "abc" and
    // "cba" swap letters that are not neighbours, and "abdd" differs in one place. Equal strings
    // and strings of different length are false. "aab" and "aba" show that a repeated letter next
    // to the swap does no harm.
    const Row rows[] = {
        {"ab", "ba", true}, {"gmial", "gmail", true}, {"abc", "abc", false}, {"abcd", "badc", false},
        {"abc", "cba", false}, {"a", "a", false}, {"abc", "ab", false}, {"abcd", "abdd", false},
        {"abcd", "bacd", true}, {"abcd", "abdc", true}, {"aab", "aba", true}, {"abab", "baba", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.a) + " " + row.b);
        EXPECT_EQ(EmailSyntaxAndTypoService::isAdjacentTransposition(QString::fromUtf8(row.a), QString::fromUtf8(row.b)),
                  row.expected);
    }
}

TEST(EmailDuplicates, laterCopiesAreListedInOrderAndBlanksNeverCount)
{
    // Entries 1, 4 and the one without an id are the same address once trimmed and lower-cased.
    // The first is the original and is not reported. Entries 2 and 5 are both blank, yet they are
    // not duplicates of each other.
    const QList<ContactModel> list{
        contact(1, QStringLiteral("Mario@Example.it")), contact(2, QStringLiteral("")),
        contact(3, QStringLiteral("anna@example.it")),  contact(4, QStringLiteral(" mario@example.it ")),
        contact(5, QStringLiteral("  ")),                contact(std::nullopt, QStringLiteral("MARIO@example.IT")),
    };
    const auto duplicates = checks().findInternalDuplicates(list);
    // Guards the indexing below, which would be out of range on a shorter list.
    ASSERT_EQ(duplicates.size(), 2);
    EXPECT_EQ(duplicates[0].first, 4);
    EXPECT_EQ(duplicates[0].second, QStringLiteral("Email duplicata nella lista (mario@example.it)"));
    // A contact without an id is known by its folded address, never by a stored id's value.
    EXPECT_EQ(duplicates[1].first, contactKey(contact(std::nullopt, QStringLiteral("mario@example.it"))));
    // The key is negative, so it cannot collide with a positive stored id in the same result list.
    EXPECT_LT(duplicates[1].first, 0);
}
