// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/tracking_links.h"

#include "core/foundation/caseless_find.h"
#include "core/foundation/setting_keys.h"
#include "core/constants/tracking_defaults.h"
#include "core/foundation/setting_text.h"
#include "core/net/http_client.h"
#include "core/foundation/log.h"

#include <QCryptographicHash>
#include <QRegularExpression>

// Builds the addresses, tokens and HTML fragments that connect a sent message with the tracking
// server, and reports the start of a campaign to it. Everything rests on four settings: a base
// address, cleaned once in the constructor so that paths can be appended to it, and one salt for
// each kind of token. rewriteClicks takes a whole message, sends its web links through the
// redirect address, leaves unsubscribe links alone and adds a hidden link before the closing tag.
// The methods do not change the settings after construction.
TrackingSettings TrackingSettings::defaults()
{
    return {QString::fromLatin1(TrackingDefaults::kBaseUrl), QString::fromLatin1(TrackingDefaults::kSaltWeb),
            QString::fromLatin1(TrackingDefaults::kSaltNative), QString::fromLatin1(TrackingDefaults::kSaltTracking)};
}

TrackingSettings TrackingSettings::fromPreferences()
{
    using namespace SettingKeys;
    const TrackingSettings fallback = defaults();
    return {settingText(trackingBaseUrl, fallback.baseUrl), settingText(trackingSaltWeb, fallback.saltWeb),
            settingText(trackingSaltNative, fallback.saltNative), settingText(trackingSaltTracking, fallback.saltTracking)};
}

TrackingLinks::TrackingLinks(TrackingSettings settings)
    : m_settings(std::move(settings))
{
    // Spaces go first, otherwise a slash followed by a space would escape the loop. The loop
    // removes repeated slashes, so "host//" becomes "host" and an appended "/rd/" never yields a
    // double slash.
    m_settings.baseUrl = m_settings.baseUrl.trimmed();
    while (m_settings.baseUrl.endsWith(QLatin1Char('/')))
        m_settings.baseUrl.chop(1);
}

QString TrackingLinks::nilGuid()
{
    return QStringLiteral("00000000-0000-0000-0000-000000000000");
}

// The row id fills the last group as 12 hexadecimal digits: row 255 ends in 0000000000ff. Row 0
// would give the nil GUID, which canMakeTokens refuses.
QString TrackingLinks::fallbackGuid(qint64 rowId)
{
    return QStringLiteral("00000000-0000-0000-0000-") + QStringLiteral("%1").arg(rowId, 12, 16, QLatin1Char('0'));
}

bool TrackingLinks::canMakeTokens(const QString &userGuid, const QString &contactGuid)
{
    return userGuid != nilGuid() && contactGuid != nilGuid();
}

QString TrackingLinks::kindWord(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Web:
        return QStringLiteral("WEB");
    case TokenKind::Native:
        return QStringLiteral("NATIVE");
    case TokenKind::Tracking:
        return QStringLiteral("TRACKING");
    }
    // Reached only by a value outside the enumerators; each of them returns above.
    return {};
}

// A marker counts anywhere in the address, whatever its case, so an ordinary page with
// "unsubscribe" in its path also stays untracked. "/un/" recognises the links made by
// unsubscribeUrl.
bool TrackingLinks::isUnsubscribeUrl(const QString &url)
{
    const QString lower = url.toLower();
    static const char *const markers[] = {"/un/", "unsubscribe", "disiscri", "cancellami",
                                          "cancellazione", "opt-out", "optout"};
    for (const char *marker : markers) {
        if (lower.contains(QLatin1String(marker)))
            return true;
    }
    return lower.startsWith(QLatin1String("mailto:"));
}

