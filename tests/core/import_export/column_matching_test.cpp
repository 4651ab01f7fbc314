// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/import_column_matcher.h"
#include "core/import_export/import_mapping.h"
#include "import_test_support.h"

#include <gtest/gtest.h>

namespace {

// One heading and the field key it must lead to, shared by both suites. The name becomes part of
// the test name, so it must be unique within its suite and consist of letters, digits or
// underscores.
struct HeadingCase
{
    const char *name;
    const char *heading;
    const char *key; // "" for no key
};

// GoogleTest finds this through the argument's namespace, so it must stay beside HeadingCase.
// Failures then show the case name instead of raw bytes.
void PrintTo(const HeadingCase &c, std::ostream *os)
{
    *os << c.name;
}

std::optional<QString> expectedKey(const char *key)
{
    // Turns the empty marker of the tables into "no value", which is what both matchers return for
    // a heading they don't know. Keys are plain ASCII, so Latin-1 reads them correctly.
    return *key ? std::optional<QString>(QString::fromLatin1(key)) : std::nullopt;
}

// The two suites have a class each although the parameter type is the same: they run different
// matchers, which may answer differently for one heading.
class MatcherHeadings : public ::testing::TestWithParam<HeadingCase>
{
};

TEST_P(MatcherHeadings, nameTheirField)
{
    // The heading goes in as written in the file; folding case, accents and separators is left to
    // the matcher. Headings are UTF-8, as many of them are outside Latin-1.
    EXPECT_EQ(ImportColumnMatcher::match(QString::fromUtf8(GetParam().heading)), expectedKey(GetParam().key));
}

// Several headings contain words of two fields, so the rows fix which one wins: "Email aziendale"
// is an address although it speaks of a company, while "Nome azienda" is a company and not a first
// name. Reordering the matcher's entries can break these rows first.
INSTANTIATE_TEST_SUITE_P(
    Languages, MatcherHeadings,
    ::testing::Values(
        HeadingCase{"emailAddress", "E-Mail Address", "EMAIL"}, HeadingCase{"emailCapitals", "EMAIL", "EMAIL"},
        HeadingCase{"emailUnderscore", "e_mail", "EMAIL"},
        // Fragments in table order: the last name entry comes before the first name entry.
        HeadingCase{"nameAndSurname", "Nome e Cognome", "COGNOME"},
        HeadingCase{"companyEmailIsAnEmail", "Email aziendale", "EMAIL"},
        HeadingCase{"companyNameIsACompany", "Nome azienda", "RAGIONE_SOCIALE"},
        HeadingCase{"germanStreetFoldsSharpS", "Straße", "INDIRIZZO"},
        HeadingCase{"greekCapitalsFoldAccentsAndFinalSigma", "ΗΜΕΡΟΜΗΝΊΑ ΓΈΝΝΗΣΗΣ", "DATA_NASCITA"},
        HeadingCase{"mobilePhoneByFragment", "Telefono cellulare", "TELEFONO"},
        HeadingCase{"townOfResidence", "Comune di residenza", "LOCALITA"},
        HeadingCase{"newsletterSubscriber", "Iscritto newsletter", "OPT_IN"},
        HeadingCase{"firmaIsACompany", "Firma", "RAGIONE_SOCIALE"},
        HeadingCase{"japaneseEmail", "メールアドレス", "EMAIL"}, HeadingCase{"chinesePhone", "手机号码", "TELEFONO"},
        HeadingCase{"arabicCity", "المدينة", "LOCALITA"}, HeadingCase{"russianSurname", "Фамилия", "COGNOME"},
        HeadingCase{"turkishTaxNumber", "Vergi Numarası", "PARTITA_IVA"},
        HeadingCase{"frenchPostcode", "Code postal", "CAP"}, HeadingCase{"spanishCountry", "País", "NAZIONE"},
        HeadingCase{"ownExportFirstName", "first_name", "NOME"}, HeadingCase{"ownExportPostalCode", "postal_code", "CAP"},
        HeadingCase{"ownExportGdpr", "gdpr_consent", "CONSENSO_GDPR"},
        HeadingCase{"onlyDroppedCharacters", "--", ""}, HeadingCase{"loneHash", "#", ""},
        HeadingCase{"consentDateLeftToTheWizard", "Data consenso", ""}, HeadingCase{"ownExportConsentDate", "consent_date", ""},
        HeadingCase{"ownExportCustomField", "custom_field_1", ""}),
    [](const ::testing::TestParamInfo<HeadingCase> &info) { return std::string(info.param.name); });

TEST(ImportColumnMatcher, normalisesCaseSeparatorsAndAccents)
{
    // Blanks, hyphen, slash and brackets disappear, capitals become small and é becomes e, which
    // leaves one unbroken word.
    EXPECT_EQ(ImportColumnMatcher::normalize(QString::fromUtf8("  E-Mail / Adresse (privée)")), "emailadresseprivee");
    // Letters without a simple accent form are covered too: Ł becomes l and Œ becomes the two
    // letters oe. The curly apostrophe, the no-break space and # are dropped, but the digit stays.
    EXPECT_EQ(ImportColumnMatcher::normalize(QString::fromUtf8("Łódź’s Œuvre\u00A0#1")), "lodzsoeuvre1");
    // Combining accents and full-width letters are left as they are.
    EXPECT_EQ(ImportColumnMatcher::normalize(QString::fromUtf8("e\u0301ｍａｉｌ")), QString::fromUtf8("e\u0301ｍａｉｌ"));
}

class WizardHeadings : public ::testing::TestWithParam<HeadingCase>
{
};

TEST_P(WizardHeadings, proposeTheirField)
{
    // findBestMatch gets the heading trimmed and in capitals, unlike the matcher above, which
    // receives it raw. That is why the small "alfpers3" can give the key ALFPERS3.
    EXPECT_EQ(ImportMapping::findBestMatch(QString::fromUtf8(GetParam().heading).trimmed().toUpper()),
              expectedKey(GetParam().key));
}

// "Data consenso" contains the consent word but must become the date, so the date rule has to win
// over the plain consent rule. "Privacy" contains the letters IVA inside a word and must not
// become a VAT number; with "Consenso" before it, the consent decides.
INSTANTIATE_TEST_SUITE_P(
    KeywordRules, WizardHeadings,
    ::testing::Values(
        HeadingCase{"consentDateWithUnderscore", "DATA_CONSENSO", "DATA_CONSENSO"},
        HeadingCase{"consentDateWithSpace", "Data consenso", "DATA_CONSENSO"},
        HeadingCase{"consentDateWithHyphen", "Data-Consenso", "DATA_CONSENSO"},
        HeadingCase{"consentAlone", "Consenso", "CONSENSO_GDPR"},
        // IVA only as a word of its own, STATO only as the whole heading.
        HeadingCase{"privacyIsNoVatNumber", "Privacy", ""},
        HeadingCase{"privacyConsentIsAConsent", "Consenso privacy", "CONSENSO_GDPR"},
        HeadingCase{"vatWord", "Codice IVA", "PARTITA_IVA"}, HeadingCase{"vatAbbreviation", "P. IVA", "PARTITA_IVA"},
        HeadingCase{"maritalStatusIsNoCountry", "Stato civile", ""},
        HeadingCase{"subscriptionStatusIsNoCountry", "Stato iscrizione", ""},
        HeadingCase{"stateAlone", "Stato", "NAZIONE"},
        HeadingCase{"customText", "alfpers3", "ALFPERS3"}, HeadingCase{"customDate", "DATAPERS5", "DATAPERS5"},
        HeadingCase{"trackingPixel", "Pixel", "CONSENSO_TRACKING"},
        HeadingCase{"noteIgnored", "Note", ""}, HeadingCase{"roleIgnored", "RUOLO", ""},
        HeadingCase{"registrationDateIgnored", "DATA_REGISTRAZIONE", ""}),
    [](const ::testing::TestParamInfo<HeadingCase> &info) { return std::string(info.param.name); });

TEST(ImportMapping, proposesAKeyPerHeadingAndNoneWithoutHeadings)
{
    // The data row has five cells and the heading row four. The surplus cell gets no entry in the
    // mapping, which is built from the headings.
    const ImportRows rows = {{"E-mail", "Nome", "Cognome", "Telefono"}, {"a@x.it", "Anna", "Bianchi", "06 1", "extra"}};
    const ImportColumnMap withHeadings = ImportMapping::initialMapping(rows, true);
    // Keys of the map are column positions counted from 0. The exact comparison also rules out
    // additional entries.
    EXPECT_EQ(withHeadings, (ImportColumnMap{{0, "EMAIL"}, {1, "NOME"}, {2, "COGNOME"}, {3, "TELEFONO"}}));
    EXPECT_TRUE(ImportMapping::isEmailMapped(withHeadings));

    // Without a heading row the first line is data, so nothing is guessed from it. The address
    // column then counts as unmapped until somebody chooses it.
    const ImportColumnMap withoutHeadings = ImportMapping::initialMapping(rows, false);
    EXPECT_TRUE(withoutHeadings.isEmpty());
    EXPECT_FALSE(ImportMapping::isEmailMapped(withoutHeadings));
}

}
