// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message_tools/spam_check_service.h"

#include "core/database/db_helper.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/clock.h"
#include "core/foundation/json.h"
#include "core/foundation/log.h"
#include "core/foundation/setting_keys.h"
#include "core/foundation/setting_text.h"
#include "core/l10n/i18n.h"
#include "core/mail/email_html_generator.h"
#include "core/message_tools/message_tools_settings.h"
#include "core/services/user_identity.h"
#include "core/services/sending_service.h"
#include "core/services/tracking_links.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

// A member read as a decimal number through its text form; 0.0 when missing or unreadable.
double numberOf(const OrderedJson &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0.0;
    // Strings lose their JSON quotes first, so 2.5 and "2.5" both read as 2.5. A value such as
    // true becomes the text "true", fails the conversion and gives 0.0.
    const QString text = it->is_string() ? Json::qstr(it->get<std::string>()) : QString::fromUtf8(Json::dump(*it));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

QString twoDigits(int value)
{
    // Pads with a zero on the left: 7 gives "07", 12 stays "12".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}

SpamCheckOptions SpamCheckOptions::fromPreferences()
{
    using namespace MessageToolsSettings;
    SpamCheckOptions options;
    options.baseUrl = QUrl(settingText(SettingKeys::spamCheckBaseUrl, QString::fromLatin1(kSpamCheckBaseUrl)).trimmed());
    // The timeout and the retry delay are not settings: they keep the defaults of the struct.
    options.trackingBaseUrl = TrackingSettings::fromPreferences().baseUrl;
    return options;
}

// The options stay a callable, asked again by check and by each message built. The database, HTTP
// client, identity and clock are held by reference and must outlive the service.
SpamCheckService::SpamCheckService(std::function<SpamCheckOptions()> options, DbHelper &database, HttpClient &http,
                                   UserIdentity &identity, Clock &clock)
    : m_options(std::move(options))
    , m_database(database)
    , m_http(http)
    , m_identity(identity)
    , m_clock(clock)
{
}

QString SpamCheckService::fallbackSender()
{
    return QString::fromLatin1(MessageToolsSettings::kFallbackSender);
}

QString SpamCheckService::fallbackDomain()
{
    return QString::fromLatin1(MessageToolsSettings::kFallbackDomain);
}

QList<SenderAccountModel> SpamCheckService::loadSenders()
{
    try {
        QList<SenderAccountModel> senders;
        const DbRows rows = m_database.database().rawQuery(
            QStringLiteral("SELECT * FROM AC01_ACCOUNT_MITTENTI ORDER BY AC01_NOME_CONFIGURAZIONE ASC"));
        for (const DbRow &row : rows)
            senders.append(SenderAccountModel::fromMap(row));
        return senders;
    } catch (const std::exception &error) {
        // Without the accounts the check still runs, from the user's or the fallback address.
        Log::dev(QStringLiteral("Errore lettura account mittenti per lo spam check: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

QCoro::Task<QString> SpamCheckService::initialSender(QList<SenderAccountModel> senders)
{
    // Only the first account is considered. If its address is blank, the search moves on to the
    // user's identity, not to the second account.
    QString candidate = senders.isEmpty() ? QString() : senders.first().emailMittente.trimmed();
    if (candidate.isEmpty()) {
        try {
            const std::optional<QString> own = co_await m_identity.getEmail();
            if (own && own->contains(QLatin1Char('@')))
                candidate = own->trimmed();
        } catch (...) {
            // No address of the user's own: the fallback below.
        }
    }
    if (candidate.contains(QLatin1Char('<')) && candidate.contains(QLatin1Char('>'))) {
        // Takes what stands in the first pair of brackets, so "Name <a@b>" gives "a@b". With
        // nothing between the brackets there is no match and the candidate stays as it is.
        static const QRegularExpression bracketed(QStringLiteral("<([^>]+)>"));
        if (const QRegularExpressionMatch match = bracketed.match(candidate); match.hasMatch())
            candidate = match.captured(1);
    }
    candidate = candidate.remove(QLatin1Char('"')).trimmed();
    // This also catches an account address without "@", which the first step accepted unchecked:
    // "info" ends as the fallback sender.
    if (candidate.isEmpty() || !candidate.contains(QLatin1Char('@')))
        candidate = fallbackSender();
    co_return candidate;
}

std::optional<QString> SpamCheckService::inlineImagesRefusal(const QString &kind, const QString &html)
{
    // Asks the same test and message as the sending service, so both give one verdict on a given
    // account kind and HTML.
    if (SendingService::isBlockedForInlineImages(kind, html))
        return SendingService::inlineImagesBlockedMessage();
    return std::nullopt;
}

QString SpamCheckService::formatRfc2822Date(const QDateTime &time)
{
    // The mail date format wants these English abbreviations whatever the interface language,
    // hence fixed tables instead of a locale.
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    // The sign is set apart before dividing so that hours and minutes both come out positive:
    // -12600 seconds is -210 minutes, whose absolute value splits into 3 and 30, written "-0330".
    const int offsetMinutes = local.offsetFromUtc() / 60;
    const int absolute = std::abs(offsetMinutes);
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(days[date.dayOfWeek() - 1]), twoDigits(date.day()),
             QLatin1String(months[date.month() - 1]), QString::number(date.year()), twoDigits(clock.hour()),
             twoDigits(clock.minute()), twoDigits(clock.second()),
             offsetMinutes < 0 ? QStringLiteral("-") : QStringLiteral("+"), twoDigits(absolute / 60),
             twoDigits(absolute % 60));
}

QString SpamCheckService::unsubscribeUrl(const QString &trackingBaseUrl) const
{
    // Only the host and port survive from the tracking address; the scheme becomes https and the
    // path is replaced. Without an explicit port, port() gives -1, and setting -1 leaves the new
    // address without one too.
    const QUrl tracking(trackingBaseUrl);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(tracking.host());
    url.setPort(tracking.port());
    url.setPath(QStringLiteral("/un/test-token/"));
    return url.toString();
}

QString SpamCheckService::buildRawEmail(const QString &senderEmail, const QString &subject, const QString &html,
                                        const QDateTime &now) const
{
    // One timestamp feeds both the boundary and the Message-ID, so messages built at different
    // milliseconds differ in both.
    const QString ms = QString::number(now.toMSecsSinceEpoch());
    const QString boundary = QStringLiteral("NS_PART_") + ms;
    const QString sender = senderEmail.isEmpty() ? fallbackSender() : senderEmail;
    // The domain after the last "@" is used again for the recipient and the Message-ID: "a@b"
    // gives "b". Only an address without "@" takes the fallback domain.
    const qsizetype at = sender.lastIndexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? sender.mid(at + 1).trimmed() : fallbackDomain();
    const QString shownSubject = subject.trimmed().isEmpty() ? QStringLiteral("Newsletter") : subject.trimmed();
    // The order is part of the format. The first empty line ends the message headers, and the one
    // after each part's Content-Type ends that part's headers. Plain text precedes HTML because
    // the last part of multipart/alternative is the preferred one. The boundary with a trailing
    // "--" closes the message, and the final empty entry makes the join end in CRLF.
    const QStringList lines{
        QStringLiteral("From: <") + sender + QLatin1Char('>'),
        QStringLiteral("To: <destinatario@") + domain + QLatin1Char('>'),
        QStringLiteral("Date: ") + formatRfc2822Date(now),
        QStringLiteral("Message-ID: <") + ms + QLatin1Char('@') + domain + QLatin1Char('>'),
        QStringLiteral("Subject: ") + shownSubject,
        QStringLiteral("List-Unsubscribe: <") + unsubscribeUrl(m_options().trackingBaseUrl) + QLatin1Char('>'),
        QStringLiteral("List-Unsubscribe-Post: List-Unsubscribe=One-Click"),
        QStringLiteral("MIME-Version: 1.0"),
        QStringLiteral("Content-Type: multipart/alternative; boundary=") + boundary,
        QString(),
        QStringLiteral("--") + boundary,
        QStringLiteral("Content-Type: text/plain; charset=utf-8"),
        QString(),
        EmailHtmlGenerator::htmlToPlainText(html),
        QString(),
        QStringLiteral("--") + boundary,
        QStringLiteral("Content-Type: text/html; charset=utf-8"),
        QString(),
        html,
        QString(),
        QStringLiteral("--") + boundary + QStringLiteral("--"),
        QString(),
    };
    return lines.join(QStringLiteral("\r\n"));
}

SpamCheckResult SpamCheckService::readReply(const QByteArray &body)
{
    const OrderedJson reply = Json::parse(body);
    if (!reply.is_object())
        throw AppException(I18n::tr(QStringLiteral("Risposta del servizio antispam non valida.")));
    SpamCheckResult result;
    // A missing or unreadable score is no failure: an empty object reads as score 0 with no rules.
    result.score = numberOf(reply, "score");
    if (const auto rules = reply.find("rules"); rules != reply.end() && rules->is_array()) {
        for (const OrderedJson &rule : *rules) {
            if (!rule.is_object())
                continue;
            const auto description = rule.find("description");
            // Rules keep the reply's order, and one without a description still counts, with empty
            // text.
            result.rules.append({numberOf(rule, "score"),
                                 description == rule.end() || description->is_null()
                                     ? QString()
                                     : (description->is_string() ? Json::qstr(description->get<std::string>())
                                                                 : QString::fromUtf8(Json::dump(*description)))});
        }
    }
    return result;
}

// A network failure, a status other than 200 and an unreadable reply all count as a failed attempt
// and lead to the same retry. The first readable reply returns at once; after two failures the
// outcome has no result and carries the text of the second failure. The texts are taken by value
// because they are needed again after the coroutine has been suspended.
QCoro::Task<SpamCheckOutcome> SpamCheckService::check(QString senderEmail, QString subject, QString html,
                                                      std::function<void()> beforeRetry)
{
    SpamCheckOutcome outcome;
    // Read once, so both attempts share the address, timeout and delay even if a setting changes
    // during the pause.
    const SpamCheckOptions options = m_options();
    QString base = options.baseUrl.toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (attempt == 2) {
            // The callback is optional, and calling an empty std::function would throw.
            if (beforeRetry)
                beforeRetry();
            // With the default options, the waiting comes to at most about 29.5 seconds: 14 for
            // each attempt and 1.5 between them.
            co_await m_clock.sleep(options.retryDelay);
        }
        OrderedJson body = OrderedJson::object();
        // Built inside the loop, after the pause, so the second attempt carries its own date,
        // boundary and Message-ID.
        body["email"] = Json::str(buildRawEmail(senderEmail, subject, html, m_clock.now()));
        body["options"] = "long";
        HttpRequest request = HttpRequest::postJson(QUrl(base + QStringLiteral("/filter")), body);
        request.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
        request.timeoutMs = options.timeoutMs;
        const HttpResponse response = co_await m_http.send(std::move(request));
        if (!response.received()) {
            outcome.failure = response.errorText;
        } else if (response.status != 200) {
            outcome.failure = QStringLiteral("HTTP %1").arg(response.status);
        } else {
            try {
                outcome.result = readReply(response.body);
                // Removes the text left by a failed first attempt, so a success on the second does
                // not return with an old failure.
                outcome.failure.clear();
                co_return outcome;
            } catch (const std::exception &error) {
                outcome.failure = QString::fromUtf8(error.what());
            }
        }
        // Reached only by a failed attempt, since a success has already returned.
        Log::dev(QStringLiteral("Errore spam check (tentativo %1): %2").arg(attempt).arg(outcome.failure));
    }
    co_return outcome;
}
