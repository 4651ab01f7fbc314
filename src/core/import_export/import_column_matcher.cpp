// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/import_column_matcher.h"

#include <QHash>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Turns a column heading into the key of a contact field, or into nothing, by comparing normalised
// text with two tables: whole headings first, then fragments in a fixed order. Headings and table
// entries pass through the same normalize(), so case, spacing and accents do not keep them apart.
// The tables are written as literals and turned into lookup structures by three accessors, each
// holding a static local that is filled on the first call and only read afterwards. normalize()
// needs the letter table and the other two accessors need normalize(), so the first lookup builds
// the letters before the rest.
struct KeyTexts
{
    // Points at a string literal, which lives as long as the program, so nothing here is owned or
    // freed. match() hands this text out as its result, so changing a key changes what its callers
    // receive.
    const char *key;
    // May keep accents, spaces and hyphens, because the text is normalised when the lookup
    // structures are built. No entry may consist of separators alone: as a fragment it would
    // shrink to an empty string, which is contained in every heading.
    std::vector<const char *> texts;
};

// Headings as people write them, per contact field: looked up whole, after normalising.
const std::vector<KeyTexts> exactAliases = {
    {"EMAIL", {"email", "e-mail", "mail", "email address", "correo", "correo electrónico", "courriel", "adresse email", "adresse e-mail", "e-mail-adresse", "e-post", "e-postadress", "e-postadresse", "sähköposti", "e-mailadres", "e-mail cím", "e-mailová adresa", "adres e-mail", "e-posta", "e-posta adresi", "emel", "surel", "alamat email", "barua pepe", "ηλεκτρονικό ταχυδρομείο", "электронная почта", "эл. почта", "почта", "емейл", "邮箱", "电子邮件", "电子邮箱", "メール", "メールアドレス", "電子メール", "이메일", "메일", "전자메일", "البريد الإلكتروني", "بريد إلكتروني", "ايميل", "ایمیل", "پست الکترونیک", "ईमेल", "ई-मेल", "ইমেইল", "ইমেল", "อีเมล", "ኢሜይል", "thư điện tử", "địa chỉ email"}},
    {"COGNOME", {"cognome", "last name", "lastname", "surname", "family name", "apellido", "apellidos", "nom", "nom de famille", "nachname", "familienname", "sobrenome", "apelido", "achternaam", "familienaam", "efternamn", "etternavn", "sukunimi", "příjmení", "επώνυμο", "vezetéknév", "nazwisko", "soyadı", "soyad", "họ", "nama belakang", "nama keluarga", "apelyido", "jina la ukoo", "jina la mwisho", "фамилия", "姓", "姓氏", "名字", "苗字", "성", "اسم العائلة", "الكنية", "اللقب", "نام خانوادگی", "उपनाम", "कुलनाम", "পদবি", "পদবী", "নামের শেষাংশ", "นามสกุล", "የአባት ስም"}},
    {"NOME", {"nome", "first name", "firstname", "name", "given name", "nombre", "prénom", "vorname", "primeiro nome", "voornaam", "förnamn", "fornavn", "etunimi", "jméno", "křestní jméno", "όνομα", "keresztnév", "utónév", "imię", "ad", "adı", "isim", "tên", "nama depan", "nama", "pangalan", "jina", "jina la kwanza", "имя", "名", "姓名", "名前", "이름", "성명", "الاسم", "اسم", "الاسم الأول", "نام", "नाम", "पहला नाम", "নাম", "প্রথম নাম", "ชื่อ", "ስም"}},
    {"RAGIONE_SOCIALE", {"ragione sociale", "azienda", "società", "company", "company name", "organization", "organisation", "business", "empresa", "razón social", "compañía", "société", "entreprise", "raison sociale", "firma", "unternehmen", "firmenname", "organização", "bedrijf", "bedrijfsnaam", "företag", "yritys", "společnost", "εταιρεία", "εταιρία", "cég", "cégnév", "şirket", "công ty", "perusahaan", "syarikat", "kumpanya", "kampuni", "компания", "организация", "公司", "公司名称", "会社", "会社名", "企業", "회사", "회사명", "الشركة", "شركة", "شرکت", "कंपनी", "কোম্পানি", "প্রতিষ্ঠান", "บริษัท", "ኩባንያ", "ድርጅት"}},
    {"TELEFONO", {"telefono", "tel", "phone", "telephone", "mobile", "cellulare", "cell", "phone number", "móvil", "celular", "téléphone", "portable", "telefon", "handy", "mobil", "telefone", "telemóvel", "telefoon", "telefoonnummer", "mobiel", "puhelin", "matkapuhelin", "τηλέφωνο", "telefonszám", "điện thoại", "telepon", "ponsel", "telepono", "sim", "namba ya sim", "телефон", "电话", "手机", "電話", "携帯", "전화", "전화번호", "휴대폰", "هاتف", "الهاتف", "جوال", "تلفن", "موبایل", "फोन", "फ़ोन", "मोबाइल", "ফোন", "মোবাইল", "โทรศัพท์", "เบอร์โทร", "ስልክ"}},
    {"INDIRIZZO", {"indirizzo", "address", "via", "street", "dirección", "calle", "domicilio", "adresse", "rue", "straße", "anschrift", "endereço", "rua", "adres", "straat", "gatuadress", "adress", "gate", "osoite", "katuosoite", "adresa", "ulice", "διεύθυνση", "οδός", "cím", "utca", "ulica", "địa chỉ", "alamat", "jalan", "tirahan", "anwani", "адрес", "улица", "地址", "住所", "주소", "العنوان", "عنوان", "آدرس", "पता", "ঠিকানা", "ที่อยู่", "አድራሻ"}},
    {"CAP", {"cap", "zip", "zip code", "postal code", "postcode", "código postal", "cp", "code postal", "plz", "postleitzahl", "cep", "postnummer", "postinumero", "psč", "ταχυδρομικός κώδικας", "τκ", "irányítószám", "kod pocztowy", "posta kod", "mã bưu chính", "kode pos", "poskod", "msimbo wa posta", "индекс", "почтовый индекс", "邮编", "邮政编码", "郵便番号", "우편번호", "الرمز البريدي", "کد پستی", "पिन कोड", "पिनकोड", "পোস্টকোড", "รหัสไปรษณีย์"}},
    {"LOCALITA", {"località", "città", "comune", "city", "town", "locality", "ciudad", "localidad", "población", "municipio", "ville", "localité", "commune", "stadt", "ort", "wohnort", "cidade", "localidade", "stad", "plaats", "woonplaats", "gemeente", "by", "kaupunki", "paikkakunta", "město", "obec", "πόλη", "város", "település", "miasto", "miejscowość", "şehir", "ilçe", "thành phố", "kota", "bandar", "lungsod", "bayan", "mji", "город", "населенный пункт", "城市", "市", "都市", "市区町村", "도시", "시", "المدينة", "مدينة", "شهر", "शहर", "শহর", "เมือง", "ከተማ"}},
    {"PROVINCIA", {"provincia", "prov", "province", "state", "region", "county", "estado", "département", "région", "bundesland", "kanton", "provincie", "län", "fylke", "maakunta", "νομός", "περιφέρεια", "megye", "województwo", "il", "tỉnh", "provinsi", "negeri", "lalawigan", "mkoa", "область", "регион", "省", "州", "都道府県", "도", "시도", "المحافظة", "محافظة", "الولاية", "استان", "राज्य", "প্রদেশ", "রাজ্য", "জেলা", "จังหวัด", "ክልል"}},
    {"NAZIONE", {"nazione", "paese", "stato", "country", "nation", "país", "nación", "pays", "land", "staat", "maa", "země", "χώρα", "ország", "kraj", "państwo", "ülke", "quốc gia", "negara", "bansa", "nchi", "страна", "国家", "国", "国名", "나라", "국가", "الدولة", "دولة", "البلد", "کشور", "देश", "দেশ", "ประเทศ", "ሀገር", "አገር"}},
    {"GENERE", {"genere", "sesso", "sex", "gender", "género", "sexo", "genre", "sexe", "geschlecht", "geslacht", "kön", "kjønn", "sukupuoli", "pohlaví", "φύλο", "nem", "płeć", "cinsiyet", "giới tính", "jenis kelamin", "jantina", "kasarian", "jinsia", "пол", "性别", "性別", "성별", "الجنس", "جنسیت", "लिंग", "লিঙ্গ", "เพศ", "ጾታ"}},
    {"DATA_NASCITA", {"data di nascita", "birth date", "date of birth", "dob", "birthday", "fecha de nacimiento", "date de naissance", "geburtsdatum", "data de nascimento", "geboortedatum", "födelsedatum", "fødselsdato", "syntymäaika", "datum narození", "ημερομηνία γέννησης", "születési dátum", "data urodzenia", "doğum tarihi", "ngày sinh", "tanggal lahir", "tarikh lahir", "kaarawan", "tarehe ya kuzaliwa", "дата рождения", "出生日期", "生日", "生年月日", "생년월일", "تاريخ الميلاد", "تاریخ تولد", "जन्मतिथि", "जन्म तिथि", "জন্মতারিখ", "วันเกิด"}},
    {"CODICE_FISCALE", {"codice fiscale", "cf", "código fiscal", "dni", "nie", "tax code", "tax id", "ssn", "numéro fiscal", "steuernummer", "steuer-id", "cpf", "bsn", "personnummer", "pesel", "tc kimlik no"}},
    {"PARTITA_IVA", {"partita iva", "piva", "p.iva", "vat", "vat number", "vat id", "nif", "cif", "nif/cif", "numéro de tva", "tva", "siret", "siren", "ust-id", "ust-idnr", "umsatzsteuer-id", "cnpj", "btw", "btw-nummer", "momsnummer", "nip", "dič", "vergi no", "vergi numarası", "npwp"}},
    {"OPT_IN", {"opt-in", "optin", "iscritto", "subscribed", "suscrito", "abonné", "abonniert", "inscrito", "ingeschreven"}},
    {"CONSENSO_GDPR", {"gdpr", "rgpd", "dsgvo", "avg", "rodo", "consenso gdpr", "gdpr consent", "consentimiento", "consentement", "einwilligung", "consentimento", "toestemming", "samtycke", "samtykke", "suostumus", "souhlas", "hozzájárulás", "zgoda", "onay", "согласие"}},
    {"CONSENSO_TRACKING", {"tracking", "tracciamento", "seguimiento", "suivi", "rastreamento"}},
};
// Parts of headings, tried in this order when no whole heading matched: an earlier entry wins,
// so "Nome e Cognome" is a last name and "Email aziendale" an address.
const std::vector<KeyTexts> fragments = {
    {"EMAIL", {"mail", "correo", "courriel", "epost", "sähköposti", "eposta", "электроннаяпочт", "емейл", "ηλεκτρονικ", "邮箱", "电子邮", "メール", "이메일", "بريدإلكتروني", "البريدالإلكتروني", "ایمیل", "ईमेल", "ইমেইল", "ইমেল", "อีเมล", "ኢሜይል", "thưđiệntử", "baruapepe", "surel"}},
    {"CAP", {"zip", "postalcode", "postcode", "códigopostal", "codepostal", "postleitzahl", "postnummer", "postinumero", "ταχυδρομικ", "irányítószám", "kodpocztow", "postakod", "bưuchính", "kodepos", "poskod", "индекс", "邮编", "邮政编码", "郵便番号", "우편번호", "الرمزالبريدي", "کدپستی", "पिनकोड", "পোস্টকোড", "รหัสไปรษณีย์"}},
    {"DATA_NASCITA", {"nascit", "birth", "nacimiento", "naissance", "geburt", "nascimento", "geboorte", "födelse", "fødsel", "syntymä", "narozen", "γέννησ", "szület", "urodzen", "doğum", "ngàysinh", "lahir", "kuzaliwa", "рожден", "出生", "生年月日", "생년월일", "الميلاد", "تولد", "जन्म", "জন্ম", "วันเกิด"}},
    {"COGNOME", {"cognom", "lastname", "surname", "familyname", "apellido", "nomdefamille", "nachname", "familienname", "sobrenome", "achternaam", "familienaam", "efternamn", "etternavn", "sukunimi", "příjmení", "επώνυμ", "vezetéknév", "nazwisk", "soyad", "namabelakang", "namakeluarga", "apelyido", "jinalaukoo", "фамили", "姓氏", "苗字", "العائلة", "نامخانوادگی", "उपनाम", "পদবি", "পদবী", "นามสกุล"}},
    {"RAGIONE_SOCIALE", {"ragionesocial", "aziend", "company", "organi", "empresa", "razónsocial", "compañía", "société", "entreprise", "raisonsociale", "firma", "unternehm", "bedrijf", "företag", "yritys", "společnost", "εταιρ", "cég", "şirket", "côngty", "perusahaan", "syarikat", "kumpanya", "kampuni", "компани", "организац", "公司", "会社", "企業", "회사", "شركة", "شرکت", "कंपनी", "কোম্পানি", "บริษัท", "ኩባንያ"}},
    {"PARTITA_IVA", {"partitaiva", "vatnumber", "vatid", "numérodetva", "umsatzsteuer", "ustid", "btwnummer", "momsnummer", "vergino", "vergınumara", "vergi"}},
    {"CODICE_FISCALE", {"codicefiscal", "códigofiscal", "fiscalcode", "taxcode", "taxid", "steuernummer", "steuerid"}},
    {"TELEFONO", {"telef", "phone", "mobil", "cellul", "celular", "móvil", "portable", "handy", "puhelin", "τηλέφ", "điệnthoại", "telepon", "sim", "телефон", "电话", "手机", "電話", "携帯", "전화", "هاتف", "تلفن", "موبایل", "फोन", "फ़ोन", "ফোন", "মোবাইল", "โทรศัพท์", "ስልክ"}},
    {"INDIRIZZO", {"indirizz", "address", "dirección", "domicil", "adresse", "straße", "anschrift", "endereço", "straat", "adress", "osoite", "adresa", "διεύθυνσ", "utca", "ulica", "địachỉ", "alamat", "tirahan", "anwani", "адрес", "地址", "住所", "주소", "عنوان", "آدرس", "ঠিকানা", "ที่อยู่", "አድራሻ"}},
    {"NAZIONE", {"nazion", "country", "país", "nación", "pays", "země", "χώρα", "ország", "państw", "ülke", "quốcgia", "negara", "bansa", "стран", "国家", "국가", "나라", "دولة", "البلد", "کشور", "देश", "দেশ", "ประเทศ", "ሀገር"}},
    {"PROVINCIA", {"provinc", "region", "county", "bundesland", "département", "fylke", "maakunta", "νομός", "περιφέρει", "megye", "województw", "provinsi", "lalawigan", "mkoa", "област", "регион", "都道府県", "محافظ", "الولاية", "استان", "राज्य", "প্রদেশ", "জেলা", "จังหวัด", "ክልል"}},
    {"LOCALITA", {"località", "città", "comune", "city", "town", "ciudad", "localidad", "población", "municipi", "ville", "localité", "stadt", "wohnort", "cidade", "localidade", "woonplaats", "gemeente", "kaupunki", "paikkakunta", "město", "πόλη", "város", "település", "miasto", "miejscowo", "şehir", "thànhphố", "lungsod", "город", "населенн", "城市", "都市", "도시", "مدينة", "شهر", "शहर", "শহর", "เมือง", "ከተማ"}},
    {"GENERE", {"gender", "género", "geschlecht", "geslacht", "sukupuol", "pohlaví", "cinsiyet", "giớitính", "jeniskelamin", "kasarian", "jinsia", "性别", "性別", "성별", "الجنس", "جنسیت", "लिंग", "লিঙ্গ", "เพศ", "ጾታ"}},
    {"CONSENSO_TRACKING", {"tracking", "tracciament", "seguimiento", "rastreament", "pixel"}},
    {"CONSENSO_GDPR", {"gdpr", "rgpd", "dsgvo", "consentimient", "consentement", "einwilligung", "consentiment", "toestemming", "samtyck", "suostumus", "souhlas", "hozzájárul", "согласи"}},
    {"OPT_IN", {"optin", "iscritt", "subscri", "suscrit", "abonn", "inscrit", "ingeschreven"}},
    {"NOME", {"nome", "firstname", "givenname", "nombre", "prénom", "vorname", "primeironome", "voornaam", "förnamn", "fornavn", "etunimi", "jméno", "όνομα", "keresztnév", "utónév", "imię", "isim", "namadepan", "pangalan", "jinalakwanza", "имя", "名前", "이름", "الاسم", "नाम", "নাম", "ชื่อ"}},
};

