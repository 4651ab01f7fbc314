// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/countries_data.h"

#include "core/l10n/i18n.h"

namespace CountriesData {

// The table is built on the first call and then kept until the program ends, so the returned
// reference can be held and iterated without a copy. C++ guarantees that a function-local static
// is initialised once even when several threads make the first call together. byName and filter
// both walk this same table, one to find a single row by its exact name, the other to collect the
// rows that matches accepts. The rows hold Italian text only. Translation happens later, in
// displayName, so nothing in the table depends on the interface language.
const QList<Country> &countries()
{
    // The position of a row is its position in the result of filter, because nothing here sorts.
    // The order follows neither the Italian names nor the codes: Ungheria stands between Honduras
    // and Islanda, and Svizzera between Svezia and Siria. A new row therefore has to be put by
    // hand where it should appear. The name has three roles at once: the value byName compares
    // with, the text searched by matches and the source text given to I18n::tr. Changing its
    // spelling makes byName miss contacts that hold the old spelling, and also changes the text
    // looked up for the translation.
    static const QList<Country> list{
        {QStringLiteral("AF"), QStringLiteral("Afghanistan")},
        {QStringLiteral("AL"), QStringLiteral("Albania")},
        {QStringLiteral("DZ"), QStringLiteral("Algeria")},
        {QStringLiteral("AD"), QStringLiteral("Andorra")},
        {QStringLiteral("AO"), QStringLiteral("Angola")},
        {QStringLiteral("AG"), QStringLiteral("Antigua e Barbuda")},
        {QStringLiteral("AR"), QStringLiteral("Argentina")},
        {QStringLiteral("AM"), QStringLiteral("Armenia")},
        {QStringLiteral("AU"), QStringLiteral("Australia")},
        {QStringLiteral("AT"), QStringLiteral("Austria")},
        {QStringLiteral("AZ"), QStringLiteral("Azerbaigian")},
        {QStringLiteral("BS"), QStringLiteral("Bahamas")},
        {QStringLiteral("BH"), QStringLiteral("Bahrein")},
        {QStringLiteral("BD"), QStringLiteral("Bangladesh")},
        {QStringLiteral("BB"), QStringLiteral("Barbados")},
        {QStringLiteral("BY"), QStringLiteral("Bielorussia")},
        {QStringLiteral("BE"), QStringLiteral("Belgio")},
        {QStringLiteral("BZ"), QStringLiteral("Belize")},
        {QStringLiteral("BJ"), QStringLiteral("Benin")},
        {QStringLiteral("BT"), QStringLiteral("Bhutan")},
        {QStringLiteral("BO"), QStringLiteral("Bolivia")},
        {QStringLiteral("BA"), QStringLiteral("Bosnia ed Erzegovina")},
        {QStringLiteral("BW"), QStringLiteral("Botswana")},
        {QStringLiteral("BR"), QStringLiteral("Brasile")},
        {QStringLiteral("BN"), QStringLiteral("Brunei")},
        {QStringLiteral("BG"), QStringLiteral("Bulgaria")},
        {QStringLiteral("BF"), QStringLiteral("Burkina Faso")},
        {QStringLiteral("BI"), QStringLiteral("Burundi")},
        {QStringLiteral("CV"), QStringLiteral("Capo Verde")},
        {QStringLiteral("KH"), QStringLiteral("Cambogia")},
        {QStringLiteral("CM"), QStringLiteral("Camerun")},
        {QStringLiteral("CA"), QStringLiteral("Canada")},
        {QStringLiteral("CF"), QStringLiteral("Repubblica Centrafricana")},
        {QStringLiteral("TD"), QStringLiteral("Ciad")},
        {QStringLiteral("CL"), QStringLiteral("Cile")},
        {QStringLiteral("CN"), QStringLiteral("Cina")},
        {QStringLiteral("CO"), QStringLiteral("Colombia")},
        {QStringLiteral("KM"), QStringLiteral("Comore")},
        {QStringLiteral("CG"), QStringLiteral("Repubblica del Congo")},
        {QStringLiteral("CD"), QStringLiteral("Repubblica Democratica del Congo")},
        {QStringLiteral("CR"), QStringLiteral("Costa Rica")},
        {QStringLiteral("CI"), QStringLiteral("Costa d'Avorio")},
        {QStringLiteral("HR"), QStringLiteral("Croazia")},
        {QStringLiteral("CU"), QStringLiteral("Cuba")},
        {QStringLiteral("CY"), QStringLiteral("Cipro")},
        {QStringLiteral("CZ"), QStringLiteral("Repubblica Ceca")},
        {QStringLiteral("DK"), QStringLiteral("Danimarca")},
        {QStringLiteral("DJ"), QStringLiteral("Gibuti")},
        {QStringLiteral("DM"), QStringLiteral("Dominica")},
        {QStringLiteral("DO"), QStringLiteral("Repubblica Dominicana")},
        {QStringLiteral("EC"), QStringLiteral("Ecuador")},
        {QStringLiteral("EG"), QStringLiteral("Egitto")},
        {QStringLiteral("SV"), QStringLiteral("El Salvador")},
        {QStringLiteral("GQ"), QStringLiteral("Guinea Equatoriale")},
        {QStringLiteral("ER"), QStringLiteral("Eritrea")},
        {QStringLiteral("EE"), QStringLiteral("Estonia")},
        {QStringLiteral("SZ"), QStringLiteral("Eswatini")},
        {QStringLiteral("ET"), QStringLiteral("Etiopia")},
        {QStringLiteral("FJ"), QStringLiteral("Figi")},
        {QStringLiteral("FI"), QStringLiteral("Finlandia")},
        {QStringLiteral("FR"), QStringLiteral("Francia")},
        {QStringLiteral("GA"), QStringLiteral("Gabon")},
        {QStringLiteral("GM"), QStringLiteral("Gambia")},
        {QStringLiteral("GE"), QStringLiteral("Georgia")},
        {QStringLiteral("DE"), QStringLiteral("Germania")},
        {QStringLiteral("GH"), QStringLiteral("Ghana")},
        {QStringLiteral("GR"), QStringLiteral("Grecia")},
        {QStringLiteral("GD"), QStringLiteral("Grenada")},
        {QStringLiteral("GT"), QStringLiteral("Guatemala")},
        {QStringLiteral("GN"), QStringLiteral("Guinea")},
        {QStringLiteral("GW"), QStringLiteral("Guinea-Bissau")},
        {QStringLiteral("GY"), QStringLiteral("Guyana")},
        {QStringLiteral("HT"), QStringLiteral("Haiti")},
        {QStringLiteral("HN"), QStringLiteral("Honduras")},
        {QStringLiteral("HU"), QStringLiteral("Ungheria")},
        {QStringLiteral("IS"), QStringLiteral("Islanda")},
        {QStringLiteral("IN"), QStringLiteral("India")},
        {QStringLiteral("ID"), QStringLiteral("Indonesia")},
        {QStringLiteral("IR"), QStringLiteral("Iran")},
        {QStringLiteral("IQ"), QStringLiteral("Iraq")},
        {QStringLiteral("IE"), QStringLiteral("Irlanda")},
        {QStringLiteral("IL"), QStringLiteral("Israele")},
        {QStringLiteral("IT"), QStringLiteral("Italia")},
        {QStringLiteral("JM"), QStringLiteral("Giamaica")},
        {QStringLiteral("JP"), QStringLiteral("Giappone")},
        {QStringLiteral("JO"), QStringLiteral("Giordania")},
        {QStringLiteral("KZ"), QStringLiteral("Kazakistan")},
        {QStringLiteral("KE"), QStringLiteral("Kenya")},
        {QStringLiteral("KI"), QStringLiteral("Kiribati")},
        {QStringLiteral("KP"), QStringLiteral("Corea del Nord")},
        {QStringLiteral("KR"), QStringLiteral("Corea del Sud")},
        {QStringLiteral("KW"), QStringLiteral("Kuwait")},
        {QStringLiteral("KG"), QStringLiteral("Kirghizistan")},
        {QStringLiteral("LA"), QStringLiteral("Laos")},
        {QStringLiteral("LV"), QStringLiteral("Lettonia")},
        {QStringLiteral("LB"), QStringLiteral("Libano")},
        {QStringLiteral("LS"), QStringLiteral("Lesotho")},
        {QStringLiteral("LR"), QStringLiteral("Liberia")},
        {QStringLiteral("LY"), QStringLiteral("Libia")},
        {QStringLiteral("LI"), QStringLiteral("Liechtenstein")},
        {QStringLiteral("LT"), QStringLiteral("Lituania")},
        {QStringLiteral("LU"), QStringLiteral("Lussemburgo")},
        {QStringLiteral("MG"), QStringLiteral("Madagascar")},
        {QStringLiteral("MW"), QStringLiteral("Malawi")},
        {QStringLiteral("MY"), QStringLiteral("Malesia")},
        {QStringLiteral("MV"), QStringLiteral("Maldive")},
        {QStringLiteral("ML"), QStringLiteral("Mali")},
        {QStringLiteral("MT"), QStringLiteral("Malta")},
        {QStringLiteral("MH"), QStringLiteral("Isole Marshall")},
        {QStringLiteral("MR"), QStringLiteral("Mauritania")},
        {QStringLiteral("MU"), QStringLiteral("Mauritius")},
        {QStringLiteral("MX"), QStringLiteral("Messico")},
        {QStringLiteral("FM"), QStringLiteral("Micronesia")},
        {QStringLiteral("MD"), QStringLiteral("Moldavia")},
        {QStringLiteral("MC"), QStringLiteral("Monaco")},
        {QStringLiteral("MN"), QStringLiteral("Mongolia")},
        {QStringLiteral("ME"), QStringLiteral("Montenegro")},
        {QStringLiteral("MA"), QStringLiteral("Marocco")},
        {QStringLiteral("MZ"), QStringLiteral("Mozambico")},
        {QStringLiteral("MM"), QStringLiteral("Myanmar")},
        {QStringLiteral("NA"), QStringLiteral("Namibia")},
        {QStringLiteral("NR"), QStringLiteral("Nauru")},
        {QStringLiteral("NP"), QStringLiteral("Nepal")},
        {QStringLiteral("NL"), QStringLiteral("Paesi Bassi")},
        {QStringLiteral("NZ"), QStringLiteral("Nuova Zelanda")},
        {QStringLiteral("NI"), QStringLiteral("Nicaragua")},
        {QStringLiteral("NE"), QStringLiteral("Niger")},
        {QStringLiteral("NG"), QStringLiteral("Nigeria")},
        {QStringLiteral("MK"), QStringLiteral("Macedonia del Nord")},
        {QStringLiteral("NO"), QStringLiteral("Norvegia")},
        {QStringLiteral("OM"), QStringLiteral("Oman")},
        {QStringLiteral("PK"), QStringLiteral("Pakistan")},
        {QStringLiteral("PW"), QStringLiteral("Palau")},
        {QStringLiteral("PA"), QStringLiteral("Panama")},
        {QStringLiteral("PG"), QStringLiteral("Papua Nuova Guinea")},
        {QStringLiteral("PY"), QStringLiteral("Paraguay")},
        {QStringLiteral("PE"), QStringLiteral("Perù")},
        {QStringLiteral("PH"), QStringLiteral("Filippine")},
        {QStringLiteral("PL"), QStringLiteral("Polonia")},
        {QStringLiteral("PT"), QStringLiteral("Portogallo")},
        {QStringLiteral("QA"), QStringLiteral("Qatar")},
        {QStringLiteral("RO"), QStringLiteral("Romania")},
        {QStringLiteral("RU"), QStringLiteral("Russia")},
        {QStringLiteral("RW"), QStringLiteral("Ruanda")},
        {QStringLiteral("KN"), QStringLiteral("Saint Kitts e Nevis")},
        {QStringLiteral("LC"), QStringLiteral("Santa Lucia")},
        {QStringLiteral("VC"), QStringLiteral("Saint Vincent e Grenadine")},
        {QStringLiteral("WS"), QStringLiteral("Samoa")},
        {QStringLiteral("SM"), QStringLiteral("San Marino")},
        {QStringLiteral("ST"), QStringLiteral("Sao Tomé e Principe")},
        {QStringLiteral("SA"), QStringLiteral("Arabia Saudita")},
        {QStringLiteral("SN"), QStringLiteral("Senegal")},
        {QStringLiteral("RS"), QStringLiteral("Serbia")},
        {QStringLiteral("SC"), QStringLiteral("Seychelles")},
        {QStringLiteral("SL"), QStringLiteral("Sierra Leone")},
        {QStringLiteral("SG"), QStringLiteral("Singapore")},
        {QStringLiteral("SK"), QStringLiteral("Slovacchia")},
        {QStringLiteral("SI"), QStringLiteral("Slovenia")},
        {QStringLiteral("SB"), QStringLiteral("Isole Salomone")},
        {QStringLiteral("SO"), QStringLiteral("Somalia")},
        {QStringLiteral("ZA"), QStringLiteral("Sudafrica")},
        {QStringLiteral("SS"), QStringLiteral("Sud Sudan")},
        {QStringLiteral("ES"), QStringLiteral("Spagna")},
        {QStringLiteral("LK"), QStringLiteral("Sri Lanka")},
        {QStringLiteral("SD"), QStringLiteral("Sudan")},
        {QStringLiteral("SR"), QStringLiteral("Suriname")},
        {QStringLiteral("SE"), QStringLiteral("Svezia")},
        {QStringLiteral("CH"), QStringLiteral("Svizzera")},
        {QStringLiteral("SY"), QStringLiteral("Siria")},
        {QStringLiteral("TJ"), QStringLiteral("Tagikistan")},
        {QStringLiteral("TZ"), QStringLiteral("Tanzania")},
        {QStringLiteral("TH"), QStringLiteral("Thailandia")},
        {QStringLiteral("TL"), QStringLiteral("Timor Est")},
        {QStringLiteral("TG"), QStringLiteral("Togo")},
        {QStringLiteral("TO"), QStringLiteral("Tonga")},
        {QStringLiteral("TT"), QStringLiteral("Trinidad e Tobago")},
        {QStringLiteral("TN"), QStringLiteral("Tunisia")},
        {QStringLiteral("TR"), QStringLiteral("Turchia")},
        {QStringLiteral("TM"), QStringLiteral("Turkmenistan")},
        {QStringLiteral("TV"), QStringLiteral("Tuvalu")},
        {QStringLiteral("UG"), QStringLiteral("Uganda")},
        {QStringLiteral("UA"), QStringLiteral("Ucraina")},
        {QStringLiteral("AE"), QStringLiteral("Emirati Arabi Uniti")},
        {QStringLiteral("GB"), QStringLiteral("Regno Unito")},
        {QStringLiteral("US"), QStringLiteral("Stati Uniti")},
        {QStringLiteral("UY"), QStringLiteral("Uruguay")},
        {QStringLiteral("UZ"), QStringLiteral("Uzbekistan")},
        {QStringLiteral("VU"), QStringLiteral("Vanuatu")},
        {QStringLiteral("VA"), QStringLiteral("Città del Vaticano")},
        {QStringLiteral("VE"), QStringLiteral("Venezuela")},
        {QStringLiteral("VN"), QStringLiteral("Vietnam")},
        {QStringLiteral("YE"), QStringLiteral("Yemen")},
        {QStringLiteral("ZM"), QStringLiteral("Zambia")},
        {QStringLiteral("ZW"), QStringLiteral("Zimbabwe")},
    };
    return list;
}

// Turns an Italian name, such as the one kept in a contact, back into its row, for instance to
// reach the code. Translated names are not tried: "germania" gives the DE row, while "Germany"
// gives no value even when the interface shows that word. The caller must handle the empty result,
// since free text may not be a country at all. The row is returned as a copy, which is cheap
// because QString shares its data.
std::optional<Country> byName(const QString &name)
{
    for (const Country &country : countries()) {
        // The whole name must be equal, not just a part of it. With "guinea" the scan passes
        // Guinea Equatoriale, which comes earlier in the table, and stops at Guinea with the code
        // GN. Only letter case is ignored: "PERÙ" finds Perù, but "Peru" without the accent does
        // not, nor does " Italia" with a leading space.
        if (country.name.compare(name, Qt::CaseInsensitive) == 0)
            return country;
    }
    // Reached after the whole table has been compared without success. An empty name also ends
    // here, because no row has an empty name.
    return std::nullopt;
}

// The Italian name itself is the source text for the translation. The lookup runs again on each
// call and its result is not kept in the row. Use the result for showing and searching only:
// storing it in a contact would put a translated word where byName expects the Italian one.
QString displayName(const Country &country)
{
    return I18n::tr(country.name);
}

// Tests one row for filter. Unlike byName it accepts a part of the text and also looks at the
// translated name and the code, so a row can be found by the word on the screen, by its Italian
// name or by its two letters. Accents still count, as both sides are only lowered.
bool matches(const Country &country, const QString &query)
{
    // Leaves before any lowering or translation, so listing everything for an empty search box
    // costs little. A query of one space is not empty and goes on to the comparison, where it
    // matches names such as Costa Rica that contain a space.
    if (query.isEmpty())
        return true;
    // Both sides of each comparison below are lowered, so "CH", "Ch" and "ch" give the same
    // answer. The codes are stored in capitals and would not match a lowered query otherwise.
    const QString needle = query.toLower();
    // The tests run from left to right and stop at the first hit, so the translation is looked up
    // only when the Italian name does not contain the query. With "ch", Turchia is accepted by its
    // name, while Svizzera fails on the Italian name and is accepted at the latest by its code CH.
    // A query of three or more letters can match only through the names, since each code has two
    // letters.
    return country.name.toLower().contains(needle) || displayName(country).toLower().contains(needle)
        || country.code.toLower().contains(needle);
}

// Goes through the whole table, because several rows can match, and returns copies in a new list
// that the caller may change without touching the shared table. When nothing matches the list is
// empty.
QList<Country> filter(const QString &query)
{
    QList<Country> kept;
    for (const Country &country : countries()) {
        // Rows are appended as they are met, which keeps the table order. For "guinea" the Italian
        // names alone give Guinea Equatoriale, Guinea, Guinea-Bissau and Papua Nuova Guinea, in
        // that order; a better match is not moved to the front.
        if (matches(country, query))
            kept.append(country);
    }
    return kept;
}

}
