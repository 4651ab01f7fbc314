// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/subscription_form.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/preferences_service.h"
#include "core/l10n/i18n.h"
#include "core/services/auth_service.h"
#include "core/services/stat_sync_service.h"

#include <QHash>

namespace SubscriptionForm {

// Supplies the choices for an embeddable newsletter form, builds its iframe snippet and runs a
// check for new subscriptions or removals on demand. The languages, texts, styles and switches are
// fixed tables built on first use; small lookups pick an entry by key and fall back to a default
// when the key is unknown. embedCode joins the chosen keys into the snippet without checking them
// against the tables. runNow reaches the sync services only through the Feeds interface, whose
// production version forwards to the application's singletons.
const QList<Language> &languages()
{
    // Each code here needs a row in texts(), otherwise the form for that language would show
    // Italian. The order of the list is what callers iterate over.
    static const QList<Language> list{
        {"it", "Italiano", "IT"},     {"en", "Inglese", "GB"},     {"es", "Spagnolo", "ES"},
        {"fr", "Francese", "FR"},     {"de", "Tedesco", "DE"},     {"zh", "Cinese", "CN"},
        {"ja", "Giapponese", "JP"},   {"ru", "Russo", "RU"},       {"pt", "Portoghese", "PT"},
        {"ar", "Arabo", "SA"},        {"hi", "Hindi", "IN"},       {"bn", "Bengalese", "BD"},
        {"id", "Indonesiano", "ID"},  {"ko", "Coreano", "KR"},     {"th", "Thailandese", "TH"},
        {"tr", "Turco", "TR"},        {"vi", "Vietnamita", "VN"},  {"tl", "Filippino", "PH"},
        {"am", "Etiope", "ET"},       {"fa", "Persiano", "IR"},    {"sw", "Swahili", "TZ"},
        {"pl", "Polacco", "PL"},      {"ms", "Malese", "MY"},      {"nl", "Olandese", "NL"},
        {"sv", "Svedese", "SE"},      {"cs", "Ceco", "CZ"},        {"el", "Greco", "GR"},
        {"hu", "Ungherese", "HU"},    {"no", "Norvegese", "NO"},   {"fi", "Finlandese", "FI"},
    };
    return list;
}

// Returns the form's wording for a language code, as a copy. The lookup is exact: "pt" is found,
// while "pt_BR" or "PT" gives the Italian row, so regional codes have to pass through
// initialLanguage first.
Texts texts(const QString &code)
{
    // Each row is positional: title, email label and example, first-name label and hint, last-name
    // label and hint, button. Swapping two strings still compiles and shows up only in the form.
    static const QHash<QString, Texts> table{
        {"it", {"Iscriviti alla Newsletter", "Email *", "es. mario@esempio.it", "Nome", "Il tuo nome", "Cognome",
                "Il tuo cognome", "Iscriviti Ora"}},
        {"en", {"Subscribe to the Newsletter", "Email *", "e.g. john@example.com", "First Name", "Your first name",
                "Last Name", "Your last name", "Subscribe Now"}},
        {"es", {"Suscríbete al Boletín", "Correo electrónico *", "p. ej. juan@ejemplo.es", "Nombre", "Tu nombre",
                "Apellido", "Tu apellido", "Suscribirse Ahora"}},
        {"fr", {"S'inscrire à la Newsletter", "E-mail *", "ex. jean@exemple.fr", "Prénom", "Votre prénom", "Nom",
                "Votre nom", "S'inscrire Maintenant"}},
        {"de", {"Newsletter Abonnieren", "E-Mail *", "z. B. max@beispiel.de", "Vorname", "Ihr Vorname", "Nachname",
                "Ihr Nachname", "Jetzt Abonnieren"}},
        {"zh", {"订阅电子通讯", "电子邮箱 *", "例如 li@example.cn", "名字", "您的名字", "姓氏", "您的姓氏", "立即订阅"}},
        {"ja", {"ニュースレター登録", "メールアドレス *", "例: taro@example.jp", "名", "お名前", "姓", "苗字", "今すぐ登録"}},
        {"ru", {"Подписаться на рассылку", "Эл. почта *", "напр. ivan@primer.ru", "Имя", "Ваше имя", "Фамилия",
                "Ваша фамилия", "Подписаться"}},
        {"pt", {"Subscreva a Newsletter", "E-mail *", "ex. joao@exemplo.pt", "Nome", "O seu nome", "Apelido",
                "O seu apelido", "Subscrever Agora"}},
        {"ar", {"اشترك في النشرة الإخبارية", "البريد الإلكتروني *", "مثال: ahmad@example.com", "الاسم", "اسمك",
                "اسم العائلة", "اسم عائلتك", "اشترك الآن"}},
        {"hi", {"न्यूज़लेटर की सदस्यता लें", "ईमेल *", "जैसे raj@example.in", "पहला नाम", "आपका पहला नाम", "उपनाम",
                "आपका उपनाम", "अभी सदस्यता लें"}},
        {"bn", {"নিউজলেটারে সাবস্ক্রাইব করুন", "ইমেইল *", "যেমন rahim@example.com", "নাম", "আপনার নাম", "পদবি",
                "আপনার পদবি", "এখনই সাবস্ক্রাইব করুন"}},
        {"id", {"Berlangganan Buletin", "Email *", "mis. budi@contoh.id", "Nama Depan", "Nama depan Anda",
                "Nama Belakang", "Nama belakang Anda", "Berlangganan Sekarang"}},
        {"ko", {"뉴스레터 구독", "이메일 *", "예: minsu@example.kr", "이름", "이름을 입력하세요", "성", "성을 입력하세요",
                "지금 구독하기"}},
        {"th", {"สมัครรับจดหมายข่าว", "อีเมล *", "เช่น somchai@example.co.th", "ชื่อ", "ชื่อของคุณ", "นามสกุล",
                "นามสกุลของคุณ", "สมัครเลย"}},
        {"tr", {"Bültene Abone Olun", "E-posta *", "örn. ayse@ornek.com.tr", "Ad", "Adınız", "Soyad", "Soyadınız",
                "Şimdi Abone Ol"}},
        {"vi", {"Đăng ký nhận bản tin", "Email *", "vd. an@vidu.vn", "Tên", "Tên của bạn", "Họ", "Họ của bạn",
                "Đăng ký ngay"}},
        {"tl", {"Mag-subscribe sa Newsletter", "Email *", "hal. juan@halimbawa.ph", "Pangalan", "Iyong pangalan",
                "Apelyido", "Iyong apelyido", "Mag-subscribe Ngayon"}},
        {"am", {"ለዜና መጽሄቱ ይመዝገቡ", "ኢሜይል *", "ለምሳሌ abebe@example.et", "ስም", "ስምዎ", "የአባት ስም", "የአባትዎ ስም",
                "አሁን ይመዝገቡ"}},
        {"fa", {"عضویت در خبرنامه", "ایمیل *", "مثلاً ali@example.ir", "نام", "نام شما", "نام خانوادگی",
                "نام خانوادگی شما", "همین حالا عضو شوید"}},
        {"sw", {"Jiandikishe kwa Jarida", "Barua pepe *", "k.m. juma@mfano.co.tz", "Jina la Kwanza", "Jina lako la kwanza",
                "Jina la Ukoo", "Jina lako la ukoo", "Jiandikishe Sasa"}},
        {"pl", {"Zapisz się do Newslettera", "E-mail *", "np. jan@przyklad.pl", "Imię", "Twoje imię", "Nazwisko",
                "Twoje nazwisko", "Zapisz się teraz"}},
        {"ms", {"Langgan Surat Berita", "E-mel *", "cth. ali@contoh.my", "Nama Pertama", "Nama pertama anda",
                "Nama Keluarga", "Nama keluarga anda", "Langgan Sekarang"}},
        {"nl", {"Abonneer op de Nieuwsbrief", "E-mail *", "bijv. jan@voorbeeld.nl", "Voornaam", "Je voornaam",
                "Achternaam", "Je achternaam", "Nu Abonneren"}},
        {"sv", {"Prenumerera på nyhetsbrevet", "E-post *", "t.ex. anna@exempel.se", "Förnamn", "Ditt förnamn",
                "Efternamn", "Ditt efternamn", "Prenumerera nu"}},
        {"cs", {"Přihlaste se k odběru novinek", "E-mail *", "např. jan@priklad.cz", "Jméno", "Vaše jméno", "Příjmení",
                "Vaše příjmení", "Přihlásit se nyní"}},
        {"el", {"Εγγραφείτε στο Ενημερωτικό Δελτίο", "Email *", "π.χ. giorgos@paradeigma.gr", "Όνομα", "Το όνομά σας",
                "Επώνυμο", "Το επώνυμό σας", "Εγγραφή Τώρα"}},
        {"hu", {"Iratkozzon fel a hírlevélre", "E-mail *", "pl. peter@pelda.hu", "Keresztnév", "Az Ön keresztneve",
                "Vezetéknév", "Az Ön vezetékneve", "Feliratkozás most"}},
        {"no", {"Abonner på nyhetsbrevet", "E-post *", "f.eks. ola@eksempel.no", "Fornavn", "Ditt fornavn",
                "Etternavn", "Ditt etternavn", "Abonner nå"}},
        {"fi", {"Tilaa uutiskirje", "Sähköposti *", "esim. matti@esimerkki.fi", "Etunimi", "Etunimesi", "Sukunimi",
                "Sukunimesi", "Tilaa nyt"}},
    };
    // The fallback here is Italian, unlike initialLanguage, which falls back to English. Both
    // lookups run each time, so the "it" row must stay in the table.
    return table.value(code, table.value(QStringLiteral("it")));
}

// Returns the colour schemes for the form. The list lives for the rest of the program, so
// references to it and to its entries stay valid.
const QList<Style> &styles()
{
    using C = QColor;
    // Turns one table row into a Style. The nine colours are plain strings in a fixed order, so
    // the compiler cannot notice two that changed places; the parameter names are the key to
    // reading the rows below.
    auto s = [](const char *key, const char *label, const char *swatch, const char *bar, const char *card,
                const char *heading, const char *fill, const char *border, const char *labels, const char *button,
                const char *buttonText) {
        return Style{QString::fromLatin1(key), QString::fromUtf8(label), C(swatch), C(bar), C(card), C(heading),
                     C(fill), C(border), C(labels), C(button), C(buttonText)};
    };
    // The first entry doubles as the default of style(), so "standard" has to stay on top. Bar and
    // button are separate columns because they can differ: "grey" has #6B7280 for the bar and
    // #4B5563 for the button. Button text is not white throughout either: "black" and "navy" put
    // dark text on a light button.
    static const QList<Style> list{
        s("standard", "Standard", "#FFFFFF", "#3B82F6", "#FFFFFF", "#333333", "#FFFFFF", "#CBD5E1", "#64748B", "#3B82F6", "#FFFFFF"),
        s("orange", "Arancione", "#FFFFFF", "#F97316", "#FFFFFF", "#333333", "#FFFFFF", "#CBD5E1", "#64748B", "#F97316", "#FFFFFF"),
        s("dark", "Scuro", "#1E293B", "#3B82F6", "#1E293B", "#F8FAFC", "#334155", "#475569", "#94A3B8", "#3B82F6", "#FFFFFF"),
        s("purple", "Viola", "#F3E8FF", "#A855F7", "#FAF5FF", "#333333", "#FFFFFF", "#D8B4FE", "#64748B", "#A855F7", "#FFFFFF"),
        s("grey", "Grigio", "#F3F4F6", "#6B7280", "#F3F4F6", "#333333", "#FFFFFF", "#D1D5DB", "#64748B", "#4B5563", "#FFFFFF"),
        s("dark_orange", "Scuro Arancio", "#18181B", "#F97316", "#18181B", "#F4F4F5", "#27272A", "#3F3F46", "#A1A1AA", "#F97316", "#FFFFFF"),
        s("red", "Rosso", "#FFFFFF", "#EF4444", "#FFFFFF", "#333333", "#FFFFFF", "#CBD5E1", "#64748B", "#EF4444", "#FFFFFF"),
        s("pink", "Rosa", "#FDF2F8", "#EC4899", "#FDF2F8", "#333333", "#FFFFFF", "#FBCFE8", "#64748B", "#EC4899", "#FFFFFF"),
        s("blue", "Blu", "#EFF6FF", "#2563EB", "#EFF6FF", "#333333", "#FFFFFF", "#BFDBFE", "#64748B", "#2563EB", "#FFFFFF"),
        s("black", "Nero", "#000000", "#FFFFFF", "#000000", "#FFFFFF", "#111827", "#374151", "#9CA3AF", "#FFFFFF", "#000000"),
        s("green", "Verde", "#F0FDF4", "#22C55E", "#F0FDF4", "#333333", "#FFFFFF", "#BBF7D0", "#64748B", "#10B981", "#FFFFFF"),
        s("dark_green", "Scuro Verde", "#18181B", "#10B981", "#18181B", "#F4F4F5", "#27272A", "#3F3F46", "#A1A1AA", "#10B981", "#FFFFFF"),
        s("navy", "Navy", "#0F172A", "#38BDF8", "#0F172A", "#F8FAFC", "#1E293B", "#334155", "#94A3B8", "#38BDF8", "#0F172A"),
        s("yellow", "Giallo", "#FEFCE8", "#EAB308", "#FEFCE8", "#333333", "#FFFFFF", "#FEF08A", "#64748B", "#EAB308", "#FFFFFF"),
        s("brown", "Marrone", "#FDF8F6", "#78716C", "#FDF8F6", "#333333", "#FFFFFF", "#E7E5E4", "#64748B", "#78716C", "#FFFFFF"),
        s("cyan", "Ciano", "#ECFEFF", "#06B6D4", "#ECFEFF", "#333333", "#FFFFFF", "#A5F3FC", "#64748B", "#06B6D4", "#FFFFFF"),
        s("emerald", "Smeraldo", "#ECFDF5", "#10B981", "#ECFDF5", "#333333", "#FFFFFF", "#6EE7B7", "#64748B", "#10B981", "#FFFFFF"),
        s("indigo", "Indaco", "#EEF2FF", "#6366F1", "#EEF2FF", "#333333", "#FFFFFF", "#A5B4FC", "#64748B", "#6366F1", "#FFFFFF"),
        s("rose", "Rosa Antico", "#FFF1F2", "#F43F5E", "#FFF1F2", "#333333", "#FFFFFF", "#FDA4AF", "#64748B", "#F43F5E", "#FFFFFF"),
        s("amber", "Ambra", "#FFFBEB", "#F59E0B", "#FFFBEB", "#333333", "#FFFFFF", "#FCD34D", "#64748B", "#F59E0B", "#FFFFFF"),
        s("slate", "Ardesia", "#F8FAFC", "#64748B", "#F8FAFC", "#333333", "#FFFFFF", "#CBD5E1", "#64748B", "#64748B", "#FFFFFF"),
        s("fuchsia", "Fucsia", "#FDF4FF", "#D946EF", "#FDF4FF", "#333333", "#FFFFFF", "#F0ABFC", "#64748B", "#D946EF", "#FFFFFF"),
        s("lime", "Lime", "#F7FEE7", "#84CC16", "#F7FEE7", "#333333", "#FFFFFF", "#BEF264", "#64748B", "#84CC16", "#FFFFFF"),
        s("sky", "Cielo", "#F0F9FF", "#0EA5E9", "#F0F9FF", "#333333", "#FFFFFF", "#7DD3FC", "#64748B", "#0EA5E9", "#FFFFFF"),
    };
    return list;
}

// Looks a style up by its exact, case-sensitive key. An unknown or empty key gives the first
// entry, so the caller gets usable colours in every case and cannot tell from them alone that the
// key was missing.
Style style(const QString &key)
{
    for (const Style &candidate : styles()) {
        if (candidate.key == key)
            return candidate;
    }
    return styles().first();
}

// Reduces an interface code to its language part and keeps it only if the form offers that
// language. "pt_BR" gives "pt"; "xx_YY" gives "en".
QString initialLanguage(const QString &interfaceCode)
{
    // Only an underscore separates the parts: "pt-BR" stays whole, matches nothing and ends up as
    // "en".
    const QString base = interfaceCode.section(QLatin1Char('_'), 0, 0);
    for (const Language &language : languages()) {
        if (language.code == base)
            return base;
    }
    return QStringLiteral("en");
}

// Percent-encodes the UTF-8 bytes and spares the same punctuation as JavaScript's
// encodeURIComponent. "Caffè 1" becomes "Caff%C3%A8%201". The result is pure ASCII, so reading it
// back as Latin-1 loses nothing.
QString encodeUriComponent(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("-_.!~*'()"));
}