// Letters with accents folded to their plain letter, by group.
const std::vector<std::pair<const char *, const char *>> accentGroups = {
    {"a", "àáâãäåāăąạảấầẩẫậắằẳẵặ"},
    {"c", "çćč"},
    {"d", "ďđ"},
    {"e", "èéêëēęěẹẻẽếềểễệ"},
    {"g", "ğ"},
    {"i", "ìíîïıīịỉĩ"},
    {"l", "ł"},
    {"n", "ñńň"},
    {"o", "òóôõöøőōọỏốồổỗộơớờởỡợ"},
    {"r", "ř"},
    {"s", "śşšș"},
    {"t", "ťț"},
    {"u", "ùúûüūůűụủũưứừửữự"},
    {"y", "ýÿỳỵỷỹ"},
    {"z", "žźż"},
    {"α", "ά"},
    {"ε", "έ"},
    {"η", "ή"},
    {"ι", "ίϊΐ"},
    {"ο", "ό"},
    {"υ", "ύϋΰ"},
    {"ω", "ώ"},
    {"σ", "ς"},
};

// Separators and marks that carry no meaning in a heading.
constexpr char32_t droppedCharacters[] = {U' ', U'\t', U'_', U'-', U'.', U'/', U':', U';', U',', U'(', U')', U'[',
                                          U']', U'#', U'*', U'\'', U'"', U'\u2019', U'\u200C', U'\u00A0'};