QString TrackingLinks::base64Url(const QByteArray &bytes)
{
    // The URL alphabet uses - and _ in place of + and /, so the text cannot break a path into
    // extra segments. Trailing = padding is kept.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QString TrackingLinks::salt(TokenKind kind) const
{
    switch (kind) {
    case TokenKind::Web:
        return m_settings.saltWeb;
    case TokenKind::Native:
        return m_settings.saltNative;
    case TokenKind::Tracking:
        return m_settings.saltTracking;
    }
    return {};
}

// The plain text is user|contact|KIND|digest, and the whole of it is encoded. The digest is the
// MD5 in hexadecimal of user, contact and salt joined without separators. The salt itself does not
// appear in the token, and the order of the parts must stay fixed for the digest to be
// reproducible.
QString TrackingLinks::token(TokenKind kind, const QString &userGuid, const QString &contactGuid) const
{
    const QByteArray digest =
        QCryptographicHash::hash((userGuid + contactGuid + salt(kind)).toUtf8(), QCryptographicHash::Md5).toHex();
    const QString plain = userGuid + QLatin1Char('|') + contactGuid + QLatin1Char('|') + kindWord(kind)
                          + QLatin1Char('|') + QString::fromLatin1(digest);
    return base64Url(plain.toUtf8());
}

QString TrackingLinks::openPixelUrl(const QString &user, const QString &campaign, const QString &contact) const
{
    return m_settings.baseUrl + QStringLiteral("/rd/") + user + QLatin1Char('/') + campaign + QLatin1Char('/')
           + contact + QStringLiteral(".png");
}

QString TrackingLinks::clickRedirectUrl(const QString &user, const QString &campaign, const QString &contact,
                                        const QString &target) const
{
    // The target is encoded so that its own ? and & cannot mix with those of the redirect address.
    return m_settings.baseUrl + QStringLiteral("/go/") + user + QLatin1Char('/') + campaign + QLatin1Char('/')
           + contact + QStringLiteral("/?url=") + base64Url(target.toUtf8());
}

QString TrackingLinks::unsubscribeUrl(const QString &token) const
{
    return m_settings.baseUrl + QStringLiteral("/un/") + token + QLatin1Char('/');
}

QString TrackingLinks::trapTargetUrl() const
{
    return m_settings.baseUrl + QStringLiteral("/hp/?__zub_hp=1");
}

QString TrackingLinks::listUnsubscribeValue(const QString &nativeToken) const
{
    // The List-Unsubscribe header expects its address between angle brackets.
    return QLatin1Char('<') + unsubscribeUrl(nativeToken) + QLatin1Char('>');
}

QString TrackingLinks::listUnsubscribePostValue()
{
    return QStringLiteral("List-Unsubscribe=One-Click");
}

QString TrackingLinks::openPixelHtml(const QString &user, const QString &campaign, const QString &contact) const
{
    return QStringLiteral(R"(<img src="%1" width="1" height="1" alt="" style="display:none;" />)")
        .arg(openPixelUrl(user, campaign, contact));
}

QString TrackingLinks::trapBlockHtml(const QString &user, const QString &campaign, const QString &contact) const
{
    // Several hiding rules are combined, mso-hide being the one for Outlook. tabindex -1 keeps
    // keyboard users from landing on the link. Its target passes through the click redirect like
    // any other link.
    return QStringLiteral(
               R"(<div style="display:none!important;visibility:hidden!important;opacity:0!important;)"
               R"(font-size:0!important;height:0!important;width:0!important;line-height:0!important;)"
               R"(overflow:hidden!important;mso-hide:all;"><a href="%1" tabindex="-1" rel="nofollow">&nbsp;</a></div>)")
        .arg(clickRedirectUrl(user, campaign, contact, trapTargetUrl()));
}

QString TrackingLinks::rewriteClicks(const QString &html, const QString &user, const QString &campaign,
                                     const QString &contact) const
{
    // Takes either quote character and ends the address at the next quote of either kind. Only
    // http and https match, so mailto links and anchors stay as they are.
    static const QRegularExpression link(QStringLiteral(R"(href\s*=\s*["'](https?://[^"']*)["'])"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(html.size() + html.size() / 4);
    qsizetype copiedUpTo = 0;
    auto it = link.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString target = match.captured(1);
        // copiedUpTo is not moved, so the skipped link is copied unchanged along with the next
        // stretch of text.
        if (isUnsubscribeUrl(target))
            continue;
        out += QStringView(html).mid(copiedUpTo, match.capturedStart() - copiedUpTo);
        out += QStringLiteral("href=\"") + clickRedirectUrl(user, campaign, contact, target) + QLatin1Char('"');
        copiedUpTo = match.capturedEnd();
    }
    out += QStringView(html).mid(copiedUpTo);
    // The hidden link is added after the rewriting, so it is not redirected twice. It is added
    // even when the message has no links.
    return insertAtClosingPoint(out, trapBlockHtml(user, campaign, contact));
}

QString TrackingLinks::insertAtClosingPoint(const QString &html, const QString &block)
{
    // The block goes before the first </body>, else before </html>, else at the end, so fragments
    // without either tag work too.
    qsizetype at = findCaseless(html, u"</body>");
    if (at < 0)
        at = findCaseless(html, u"</html>");
    if (at < 0)
        return html + block;
    QString out = html;
    out.insert(at, block);
    return out;
}

// A failed notice is only logged: neither a missing response nor a standard exception from the
// request reaches the caller.
QCoro::Task<> TrackingLinks::notifyCampaignStart(HttpClient &http, const QString &userGuid,
                                                 const QString &campaignGuid, int timeoutMs) const
{
    OrderedJson body = OrderedJson::object();
    body["userGuid"] = Json::str(userGuid);
    body["campaignGuid"] = Json::str(campaignGuid);
    HttpRequest request = HttpRequest::postJson(QUrl(m_settings.baseUrl + QStringLiteral("/wr-camp/")), body);
    // Assigning the list replaces any headers the request already had.
    request.headers = {qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8"))};
    request.timeoutMs = timeoutMs;
    try {
        const HttpResponse response = co_await http.send(std::move(request));
        if (!response.received())
            Log::dev(QStringLiteral("Errore tracciamento inizio campagna API /wr-camp/: ") + response.errorText);
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Errore tracciamento inizio campagna API /wr-camp/: ")
                 + QString::fromUtf8(error.what()));
    }
}
