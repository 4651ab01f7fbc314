// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/stat_sync_service.h"

#include "core/database/daos/contact_dao.h"
#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"
#include "core/net/http_client.h"
#include "core/services/app_services.h"
#include "core/services/tracking_links.h"

namespace {

// Pulls three feeds from the tracking server over HTTP POST and writes them into contacts, folders
// and campaign recipient rows. Each sync method checks its GUIDs, then hands syncFeed a request
// body, a failure text and an apply lambda. syncFeed lets fetch send the request and test the
// reply, and only then runs the lambda, which cuts the arrays out with listOf and passes them to
// the matching apply method. Errors raised in between leave syncFeed as one AppException worded
// for the feed.
const QString kContacts = QStringLiteral("CO01_CONTATTI");

// A field read "as text": strings as they are, numbers and booleans in their JSON spelling;
// none when missing or null.
std::optional<QString> textOf(const OrderedJson &object, const char *key)
{
    // An empty string still counts as present, so callers that need content also test isEmpty. The
    // number 12 gives "12" and true gives "true".
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return Json::qstr(it->get<std::string>());
    return QString::fromUtf8(Json::dump(*it));
}

// An absent field becomes an invalid QVariant, which binds as SQL NULL; a present one is passed on
// as text.
QVariant nullable(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

AppException malformed()
{
    return AppException(I18n::tr(QStringLiteral("Risposta del server non valida.")));
}

// A list of the reply; missing or null counts as empty, anything but an array is malformed.
OrderedJson listOf(const OrderedJson &reply, const char *key)
{
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null())
        return OrderedJson::array();
    // With "subscriptions" null the sync ends with 0 applied, while an object in its place fails
    // the whole reply.
    if (!it->is_array())
        throw malformed();
    return *it;
}

OrderedJson userBody(const QString &userGuid)
{
    OrderedJson object = OrderedJson::object();
    object["userGuid"] = Json::str(userGuid);
    return object;
}

// Searches the whole lowercased address for a marker, so "/UN/42" and "Disiscrizione" match but
// "/unico" does not. An empty address matches nothing, so applyReads counts a click that came
// without one.
bool isUnsubscribeClick(const QString &url)
{
    const QString lower = url.toLower();
    for (const char *marker : {"/un/", "unsubscribe", "disiscri", "cancellami", "opt-out", "optout"}) {
        if (lower.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

}

StatSyncService &StatSyncService::instance()
{
    return AppServices::current().statSync();
}

// Both references are kept, not owned: the database helper and the HTTP client have to outlive
// this object and every sync still in flight.
StatSyncService::StatSyncService(DbHelper &helper, HttpClient &http, StatSyncOptions options)
    : m_helper(helper)
    , m_http(http)
    , m_options(std::move(options))
{
}

// The option replaces only the stored address. Either way the value passes through TrackingLinks,
// so requests use the address as that class holds it.
QString StatSyncService::baseUrl() const
{
    TrackingSettings settings = TrackingSettings::fromPreferences();
    if (m_options.baseUrl)
        settings.baseUrl = *m_options.baseUrl;
    return TrackingLinks(settings).settings().baseUrl;
}

// Path and body are taken by value because the coroutine may suspend, and a reference to a
// caller's temporary could dangle by then. The feed only selects the success test and the error
// field.
QCoro::Task<OrderedJson> StatSyncService::fetch(Feed feed, QString path, OrderedJson body)
{
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(baseUrl() + path);
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8")));
    request.body = Json::dump(body);
    request.timeoutMs = m_options.timeoutMs;
    const HttpResponse response = co_await m_http.send(std::move(request));
    // Comes before the status test because without a response there is no HTTP status worth
    // reporting.
    if (!response.received())
        throw AppException(response.errorText);
    // Exactly 200 is accepted; even a 204 ends here as an error that quotes the body.
    if (response.status != 200)
        throw AppException(I18n::tr(QStringLiteral("Errore HTTP {code}: {body}"),
                                    {{QStringLiteral("code"), QString::number(response.status)},
                                     {QStringLiteral("body"), QString::fromUtf8(response.body)}}));
    const OrderedJson reply = response.json();
    // The value() lookups below work only on an object, so an array or a bare value is turned away
    // first.
    if (!reply.is_object())
        throw malformed();
    // The subscriptions feed signals success with the boolean true, the other two with the string
    // "success" under "status". The comparison respects JSON types: "success": "true" or a missing
    // field counts as failure.
    const bool success = feed == Feed::Subscriptions
                             ? reply.value("success", OrderedJson()) == OrderedJson(true)
                             : reply.value("status", OrderedJson()) == OrderedJson("success");
    if (!success) {
        const std::optional<QString> serverText = textOf(reply, feed == Feed::Subscriptions ? "error" : "message");
        throw AppException(serverText && !serverText->isEmpty()
                               ? *serverText
                               : I18n::tr(QStringLiteral("Errore sconosciuto dal server.")));
    }
    co_return reply;
}

// Fetching and applying share one try block, so network, reply and database errors all get the
// feed's wording. T must be default-constructible, since the result exists before the reply
// arrives.
template<typename T>
QCoro::Task<T> StatSyncService::syncFeed(Feed feed, OrderedJson body, FailureText failureText,
                                         std::function<T(const OrderedJson &)> apply)
{
    // Indexed by the numeric value of Feed, so the order must follow the enum: Subscriptions 0,
    // Unsubscribes 1, Reads 2. A new feed needs its path at the same position.
    static const QString paths[] = {QStringLiteral("/sub-read/index.php"), QStringLiteral("/un-read/index.php"),
                                    QStringLiteral("/rd-camp/")};
    std::exception_ptr failure;
    T result{};
    try {
        const OrderedJson reply = co_await fetch(feed, paths[int(feed)], std::move(body));
        result = apply(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw AppException(failureText({{QStringLiteral("error"), AppException::textOf(failure)}}));
    co_return result;
}

QCoro::Task<int> StatSyncService::syncSubscriptions(QString userGuid)
{
    // Checked outside syncFeed, so this message arrives without the feed's wording. As this is a
    // coroutine, the exception reaches the caller when the task is awaited.
    if (userGuid.isEmpty())
        throw AppException(I18n::tr(QStringLiteral("GUID utente mancante.")));
    // Has to stay without captures: only then does the lambda convert to the plain function
    // pointer FailureText.
    auto failure = [](const TrArgs &args) {
        return I18n::tr(QStringLiteral("Impossibile sincronizzare le iscrizioni: {error}"), args);
    };
    // Named, not a temporary of the co_await: GCC 12 destroys such a converted lambda twice.
    const std::function<int(const OrderedJson &)> apply = [this](const OrderedJson &reply) {
        return applySubscriptions(listOf(reply, "subscriptions"));
    };
    co_return co_await syncFeed<int>(Feed::Subscriptions, userBody(userGuid), failure, apply);
}

QCoro::Task<UnsubscribeCounts> StatSyncService::syncUnsubscribes(QString userGuid)
{
    if (userGuid.isEmpty())
        throw AppException(I18n::tr(QStringLiteral("GUID utente mancante.")));
    auto failure = [](const TrArgs &args) {
        return I18n::tr(QStringLiteral("Impossibile sincronizzare le rimozioni: {error}"), args);
    };
    const std::function<UnsubscribeCounts(const OrderedJson &)> apply = [this](const OrderedJson &reply) {
        // Both lists are handed over; applyUnsubscribes decides which one counts.
        return applyUnsubscribes(listOf(reply, "unsubscribes"), listOf(reply, "contactGuids"));
    };
    co_return co_await syncFeed<UnsubscribeCounts>(Feed::Unsubscribes, userBody(userGuid), failure, apply);
}

// The two campaign identifiers play different parts: campaignGuid goes to the server, while
// campaignId stays local and selects the recipient rows to update.
QCoro::Task<int> StatSyncService::syncCampaignReads(qint64 campaignId, QString userGuid, QString campaignGuid)
{
    if (userGuid.isEmpty() || campaignGuid.isEmpty())
        throw AppException(I18n::tr(QStringLiteral("GUID utente o GUID campagna mancanti.")));
    OrderedJson body = userBody(userGuid);
    body["campaignGuid"] = Json::str(campaignGuid);
    auto failure = [](const TrArgs &args) {
        return I18n::tr(QStringLiteral("Impossibile sincronizzare le letture: {error}"), args);
    };
    const std::function<int(const OrderedJson &)> apply = [this, campaignId](const OrderedJson &reply) {
        return applyReads(campaignId, listOf(reply, "data_reads"), listOf(reply, "data_clicks"));
    };
    co_return co_await syncFeed<int>(Feed::Reads, std::move(body), failure, apply);
}

// Finds or creates the folder for a form key directly below the new-subscriptions folder. It works
// on the caller's connection, so a folder created here belongs to the caller's transaction and is
// rolled back with it.
qint64 StatSyncService::subscriptionFolder(DbConnection &db, const QString &key)
{
    // Compared in C++: SQL's LOWER folds only ASCII letters.
    const QString wanted = key.toLower();
    // Sorted by id so that the oldest folder wins when several names differ only in case.
    const DbRows folders = db.rawQuery(
        QStringLiteral("SELECT CA01_ID, CA01_NOME FROM CA01_CARTELLE WHERE CA01_ID_PADRE_CA01 = ? ORDER BY CA01_ID"),
        {DbHelper::newSubscriptionsFolderId});
    for (const DbRow &folder : folders) {
        if (folder.value(QStringLiteral("CA01_NOME")).toString().toLower() == wanted)
            return folder.value(QStringLiteral("CA01_ID")).toLongLong();
    }
    // The folder keeps the spelling of the key that first created it; later entries with "FIERA"
    // or "fiera" then find the same one.
    return db.insert(QStringLiteral("CA01_CARTELLE"),
                     {{QStringLiteral("CA01_ID_PADRE_CA01"), DbHelper::newSubscriptionsFolderId},
                      {QStringLiteral("CA01_NOME"), key},
                      {QStringLiteral("CA01_DESCRIZIONE"),
                       I18n::tr(QStringLiteral("Iscrizioni dal form: {name}"), {{QStringLiteral("name"), key}})},
                      {QStringLiteral("CA01_ICONA"), QStringLiteral("folder")},
                      {QStringLiteral("CA01_COLORE"), QStringLiteral("#3B82F6")}});
}

int StatSyncService::applySubscriptions(const OrderedJson &list)
{
    if (list.empty())
        return 0;
    return m_helper.database().transaction([&](DbConnection &db) {
        int applied = 0;
        for (const OrderedJson &entry : list) {
            // Throwing inside the transaction also undoes the entries already handled. A blank
            // email below merely skips its own entry.
            if (!entry.is_object())
                throw malformed();
            const QString email = textOf(entry, "email").value_or(QString()).trimmed();
            if (email.isEmpty())
                continue;
            const std::optional<QString> nome = textOf(entry, "nome");
            const std::optional<QString> cognome = textOf(entry, "cognome");
            const QString key = textOf(entry, "chiave").value_or(QString()).trimmed();
            const QVariant consentDate = nullable(textOf(entry, "dataIscrizione"));
            const qint64 folder = key.isEmpty() ? DbHelper::newSubscriptionsFolderId : subscriptionFolder(db, key);
            // The lookup is limited to the target folder, so the same address under another form
            // key gets its own contact. The parameter has to be folded just as LOWER folds the
            // column, or the two would not meet.
            const QVariant existing = db.scalar(
                QStringLiteral("SELECT CO01_ID FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ? AND LOWER(CO01_EMAIL) = ? "
                               "ORDER BY CO01_ID LIMIT 1"),
                {folder, ContactDao::sqlLower(email)});
            if (existing.isNull()) {
                db.insert(kContacts, {{QStringLiteral("CO01_EMAIL"), email},
                                      {QStringLiteral("CO01_NOME"), nullable(nome)},
                                      {QStringLiteral("CO01_COGNOME"), nullable(cognome)},
                                      {QStringLiteral("CO01_ID_CARTELLA_CA01"), folder},
                                      {QStringLiteral("CO01_OPT_IN"), 1},
                                      {QStringLiteral("CO01_CONSENSO_GDPR"), 1},
                                      {QStringLiteral("CO01_CONSENSO_TRACKING"), 1},
                                      {QStringLiteral("CO01_DATA_CONSENSO"), consentDate}});
            } else {
                // A renewed subscription switches all consents back on and overwrites the consent
                // date, with NULL if the reply has none.
                DbRow changes{{QStringLiteral("CO01_OPT_IN"), 1},
                              {QStringLiteral("CO01_CONSENSO_GDPR"), 1},
                              {QStringLiteral("CO01_CONSENSO_TRACKING"), 1},
                              {QStringLiteral("CO01_DATA_CONSENSO"), consentDate}};
                // Names are replaced only by non-empty text, so a form sent without them keeps
                // what is stored.
                if (nome && !nome->isEmpty())
                    changes.insert(QStringLiteral("CO01_NOME"), *nome);
                if (cognome && !cognome->isEmpty())
                    changes.insert(QStringLiteral("CO01_COGNOME"), *cognome);
                db.update(kContacts, changes, QStringLiteral("CO01_ID = ?"), {existing});
            }
            // Counts inserts and updates alike: one blank email, one new address and one known
            // address give 2.
            ++applied;
        }
        return applied;
    });
}

UnsubscribeCounts StatSyncService::applyUnsubscribes(const OrderedJson &unsubscribes, const OrderedJson &contactGuids)
{
    UnsubscribeCounts counts;
    if (unsubscribes.empty() && contactGuids.empty())
        return counts;
    DbBatch batch = m_helper.database().batch();
    // Moves the contact to the removals folder and clears its opt-in. The counter rises per queued
    // statement, whether or not the GUID matches a contact.
    auto newsletter = [&](const QString &guid) {
        batch.execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_ID_CARTELLA_CA01 = ?, CO01_OPT_IN = 0 "
                                     "WHERE CO01_GUID = ?"),
                      {DbHelper::newRemovalsFolderId, guid});
        ++counts.newsletter;
    };
    // contactGuids is read only if "unsubscribes" is empty; the lists are never merged.
    if (!unsubscribes.empty()) {
        for (const OrderedJson &entry : unsubscribes) {
            if (!entry.is_object())
                continue;
            const QString guid = textOf(entry, "guid").value_or(QString());
            if (guid.isEmpty())
                continue;
            // Only TRACKING, in any letter case, leaves folder and opt-in alone. A missing or
            // unknown type counts as a newsletter removal.
            if (textOf(entry, "type").value_or(QStringLiteral("NEWSLETTER")).toUpper() == QLatin1String("TRACKING")) {
                batch.execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_CONSENSO_TRACKING = 0 WHERE CO01_GUID = ?"),
                              {guid});
                ++counts.tracking;
            } else {
                newsletter(guid);
            }
        }
    } else {
        for (const OrderedJson &entry : contactGuids) {
            // The same text rule as textOf, applied to a bare list element: 42 becomes "42" and
            // null becomes empty, hence skipped.
            const QString guid = entry.is_null() ? QString()
                                 : entry.is_string() ? Json::qstr(entry.get<std::string>())
                                                     : QString::fromUtf8(Json::dump(entry));
            if (!guid.isEmpty())
                newsletter(guid);
        }
    }
    batch.commit();
    counts.total = counts.newsletter + counts.tracking;
    return counts;
}

int StatSyncService::applyReads(qint64 campaignId, const OrderedJson &reads, const OrderedJson &clicks)
{
    if (reads.empty() && clicks.empty())
        return 0;
    DbBatch batch = m_helper.database().batch();
    // Shared tail of the updates; its two placeholders come last, so campaignId and guid must
    // close each parameter list.
    const QString where = QStringLiteral(" WHERE IN02_ID_INVIO_IN01 = ? AND IN02_GUID = ?");
    for (const OrderedJson &read : reads) {
        if (!read.is_object())
            throw malformed();
        const QString guid = textOf(read, "ST02_GUID_CONTATTO").value_or(QString());
        if (guid.isEmpty())
            continue;
        batch.execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_LETTO = 1, IN02_IP_ADDRESS = ?, "
                                     "IN02_DATA_LETTURA = ?")
                          + where,
                      {nullable(textOf(read, "ST02_IP_ADDRESS")), nullable(textOf(read, "ST02_DATA_LETTURA")),
                       campaignId, guid});
    }
    for (const OrderedJson &click : clicks) {
        if (!click.is_object())
            throw malformed();
        if (isUnsubscribeClick(textOf(click, "ST03_URL").value_or(QString())))
            continue;
        const QString guid = textOf(click, "ST03_GUID_CONTATTO").value_or(QString());
        if (guid.isEmpty())
            continue;
        // Without a date the stored click date stays untouched, whereas a read without a date
        // writes NULL. Both variants also mark the message as read, since a click implies an open.
        const QString date = textOf(click, "ST03_DATA").value_or(QString());
        if (date.isEmpty())
            batch.execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_CLICCATO = 1, IN02_LETTO = 1") + where,
                          {campaignId, guid});
        else
            batch.execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_CLICCATO = 1, IN02_LETTO = 1, "
                                         "IN02_DATA_CLICK = ?")
                              + where,
                          {date, campaignId, guid});
    }
    // Sums the rows of all statements, so a recipient with one read and one click can add 2.
    int changed = 0;
    for (const qint64 rows : batch.commit())
        changed += int(rows);
    return changed;
}
