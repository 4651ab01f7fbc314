// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>

class HttpClient;

// Where the tracking server lives and the salts that prove to it that a token is ours.
struct TrackingSettings
{
    QString baseUrl; // without a trailing slash
    QString saltWeb;
    QString saltNative;
    QString saltTracking;

    static TrackingSettings defaults();
    // The settings of the application, each falling back to its default when unset or empty.
    static TrackingSettings fromPreferences();
};

// The three kinds of unsubscribe token; the upper-case word travels inside the token.
enum class TokenKind { Web, Native, Tracking };

// Everything a message carries for the tracking server: the open pixel, click redirects, the
// hidden trap link, unsubscribe links and their tokens, and the campaign-start notice.
class TrackingLinks
{
public:
    explicit TrackingLinks(TrackingSettings settings);

    static QString nilGuid();
    // "00000000-0000-0000-0000-" + the row id in lower-case hexadecimal, 12 digits.
    static QString fallbackGuid(qint64 rowId);
    // Tokens exist only for real identities: neither side may be the nil GUID.
    static bool canMakeTokens(const QString &userGuid, const QString &contactGuid);
    static QString kindWord(TokenKind kind);
    static bool isUnsubscribeUrl(const QString &url);
    // Base64url (RFC 4648 URL-safe alphabet) with the trailing "=" kept.
    static QString base64Url(const QByteArray &bytes);

    const TrackingSettings &settings() const { return m_settings; }

    QString token(TokenKind kind, const QString &userGuid, const QString &contactGuid) const;
    QString openPixelUrl(const QString &user, const QString &campaign, const QString &contact) const;
    QString clickRedirectUrl(const QString &user, const QString &campaign, const QString &contact,
                             const QString &target) const;
    QString unsubscribeUrl(const QString &token) const;
    QString trapTargetUrl() const;
    QString listUnsubscribeValue(const QString &nativeToken) const;
    static QString listUnsubscribePostValue();

    QString openPixelHtml(const QString &user, const QString &campaign, const QString &contact) const;
    QString trapBlockHtml(const QString &user, const QString &campaign, const QString &contact) const;

    // Sends every http(s) link of the body, unsubscribe links excepted, through the click
    // redirect, then adds the hidden trap block at the closing point.
    QString rewriteClicks(const QString &html, const QString &user, const QString &campaign,
                          const QString &contact) const;
    // Before the first "</body>", else before the first "</html>", else at the end.
    static QString insertAtClosingPoint(const QString &html, const QString &block);

    // Tells the server that a campaign starts. Waits at most timeoutMs; a failure is only logged.
    QCoro::Task<> notifyCampaignStart(HttpClient &http, const QString &userGuid, const QString &campaignGuid,
                                      int timeoutMs = 10000) const;

private:
    QString salt(TokenKind kind) const;

    TrackingSettings m_settings;
};
