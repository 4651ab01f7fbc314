// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/dns_verification_service.h"

#include "core/foundation/event_loop.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/setting_keys.h"
#include "core/net/http_client.h"

#include <QHostInfo>
#include <QSet>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <vector>

// Every awaited call is started in a statement of its own: GCC 12 destroys the temporary
// arguments of a call inside a co_await expression twice.

namespace {

constexpr int noStatus = -1;
constexpr int noError = 0;
constexpr int nameError = 3;

// A missing reply and one whose Status is absent or not an integer both come out as noStatus, so
// validateDomain handles them alike: the services could not tell.
int statusOf(const std::optional<OrderedJson> &reply)
{
    if (!reply)
        return noStatus;
    const auto status = reply->find("Status");
    if (status == reply->end() || !status->is_number_integer())
        return noStatus;
    return status->get<int>();
}

bool hasMxRecord(const std::optional<OrderedJson> &reply)
{
    if (!reply)
        return false;
    const auto answer = reply->find("Answer");
    if (answer == reply->end() || !answer->is_array())
        return false;
    // An answer can also carry other records, such as a CNAME, so an entry of type 15, the DNS
    // number for MX, is looked for instead of a non-empty list.
    for (const OrderedJson &record : *answer) {
        if (!record.is_object())
            continue;
        const auto type = record.find("type");
        if (type != record.end() && type->is_number_integer() && type->get<int>() == 15)
            return true;
    }
    return false;
}

// The path of `base` is replaced, so a path in the setting has no effect. The name is
// percent-encoded because a character such as & or # would otherwise end the parameter early.
QUrl serviceUrl(QUrl base, const QString &path, const QString &name, const QString &type)
{
    base.setPath(path);
    base.setQuery(QStringLiteral("name=") + QString::fromLatin1(QUrl::toPercentEncoding(name))
                  + QStringLiteral("&type=") + type);
    return base;
}

// The system's host lookup, given up after `timeoutMs`.
QCoro::Task<> systemHostLookup(QString domain, int timeoutMs)
{
    QTimer answered;
    answered.setSingleShot(true);
    // The timer is also the context object of the lookup: if the wait below times out, it is
    // destroyed with this frame and a late answer is dropped instead of reaching a dead reference.
    // Starting it at 0 makes the signal come from the event loop, when the co_await is already
    // listening.
    QHostInfo::lookupHost(domain, &answered, [&answered](const QHostInfo &) { answered.start(0); });
    co_await qCoro(&answered, &QTimer::timeout, std::chrono::milliseconds(timeoutMs));
}

QUrl settingUrl(const PreferencesService &preferences, const char *key, const QUrl &fallback)
{
    const QString text = preferences.getString(QString::fromLatin1(key)).value_or(QString()).trimmed();
    const QUrl url(text);
    // Text without a scheme, such as dns.example, parses as a path with no host, so it falls back
    // like a missing, blank or invalid setting.
    return !text.isEmpty() && url.isValid() && !url.host().isEmpty() ? url : fallback;
}

}

DnsVerificationService::Options DnsVerificationService::Options::fromPreferences(const PreferencesService &preferences)
{
    Options options;
    options.primary = settingUrl(preferences, SettingKeys::dnsOverHttpsPrimary, options.primary);
    options.secondary = settingUrl(preferences, SettingKeys::dnsOverHttpsSecondary, options.secondary);
    return options;
}

QString DnsVerificationService::invalidFormatReason() { return QStringLiteral("Formato email non valido"); }
QString DnsVerificationService::missingDomainReason() { return QStringLiteral("Dominio mancante"); }
QString DnsVerificationService::invalidDomainReason() { return QStringLiteral("Dominio non valido"); }
QString DnsVerificationService::unknownDomainReason() { return QStringLiteral("Dominio inesistente o scaduto (DNS non trovato)"); }
QString DnsVerificationService::noMxReason() { return QStringLiteral("Nessun record MX (il dominio esiste ma non riceve posta)"); }