// Maps a code point to a string rather than to a single character, since ß, æ and œ become two
// letters: "Straße" ends up as "strasse". The keys are lower case, so text has to be lowered
// before its letters are looked up.
const QHash<char32_t, QString> &plainLetters()
{
    // The lambda runs once, when control first gets here, and C++ makes other threads wait until
    // it has finished. The first call must come after accentGroups has been constructed, so not
    // from the initialiser of a global in another source file: that could find the groups still
    // empty, and the table would stay without them for good.
    static const QHash<char32_t, QString> table = [] {
        QHash<char32_t, QString> t{{U'ß', QStringLiteral("ss")}, {U'æ', QStringLiteral("ae")}, {U'œ', QStringLiteral("oe")}};
        // A group gives one entry per accented character, all with the same plain letter, so
        // "Prénom" and "prenom" meet. insert() replaces an existing entry, so a character listed
        // in two groups would follow the later one.
        for (const auto &[plain, characters] : accentGroups) {
            // Walks code points, as normalize() does, so the keys here and the characters looked
            // up there are the same unit. Folding the word-final ς to σ lets "ΝΟΜΟΣ" and "νομός"
            // both arrive at "νομοσ".
            for (const char32_t c : QString::fromUtf8(characters).toUcs4())
                t.insert(c, QString::fromUtf8(plain));
        }
        return t;
    }();
    return table;
}