// Builds the iframe to paste into a web page. Only the key is encoded; address, GUID, style and
// language go in as given, so they must already be fit for a URL inside a double-quoted attribute.
QString embedCode(const QString &baseUrl, const QString &userGuid, const QString &styleKey,
                  const QString &languageCode, const QString &key)
{
    const QString trimmed = key.trimmed();
    // A blank key drops the whole parameter instead of sending an empty one. " Bar Roma " becomes
    // "&k=Bar%20Roma".
    const QString keyPart = trimmed.isEmpty() ? QString() : QStringLiteral("&k=") + encodeUriComponent(trimmed);
    // One arg call with all values fills the placeholders in a single pass. Chained calls would
    // scan inserted text again and could take the "%20" of an encoded value for a placeholder.
    return QStringLiteral("<iframe src=\"%1/sub/?u=%2&s=%3&l=%4%5\" width=\"100%\" height=\"265\" frameborder=\"0\"></iframe>")
        .arg(baseUrl, userGuid, styleKey, languageCode, keyPart);
}

// Pairs each preference key with its label. The labels are stored as Italian source text without a
// call to tr: the list is built once, so a translation made here would freeze in the language of
// the first call.
const QList<Switch> &switches()
{
    // readSwitches returns its values in this order, so moving an entry also moves its value for
    // callers that go by position. Renaming a key makes the stored choice unreachable and the
    // switch starts as true again.
    static const QList<Switch> list{
        {QStringLiteral("auto_unsub_header"),
         QStringLiteral("Inserimento automatico nel header (es. Link 'Annulla Iscrizione' sotto le intestazioni, oppure "
                        "pulsante 'Annulla Iscrizione' nell'elenco dei messaggi su Gmail, Yahoo, AOL ecc.)")},
        {QStringLiteral("auto_unsub_footer"),
         QStringLiteral("Inserimento automatico nel footer (verrà inserito un link 'Per cancellarti dalla mailing list "
                        "clicca qui' in fondo al corpo del messaggio)")},
        {QStringLiteral("auto_unsub_tracking_footer"),
         QStringLiteral("Inserimento automatico nel footer per revoca tracciamento (verrà inserito un link 'Per "
                        "disattivare solo il tracciamento delle aperture clicca qui' in fondo al messaggio per le email "
                        "con pixel inviato)")},
    };
    return list;
}

