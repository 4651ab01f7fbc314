// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_model.h"
#include "core/foundation/json.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class HttpClient;
class PreferencesService;

// The verdict on one domain. `checked` is false when no service could tell and the domain
// counts as valid only because lookups fail open.
struct DomainValidationResult
{
    bool valid = true;
    std::optional<QString> reason; // the untranslated Italian text; none when valid
    bool checked = true;
};

// What a verification run found.
struct DnsVerificationOutcome
{
    QList<ContactModel> invalid;     // in the order their checks ended
    int uncheckedDomains = 0;        // distinct domains no service could tell about
};

// Checks that the domain of each contact's address exists and receives mail, by asking two
// DNS-over-HTTPS services in JSON for its MX records (the second when the first fails), with
// the system's resolver as the last resort. A domain nobody could tell about counts as valid.
class DnsVerificationService
{
public:
    struct Options
    {
        // Scheme, host and port of each service; the paths are the services' own.
        QUrl primary = QUrl(QStringLiteral("https://cloudflare-dns.com"));
        QUrl secondary = QUrl(QStringLiteral("https://dns.google"));
        int requestTimeoutMs = 6000;
        int resolverTimeoutMs = 4000;
        int batchSize = 15;
        // The system's host lookup of a domain; its answer decides nothing (the domain is
        // valid whatever it gives), but it is asked before giving up.
        std::function<QCoro::Task<>(QString domain, int timeoutMs)> systemLookup;

        // The services of the settings (SettingKeys::dnsOverHttps*), else the published ones.
        static Options fromPreferences(const PreferencesService &preferences);
    };

    using Cache = QHash<QString, DomainValidationResult>;

    DnsVerificationService(HttpClient &http, Options options);

    // Checks the contacts 15 at a time; `onInvalid` hears of each invalid contact at once,
    // `onProgress` gets the count handled after each batch, `isCancelled` is asked before each
    // batch and before each contact. `picks`, when given, are the positions in `contacts` to
    // check, in order: a large list is shared rather than copied into a list of its candidates.
    QCoro::Task<DnsVerificationOutcome> verifyContacts(QList<ContactModel> contacts,
                                                       std::function<void(const ContactModel &, const QString &)> onInvalid,
                                                       std::function<void(int)> onProgress,
                                                       std::function<bool()> isCancelled,
                                                       std::optional<QList<qsizetype>> picks = std::nullopt);

    QCoro::Task<DomainValidationResult> validateDomain(QString domain, Cache &cache);
    // The JSON answer for `name` and record type `type` ("MX", "A"), or none when neither
    // service gave one.
    QCoro::Task<std::optional<OrderedJson>> queryDoH(QString name, QString type);

    // The untranslated reasons.
    static QString invalidFormatReason();
    static QString missingDomainReason();
    static QString invalidDomainReason();
    static QString unknownDomainReason();
    static QString noMxReason();

private:
    QCoro::Task<std::optional<OrderedJson>> ask(QUrl url, bool acceptHeader);
    QCoro::Task<DomainValidationResult> systemResolverStep(const QString &domain);
    QCoro::Task<std::optional<QString>> checkContact(QString email, Cache &cache);
    QCoro::Task<> checkAndReport(const ContactModel *contact, Cache *cache, const std::function<bool()> *isCancelled,
                                 const std::function<void(const ContactModel &, const QString &)> *onInvalid,
                                 DnsVerificationOutcome *outcome);

    HttpClient &m_http;
    Options m_options;
};
