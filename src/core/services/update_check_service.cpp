// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/update_check_service.h"

#include "core/constants/app_constants.h"
#include "core/l10n/i18n.h"
#include "core/net/http_client.h"
#include "core/foundation/log.h"
#include "core/services/app_services.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Asks the product site for its current version and emits a translated notice when that version
// beats the application's own. Control runs from checkServer, which fetches and validates the
// reply, to check, which filters and announces, with isNewer comparing the numbers cut out of both
// versions. The last announced version is kept between calls, so check can run again without
// repeating a notice. The download page is a separate path whose address depends on the current
// language.
QList<int> versionNumbers(const QString &version)
{
    QList<int> numbers;
    for (const QString &piece : version.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.')))
        numbers.append(piece.trimmed().toInt()); // not a number: 0
    return numbers;
}

// The body as text in the charset the response declares (UTF-8 when it names none or an unknown one).
QByteArray bodyAsUtf8(const HttpResponse &response)
{
    // The header value text/html; charset="ISO-8859-1" captures ISO-8859-1: the quotes are
    // optional, and the name ends at a quote, semicolon or space.
    static const QRegularExpression charset(QStringLiteral(R"(charset\s*=\s*"?([^";\s]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = charset.match(QString::fromLatin1(response.header("Content-Type")));
    if (!match.hasMatch())
        return response.body;
    QStringDecoder decoder(match.captured(1).toLatin1().constData());
    if (!decoder.isValid())
        return response.body;
    return QString(decoder.decode(response.body)).toUtf8();
}

}

UpdateCheckService &UpdateCheckService::instance()
{
    return AppServices::current().updateCheck();
}

// A null client selects the shared one. The pointer is kept but not owned, so a client passed in
// must outlive the service.
UpdateCheckService::UpdateCheckService(QUrl productSite, HttpClient *client, int timeoutMs)
    : m_productSite(std::move(productSite))
    , m_client(client ? client : &HttpClient::shared())
    , m_timeoutMs(timeoutMs)
{
}

QString UpdateCheckService::defaultProductSite()
{
    return AppConstants::productSiteItalian;
}

QUrl UpdateCheckService::endpoint() const
{
    // The leading slash makes this path replace whatever path the site address has instead of
    // extending it.
    return m_productSite.resolved(QUrl(QStringLiteral("/api/v5/GetVersion.php")));
}

QCoro::Task<> UpdateCheckService::checkServer()
{
    const QUrl url = endpoint();
    try {
        HttpRequest request = HttpRequest::get(url);
        request.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
        request.timeoutMs = m_timeoutMs;
        const HttpResponse response = co_await m_client->send(std::move(request));
        if (!response.received()) {
            // The error text already names the address.
            Log::dev(QStringLiteral("UpdateCheckService: %1").arg(response.errorText));
            co_return;
        }
        const auto result = Json::tryParse(bodyAsUtf8(response));
        // The object test must come before value(), which throws on other JSON types. A missing ok
        // reads as null, and neither null, 1 nor the string "true" equals the boolean true, so
        // such replies are logged as invalid.
        if (response.status == 200 && result && result->is_object() && result->value("ok", OrderedJson()) == true) {
            OrderedJson latest = OrderedJson::object();
            latest["latest_version"] = result->value("version", OrderedJson());
            check(latest);
            co_return;
        }
        Log::dev(QStringLiteral("UpdateCheckService: risposta non valida da %1\n  HTTP %2\n  Risposta: %3")
                     .arg(url.toString())
                     .arg(response.status)
                     .arg(QString::fromUtf8(response.body)));
    } catch (const std::exception &e) {
        Log::dev(QStringLiteral("UpdateCheckService: errore chiamando %1: %2").arg(HttpClient::safeUrl(url), QString::fromUtf8(e.what())));
    }
}

void UpdateCheckService::check(const OrderedJson &result)
{
    const auto it = result.find("latest_version");
    QString latest;
    // A version sent as a JSON number still works: 7 is dumped as the text 7 and compares like
    // 7.0.0. A missing or null one leaves the text empty, and nothing is announced.
    if (it != result.end() && !it->is_null())
        latest = it->is_string() ? Json::qstr(it->get<std::string>()) : Json::qstr(it->dump());
    latest = latest.trimmed();
    if (latest.isEmpty() || !isNewer(latest) || latest == m_announced)
        return;
    // Recorded before the signal, so a directly connected slot that calls check again with the
    // same version gets no second notice.
    m_announced = latest;
    Q_EMIT updateAvailable(I18n::tr(QStringLiteral("È disponibile la nuova versione {version} di Corvane."),
                                    {{QStringLiteral("version"), AppConstants::shortVersion(latest)}}),
                           I18n::tr(QStringLiteral("Scarica")));
}

bool UpdateCheckService::isNewer(const QString &remote)
{
    const QList<int> theirs = versionNumbers(remote);
    const QList<int> ours = versionNumbers(AppConstants::appVersion);
    for (int i = 0; i < 3; ++i) {
        // The first differing pair decides, as numbers and not as text: 2.10.0 beats 2.9.5 because
        // 10 > 9. value(i) gives 0 past the end of the list, so 2.9 equals 2.9.0.
        const int a = theirs.value(i), b = ours.value(i);
        if (a != b)
            return a > b;
    }
    return false;
}

QString UpdateCheckService::downloadPageUrl()
{
    const AppLanguage &language = I18n::instance().currentLanguage();
    if (language.code == QLatin1String("it"))
        return AppConstants::productSiteItalian + QStringLiteral("/download.php");
    return AppConstants::productSiteInternational + QLatin1Char('/') + language.code.toLower() + QStringLiteral("/download/");
}

void UpdateCheckService::openDownloadPage()
{
    const QString url = downloadPageUrl();
    if (!QDesktopServices::openUrl(QUrl(url)))
        Log::dev(QStringLiteral("UpdateCheckService: impossibile aprire %1: the desktop refused the address").arg(url));
}