// Returns one value per entry of switches(), in the same order. Reading also writes: a switch with
// no stored value is saved as true, so other readers of the preferences find an explicit value
// afterwards.
QList<bool> readSwitches(PreferencesService &preferences)
{
    QList<bool> values;
    for (const Switch &item : switches()) {
        const std::optional<bool> stored = preferences.getBool(item.key);
        // Only a missing value is filled in; a stored false stays false. With nothing, false and
        // true stored, the result is true, false, true and only the first key is written.
        if (!stored)
            preferences.setBool(item.key, true);
        values.append(stored.value_or(true));
    }
    return values;
}

namespace {

// Forwards each call to the application's services and holds no state of its own. The singletons
// are looked up per call, not at construction, so this object may be created before they are
// ready.
class ProductionFeeds : public Feeds
{
public:
    QCoro::Task<QString> trackingId() override { co_return co_await AuthService::instance().getTrackingId(); }
    QCoro::Task<QStringList> trackingIds() override { co_return co_await AuthService::instance().getTrackingIds(); }
    QCoro::Task<int> syncSubscriptions(QString userGuid) override
    {
        co_return co_await StatSyncService::instance().syncSubscriptions(std::move(userGuid));
    }
    QCoro::Task<UnsubscribeCounts> syncUnsubscribes(QString userGuid) override
    {
        co_return co_await StatSyncService::instance().syncUnsubscribes(std::move(userGuid));
    }
};

}