DnsVerificationService::DnsVerificationService(HttpClient &http, Options options)
    : m_http(http)
    , m_options(std::move(options))
{
    // Calling an empty std::function throws, and systemResolverStep calls this one without a test.
    if (!m_options.systemLookup)
        m_options.systemLookup = systemHostLookup;
}

// A failed request, a status other than 200, unreadable JSON and JSON that is not an object all
// end as none, so queryDoH needs one test to decide whether to ask the second service.
QCoro::Task<std::optional<OrderedJson>> DnsVerificationService::ask(QUrl url, bool acceptHeader)
{
    HttpRequest request = HttpRequest::get(url);
    if (acceptHeader)
        request.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/dns-json")});
    request.timeoutMs = m_options.requestTimeoutMs;
    QCoro::Task<HttpResponse> sending = m_http.send(std::move(request));
    const HttpResponse response = co_await std::move(sending);
    if (!response.received() || response.status != 200)
        co_return std::nullopt;
    try {
        OrderedJson json = response.json();
        if (json.is_object())
            co_return json;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<OrderedJson>> DnsVerificationService::queryDoH(QString name, QString type)
{
    const QString clean = name.trimmed().toLower();
    QCoro::Task<std::optional<OrderedJson>> first =
        ask(serviceUrl(m_options.primary, QStringLiteral("/dns-query"), clean, type), true);
    std::optional<OrderedJson> reply = co_await std::move(first);
    // A reply with an error status is still a reply and does not lead to the second service: a
    // Status of 2 from the first goes back to validateDomain as it is.
    if (!reply) {
        QCoro::Task<std::optional<OrderedJson>> second =
            ask(serviceUrl(m_options.secondary, QStringLiteral("/resolve"), clean, type), false);
        reply = co_await std::move(second);
    }
    co_return reply;
}

// `domain` is a reference held across the await, so the caller's string must live until the task
// ends; validateDomain keeps it in its own frame.
QCoro::Task<DomainValidationResult> DnsVerificationService::systemResolverStep(const QString &domain)
{
    QCoro::Task<> lookup = m_options.systemLookup(domain, m_options.resolverTimeoutMs);
    co_await std::move(lookup);
    co_return DomainValidationResult{true, std::nullopt, false};
}

QCoro::Task<DomainValidationResult> DnsVerificationService::validateDomain(QString domainText, Cache &cache)
{
    const QString domain = domainText.trimmed().toLower();
    if (domain.isEmpty() || !domain.contains(QLatin1Char('.')))
        co_return DomainValidationResult{false, invalidDomainReason(), true};
    // The verdict is copied out before any suspension, since other checks insert into the same
    // table. Just finished verdicts are found: two contacts of one domain in the same batch can
    // both ask, and the later insert overwrites the earlier.
    if (const auto cached = cache.constFind(domain); cached != cache.constEnd())
        co_return *cached;

    DomainValidationResult verdict;
    QCoro::Task<std::optional<OrderedJson>> asking = queryDoH(domain, QStringLiteral("MX"));
    const std::optional<OrderedJson> mx = co_await std::move(asking);
    const int status = statusOf(mx);
    // No reply (-1) or a code such as 2 says neither yes nor no and goes straight to the system
    // step.
    bool askSystem = status != nameError && status != noError;
    if (status == nameError) {
        // The name error is confirmed with a question about the www host. A second name error or
        // no reply lets the first answer stand; another status casts doubt on it, and the system
        // step then gives valid but unchecked.
        const QString www = domain.startsWith(QLatin1String("www.")) ? domain : QStringLiteral("www.") + domain;
        QCoro::Task<std::optional<OrderedJson>> askingWww = queryDoH(www, QStringLiteral("A"));
        const int wwwStatus = statusOf(co_await std::move(askingWww));
        if (wwwStatus == nameError || wwwStatus == noStatus)
            verdict = {false, unknownDomainReason(), true};
        else
            askSystem = true;
    } else if (status == noError) {
        bool hasMx = hasMxRecord(mx);
        if (!hasMx) {
            // An empty answer fails the contact, so the question is put once more. No reply this
            // time counts as no MX record.
            QCoro::Task<std::optional<OrderedJson>> askingAgain = queryDoH(domain, QStringLiteral("MX"));
            hasMx = hasMxRecord(co_await std::move(askingAgain));
        }
        verdict = hasMx ? DomainValidationResult{true, std::nullopt, true} : DomainValidationResult{false, noMxReason(), true};
    }
    if (askSystem) {
        QCoro::Task<DomainValidationResult> resolving = systemResolverStep(domain);
        verdict = co_await std::move(resolving);
    }
    cache.insert(domain, verdict);
    co_return verdict;
}

QCoro::Task<std::optional<QString>> DnsVerificationService::checkContact(QString address, Cache &cache)
{
    const QString email = address.trimmed();
    const QStringList pieces = email.split(QLatin1Char('@'));
    if (email.isEmpty() || pieces.size() != 2)
        co_return invalidFormatReason();
    const QString domain = pieces[1].trimmed();
    if (domain.isEmpty())
        co_return missingDomainReason();
    QCoro::Task<DomainValidationResult> validating = validateDomain(domain, cache);
    const DomainValidationResult verdict = co_await std::move(validating);
    if (verdict.valid)
        co_return std::nullopt;
    co_return verdict.reason.value_or(invalidDomainReason());
}

// The pointers outlive the task: verifyContacts awaits every check of a batch before it goes on.
QCoro::Task<> DnsVerificationService::checkAndReport(const ContactModel *contact, Cache *cache,
                                                     const std::function<bool()> *isCancelled,
                                                     const std::function<void(const ContactModel &, const QString &)> *onInvalid,
                                                     DnsVerificationOutcome *outcome)
{
    // Asked as the task is created, before its first suspension; a check already waiting on the
    // network runs to its end.
    if ((*isCancelled)())
        co_return;
    QCoro::Task<std::optional<QString>> checking = checkContact(contact->email, *cache);
    const std::optional<QString> reason = co_await std::move(checking);
    if (!reason)
        co_return;
    outcome->invalid.append(*contact);
    (*onInvalid)(*contact, *reason);
}

// After a cancellation the outcome holds what was found so far. `handled` grows by whole batches,
// contacts skipped by a cancellation included: 40 contacts at 15 a batch report 15, 30 and 40.
QCoro::Task<DnsVerificationOutcome> DnsVerificationService::verifyContacts(
    QList<ContactModel> contacts, std::function<void(const ContactModel &, const QString &)> onInvalid,
    std::function<void(int)> onProgress, std::function<bool()> isCancelled, std::optional<QList<qsizetype>> picks)
{
    DnsVerificationOutcome outcome;
    Cache cache;
    int handled = 0;
    const qsizetype total = picks ? picks->size() : contacts.size();
    // A batch size of 0 would leave `start` where it is and the loop would not end.
    const int batchSize = std::max(1, m_options.batchSize);
    for (qsizetype start = 0; start < total; start += batchSize) {
        if (isCancelled())
            break;
        const qsizetype end = std::min<qsizetype>(start + batchSize, total);
        // Tasks run as soon as they are made: the whole batch is in flight before the first
        // is awaited, and each reports the moment it ends. The contacts stay in `contacts`,
        // which outlives the batch.
        std::vector<QCoro::Task<>> checks;
        checks.reserve(size_t(end - start));
        for (qsizetype i = start; i < end; ++i) {
            // at() reads without detaching the shared list, so the address stays good for the
            // batch. The positions in `picks` must lie within `contacts`.
            const ContactModel *contact = &contacts.at(picks ? picks->at(i) : i);
            checks.push_back(checkAndReport(contact, &cache, &isCancelled, &onInvalid, &outcome));
        }
        for (QCoro::Task<> &check : checks)
            co_await check;
        handled += int(end - start);
        onProgress(handled);
        // Checks answered from the cache finish without suspending, so without this a run of them
        // would keep the event loop from other work.
        co_await yieldToEventLoop();
    }
    // The cache has one entry per domain, so ten contacts of one unchecked domain count once.
    for (const DomainValidationResult &verdict : std::as_const(cache)) {
        if (!verdict.checked)
            ++outcome.uncheckedDomains;
    }
    co_return outcome;
}
