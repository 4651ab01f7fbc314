// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/tracking_links.h"
#include "core/net/http_client.h"
#include "support/http_peer.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

// The user and contact GUIDs are each 36 characters long, and the padding test below computes its
// Base64 length from that, so replacements must keep the same length.
const QString kUser = QStringLiteral("6f1c1b52-3a8e-4d1e-9a55-0c2f4a7e9b11");
const QString kCampaign = QStringLiteral("a3d0e6f2-1111-4c5d-8e9f-000000000abc");
const QString kContact = QStringLiteral("0b6e2d44-2222-4a3b-9c8d-7e6f5a4b3c2d");

// The base address ends in a slash while the expected addresses show a single one before "rd",
// "un" and "go", so joining must not double it. The three salts differ, so a digest made with the
// wrong kind's salt fails the comparison.
TrackingLinks links()
{
    return TrackingLinks({QStringLiteral("https://t.example.org/"), QStringLiteral("W-salt-of-20-chars!!"),
                          QStringLiteral("N-salt-of-23-characters"), QStringLiteral("T-salt-of-25-characters!!")});
}

// Reverses the URL-safe Base64 encoding and reads the bytes as UTF-8, so accented addresses
// survive the round trip as well as plain GUIDs.
QString decodeBase64Url(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding));
}

}

TEST(TrackingLinks, fallbackGuidsPadTheRowIdInHexadecimal)
{
    EXPECT_EQ(TrackingLinks::fallbackGuid(1), QStringLiteral("00000000-0000-0000-0000-000000000001"));
    // 255 becomes "ff": lower-case hexadecimal, padded with zeros inside the last group of twelve
    // digits.
    EXPECT_EQ(TrackingLinks::fallbackGuid(255), QStringLiteral("00000000-0000-0000-0000-0000000000ff"));
    EXPECT_EQ(TrackingLinks::nilGuid(), QStringLiteral("00000000-0000-0000-0000-000000000000"));
}

TEST(TrackingLinks, tokenDecodesToUserContactKindAndSaltedDigest)
{
    const TrackingLinks l = links();
    struct Row { TokenKind kind; const char *word; const char *salt; };
    // Each kind is paired with the word expected in the token and with the salt that links()
    // passes in the matching position.
    const Row rows[] = {{TokenKind::Web, "WEB", "W-salt-of-20-chars!!"},
                        {TokenKind::Native, "NATIVE", "N-salt-of-23-characters"},
                        {TokenKind::Tracking, "TRACKING", "T-salt-of-25-characters!!"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.word);
        const QString token = l.token(row.kind, kUser, kContact);
        // These two characters belong to standard Base64, and a "/" would split the token when it
        // is used as a path segment.
        EXPECT_FALSE(token.contains(QLatin1Char('+')) || token.contains(QLatin1Char('/')));
        const QStringList fields = decodeBase64Url(token).split(QLatin1Char('|'));
        // A fatal assertion, because the lines below index the list. GUIDs, kind words and
        // hexadecimal digits contain no "|", so a well-formed token splits into exactly four
        // fields.
        ASSERT_EQ(fields.size(), 4);
        EXPECT_EQ(fields[0], kUser);
        EXPECT_EQ(fields[1], kContact);
        EXPECT_EQ(fields[2], QLatin1String(row.word));
        // The digest covers user, contact and salt joined without separators. The kind word is not
        // hashed; it influences the digest through the choice of salt.
        const QByteArray digest =
            QCryptographicHash::hash((kUser + kContact + QLatin1String(row.salt)).toUtf8(), QCryptographicHash::Md5).toHex();
        EXPECT_EQ(fields[3], QString::fromLatin1(digest));
    }
}

TEST(TrackingLinks, tokensKeepTheirPaddingAndDependOnTheContactOnly)
{
    const TrackingLinks l = links();
    // 36 + 1 + 36 + 1 + 3 + 1 + 32 = 110 bytes: 110 mod 3 = 2, so one "=" pads the Base64 text.
    const QString web = l.token(TokenKind::Web, kUser, kContact);
    EXPECT_TRUE(web.endsWith(QLatin1Char('=')));
    // Equal input must give an equal token, so no time or random value may enter it.
    EXPECT_EQ(web, l.token(TokenKind::Web, kUser, kContact));
    EXPECT_NE(web, l.token(TokenKind::Web, kUser, TrackingLinks::fallbackGuid(7)));
    EXPECT_NE(web, l.token(TokenKind::Native, kUser, kContact));
    // A nil GUID on either side rules tokens out, while a fallback GUID built from a row id is
    // accepted although it differs from nil by a single digit here.
    EXPECT_FALSE(TrackingLinks::canMakeTokens(TrackingLinks::nilGuid(), kContact));
    EXPECT_FALSE(TrackingLinks::canMakeTokens(kUser, TrackingLinks::nilGuid()));
    EXPECT_TRUE(TrackingLinks::canMakeTokens(kUser, TrackingLinks::fallbackGuid(3)));
}