// One shared instance, created on first use and kept until the program ends, so a coroutine such
// as runNow can hold the reference across its suspensions.
Feeds &Feeds::production()
{
    static ProductionFeeds feeds;
    return feeds;
}

// Checks one feed for all tracking identities and reports progress and outcome through status. The
// result is true only when every identity went through. The callbacks are copied into the
// coroutine, but feeds is a reference and must outlive it, as must whatever the callbacks capture.
QCoro::Task<bool> runNow(Feeds &feeds, std::function<bool()> subscriptionsTab,
                         std::function<void(const QString &)> status)
{
    std::optional<QString> failure;
    QString done;
    try {
        const QStringList ids = co_await feeds.trackingIds();
        // Having no identity is reported directly and ends the run, without the error wording used
        // for exceptions.
        if (ids.isEmpty()) {
            status(I18n::tr(QStringLiteral("Impossibile recuperare il GUID utente.")));
            co_return false;
        }
        // Asked after the identities have arrived, so the tab showing at that moment decides, not
        // the one at the start. It is asked once; a later switch does not change the running
        // check.
        if (subscriptionsTab()) {
            status(I18n::tr(QStringLiteral("Controllo iscrizioni in corso...")));
            int total = 0;
            // Identities are handled one after another. If the second fails, what was applied for
            // the first stays in the database, but its count is not shown because the failure
            // message replaces the summary.
            for (const QString &id : ids)
                total += co_await feeds.syncSubscriptions(id);
            done = I18n::tr(QStringLiteral("Controllo completato. Nuove iscrizioni scaricate: {count}"),
                            {{QStringLiteral("count"), QString::number(total)}});
        } else {
            status(I18n::tr(QStringLiteral("Controllo rimozioni in corso...")));
            int newsletter = 0;
            int tracking = 0;
            for (const QString &id : ids) {
                const UnsubscribeCounts counts = co_await feeds.syncUnsubscribes(id);
                newsletter += counts.newsletter;
                tracking += counts.tracking;
            }
            // Only kinds with a count above zero are listed: 2 and 1 give "2 dalla newsletter, 1
            // dal tracciamento", while 0 and 1 give only the second part. With both at zero the
            // separate "no new removals" text is used.
            QStringList items;
            if (newsletter > 0)
                items << I18n::tr(QStringLiteral("{count} dalla newsletter"),
                                  {{QStringLiteral("count"), QString::number(newsletter)}});
            if (tracking > 0)
                items << I18n::tr(QStringLiteral("{count} dal tracciamento"),
                                  {{QStringLiteral("count"), QString::number(tracking)}});
            done = items.isEmpty() ? I18n::tr(QStringLiteral("Controllo completato. Nessuna nuova rimozione."))
                                   : I18n::tr(QStringLiteral("Controllo completato. Rimozioni applicate: {items}."),
                                              {{QStringLiteral("items"), items.join(QStringLiteral(", "))}});
        }
    } catch (...) {
        // Takes in every exception, including one thrown by the callbacks inside the try block, so
        // the caller gets false and a message instead of an exception.
        failure = AppException::textOf(std::current_exception());
    }
    if (failure) {
        status(I18n::tr(QStringLiteral("Errore durante il controllo: {error}"),
                        {{QStringLiteral("error"), AppException::stripPrefix(*failure)}}));
        co_return false;
    }
    // Reached only after all identities succeeded, so the summary never appears for a partly
    // finished run.
    status(done);
    co_return true;
}

}