// Normalised whole heading to field key, so a lookup is one hash probe however many languages are
// listed. It has to return a reference to the one static object: match() compares an iterator from
// one call with cend() from another.
const QHash<QString, QString> &exactIndex()
{
    // Filling this calls normalize() and so needs the letter table, which is built on the way if
    // it does not exist yet. exactAliases must be constructed by then, as accentGroups must for
    // the letters.
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> i;
        for (const KeyTexts &entry : exactAliases) {
            for (const char *alias : entry.texts) {
                // An alias gets the same treatment as a heading: "e-mail-adresse" is stored as
                // "emailadresse", which is also what "E-Mail Adresse" is reduced to. Stored as
                // written, an alias with an accent, a space or a hyphen could never be found.
                const QString normalized = ImportColumnMatcher::normalize(QString::fromUtf8(alias));
                // Several spellings can shrink to one key: "email" and "e-mail" both give "email",
                // and the second is skipped. If two fields listed the same heading, the one
                // standing first in exactAliases would keep it, so the order of that table can
                // matter too.
                if (!i.contains(normalized))
                    i.insert(normalized, QString::fromLatin1(entry.key));
            }
        }
        return i;
    }();
    return index;
}

// A list and not a hash, because match() walks it from the front and must meet the fields in the
// order of the fragments table. Sorting it would change the answer for headings that hold parts of
// several fields.
const QList<std::pair<QString, QStringList>> &containsNormalized()
{
    static const QList<std::pair<QString, QStringList>> list = [] {
        QList<std::pair<QString, QStringList>> l;
        for (const KeyTexts &entry : fragments) {
            QStringList normalized;
            // Headings are searched in normalised form, so the parts must have that form as well:
            // "città" is kept as "citta" and is then found in "Città di residenza" and "Citta di
            // residenza" alike.
            for (const char *fragment : entry.texts)
                normalized.append(ImportColumnMatcher::normalize(QString::fromUtf8(fragment)));
            l.append({QString::fromLatin1(entry.key), normalized});
        }
        return l;
    }();
    return list;
}

}