TEST(TrackingLinks, addressesFollowTheServerForms)
{
    const TrackingLinks l = links();
    EXPECT_EQ(l.openPixelUrl(kUser, kCampaign, kContact),
              QStringLiteral("https://t.example.org/rd/") + kUser + QLatin1Char('/') + kCampaign + QLatin1Char('/') + kContact
                  + QStringLiteral(".png"));
    // The token goes into the path as it is, with its "=" not percent-encoded, and a slash closes
    // the address.
    EXPECT_EQ(l.unsubscribeUrl(QStringLiteral("TOK=")), QStringLiteral("https://t.example.org/un/TOK=/"));
    // The List-Unsubscribe mail header takes its address in angle brackets; the fixed value
    // checked next belongs to the companion header for one-click unsubscribing.
    EXPECT_EQ(l.listUnsubscribeValue(QStringLiteral("TOK=")), QStringLiteral("<https://t.example.org/un/TOK=/>"));
    EXPECT_EQ(TrackingLinks::listUnsubscribePostValue(), QStringLiteral("List-Unsubscribe=One-Click"));
    EXPECT_EQ(l.openPixelHtml(kUser, kCampaign, kContact),
              QStringLiteral("<img src=\"") + l.openPixelUrl(kUser, kCampaign, kContact)
                  + QStringLiteral("\" width=\"1\" height=\"1\" alt=\"\" style=\"display:none;\" />"));
    const QString trap = l.trapBlockHtml(kUser, kCampaign, kContact);
    EXPECT_TRUE(trap.startsWith(QStringLiteral("<div style=\"display:none!important;")));
    EXPECT_TRUE(trap.contains(QStringLiteral("mso-hide:all;\"><a href=\"https://t.example.org/go/")));
    EXPECT_TRUE(trap.endsWith(QStringLiteral("\" tabindex=\"-1\" rel=\"nofollow\">&nbsp;</a></div>")));
    // Takes everything after "?url=" up to the next double quote, which ends the href. The
    // URL-safe alphabet has no quote, so the encoded address comes out whole.
    const QString encodedTrap = trap.section(QStringLiteral("?url="), 1).section(QLatin1Char('"'), 0, 0);
    EXPECT_EQ(decodeBase64Url(encodedTrap), QStringLiteral("https://t.example.org/hp/?__zub_hp=1"));
}

TEST(TrackingLinks, clickRewritingRedirectsOrdinaryLinksOnly)
{
    const TrackingLinks l = links();
    const QString target = QStringLiteral("https://shop.example.org/città?a=1&amp;b=ü");
    // The first link mixes an upper-case attribute, spaces around "=" and single quotes, so
    // matching must accept all three. The links from "three" on, and the image, have to come
    // through unchanged.
    const QString html = QStringLiteral("<html><body>"
                                        "<a HREF = 'HTTPS://Example.org/Page'>one</a>"
                                        "<a href=\"") + target + QStringLiteral("\">two</a>"
                                        "<a href=\"https://x.example.org/Unsubscribe?id=1\">three</a>"
                                        "<a href=\"https://t.example.org/un/TOKEN=/\">four</a>"
                                        "<a href=\"mailto:info@example.org\">five</a>"
                                        "<a href=\"#top\">six</a>"
                                        "<img src=\"https://example.org/logo.png\">"
                                        "</body></html>");
    // The last check compares the trap block with its plain form, so the rewriting must not wrap
    // the trap's own link a second time.
    const QString out = l.rewriteClicks(html, kUser, kCampaign, kContact);

    const QString prefix = QStringLiteral("href=\"https://t.example.org/go/") + kUser + QLatin1Char('/') + kCampaign
                           + QLatin1Char('/') + kContact + QStringLiteral("/?url=");
    // The attribute comes out as lower-case href with double quotes, but the address keeps its
    // original capitals inside the encoding.
    EXPECT_TRUE(out.contains(prefix + TrackingLinks::base64Url("HTTPS://Example.org/Page") + QStringLiteral("\">one")));
    // The address is encoded exactly as it stands in the HTML: "&amp;" is not turned into "&", and
    // "à" and "ü" go in as UTF-8 bytes.
    EXPECT_TRUE(out.contains(prefix + TrackingLinks::base64Url(target.toUtf8()) + QStringLiteral("\">two")));
    EXPECT_EQ(decodeBase64Url(TrackingLinks::base64Url(target.toUtf8())), target);
    for (const char *kept : {"<a href=\"https://x.example.org/Unsubscribe?id=1\">three",
                             "<a href=\"https://t.example.org/un/TOKEN=/\">four", "<a href=\"mailto:info@example.org\">five",
                             "<a href=\"#top\">six", "<img src=\"https://example.org/logo.png\">"}) {
        SCOPED_TRACE(kept);
        EXPECT_TRUE(out.contains(QString::fromUtf8(kept)));
    }
    // This search is case-sensitive, so it shows that the old attribute was replaced and not left
    // beside the new one.
    EXPECT_FALSE(out.contains(QStringLiteral("HREF")));
    // The trap block sits before </body>.
    EXPECT_TRUE(out.endsWith(l.trapBlockHtml(kUser, kCampaign, kContact) + QStringLiteral("</body></html>")));
}

TEST(TrackingLinks, closingPointPrefersBodyThenHtmlThenTheEnd)
{
    struct Row { const char *name; const char *html; const char *expected; };
    // "[B]" marks where the block lands. A body end tag wins over an html one, the first match
    // counts, and the tag keeps its own capitals; with neither tag the block is appended.
    const Row rows[] = {{"body any case", "<html><BODY>x</Body></html>", "<html><BODY>x[B]</Body></html>"},
                        {"only html", "<html>x</HTML>", "<html>x[B]</HTML>"},
                        {"neither", "<p>x</p>", "<p>x</p>[B]"},
                        {"first body", "a</body>b</body>", "a[B]</body>b</body>"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TrackingLinks::insertAtClosingPoint(QString::fromUtf8(row.html), QStringLiteral("[B]")),
                  QString::fromUtf8(row.expected));
    }
}

TEST(TrackingLinks, unsubscribeAddressesAreRecognised)
{
    for (const char *url : {"https://a.it/UN/x", "https://a.it/Unsubscribe", "https://a.it/disiscriviti",
                            "https://a.it/cancellami", "https://a.it/cancellazione", "https://a.it/opt-out",
                            "https://a.it/OptOut", "MAILTO:x@a.it"}) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(TrackingLinks::isUnsubscribeUrl(QString::fromUtf8(url)));
    }
    // "/uno/" begins like "/un/" but is a different segment, so a match on "/un" alone would
    // wrongly spare this link from click tracking.
    EXPECT_FALSE(TrackingLinks::isUnsubscribeUrl(QStringLiteral("https://a.it/uno/news")));
}

TEST(TrackingLinks, campaignStartNoticePostsBothGuids)
{
    HttpPeer peer;
    HttpClient http;
    // The salts are left empty because the notice sends the two GUIDs in clear and no token.
    const TrackingLinks l({peer.url().toString(), {}, {}, {}});
    QCoro::waitFor(l.notifyCampaignStart(http, kUser, kCampaign));
    const auto request = peer.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/wr-camp/");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=UTF-8");
    // The body is compared as exact text, so key order and the absence of spaces count.
    EXPECT_EQ(request.body, "{\"userGuid\":\"" + kUser.toStdString() + "\",\"campaignGuid\":\"" + kCampaign.toStdString() + "\"}");
}

TEST(TrackingLinks, campaignStartNoticeGivesUpAtItsTimeoutWithoutThrowing)
{
    HttpPeer peer;
    peer.setHandler([](const HttpPeer::Recorded &) {
        HttpPeer::Reply reply;
        // The reply comes after 1500 ms and the call gives up at 200 ms. The 1200 ms limit below
        // lies between them: waiting for the reply would fail it, while a slow machine still has a
        // second to spare.
        reply.delayMs = 1500;
        return reply;
    });
    HttpClient http;
    const TrackingLinks l({peer.url().toString(), {}, {}, {}});
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_NO_THROW(QCoro::waitFor(l.notifyCampaignStart(http, kUser, kCampaign, 200)));
    EXPECT_LT(elapsed.elapsed(), 1200);
}