// One pass in which a character is dropped, replaced or copied. "Téléphone (mobile)" becomes
// "telephonemobile", and a heading of separators alone, such as "---", becomes empty.
QString ImportColumnMatcher::normalize(const QString &text)
{
    const QHash<char32_t, QString> &plain = plainLetters();
    QString out;
    // Lowering comes first because the letter table knows lower-case letters: "É" must become "é"
    // before it can become "e". Going by code points keeps a character that takes two UTF-16 units
    // in one piece.
    for (const char32_t c : text.toLower().toUcs4()) {
        // Dropped without leaving a space, so "Last Name", "last_name" and "LASTNAME" all become
        // "lastname". The list also holds the no-break space and the zero-width non-joiner, which
        // a reader of the heading cannot tell from a plain space or from nothing.
        if (std::find(std::begin(droppedCharacters), std::end(droppedCharacters), c) != std::end(droppedCharacters))
            continue;
        // The replacement is appended as a whole string, so one character may add two and the
        // result can be longer than the heading.
        if (const auto it = plain.constFind(c); it != plain.cend())
            out += *it;
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

// The precise lookup goes first, and a heading unknown as a whole falls through to the fragments.
// "Username" passes both without a hit and gives nothing: "name" is listed as a whole heading but
// not as a fragment.
std::optional<QString> ImportColumnMatcher::match(const QString &header)
{
    const QString normalized = normalize(header);
    // Blank headings and those made of separators alone stop here, before either table is
    // consulted.
    if (normalized.isEmpty())
        return std::nullopt;
    // This has to precede the fragment search, which can answer differently: "isim" is listed
    // whole under NOME, but it contains "sim", a fragment of TELEFONO, and that field is tried
    // before NOME.
    if (const auto it = exactIndex().constFind(normalized); it != exactIndex().cend())
        return *it;
    // The order of the fields decides, not the position in the heading. "Work email address" holds
    // both "mail" and "address", and EMAIL is returned because its entry comes before INDIRIZZO.
    for (const auto &[key, parts] : containsNormalized()) {
        for (const QString &part : parts) {
            // A bare substring test, as word boundaries are gone after normalising: "Numero di
            // telefono" becomes "numeroditelefono", which holds "telef" and gives TELEFONO. Short
            // words are therefore risky as fragments: "ad", a whole heading under NOME, would also
            // be found inside "address".
            if (normalized.contains(part))
                return key;
        }
    }
    // An unknown heading is an ordinary result and not an error, so callers must be ready for an
    // empty optional.
    return std::nullopt;
}
