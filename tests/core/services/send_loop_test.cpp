// SPDX-License-Identifier: GPL-3.0-or-later
// The campaign loop against a real SMTP server: what each recipient receives, the outcome rows,
// pausing and resuming, retries, pacing over a fake clock, and the ways a run can end.
#include "send_loop_fixture.h"

#include "core/constants/send_states.h"
#include "support/mime_reader.h"
#include "support/smtp_peer.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace CampaignRows;

namespace {

// The body mixes forms on purpose. {{nome}} and {{CITTA}} are replaced, {{Nome}} has to stay as it
// is, and {{CITTA}} and {{LOCALITA}} both take the recipient's localita. The three links cover the
// three treatments: an ordinary address that click tracking rewrites, and the two unsubscribe
// placeholders, which become signed-up links with a token of their own kind.
const QString kBody = QStringLiteral(
    "<html><body><p>Ciao {{nome}} da {{CITTA}} ({{LOCALITA}}), {{Nome}} resta</p>"
    "<a href=\"https://shop.example.com/offerte\">Offerte</a> "
    "<a href=\"{{UNSUBSCRIBE_URL}}\">Disiscriviti</a> "
    "<a href=\"{{LINK_DISISCRIZIONE_TRACKING}}\">Solo tracciamento</a></body></html>");
// In a subject the contact fields are replaced but the unsubscribe placeholder is left as text, so
// the expected subject still ends in {{UNSUBSCRIBE_URL}}.
const QString kSubject = QStringLiteral("Novità per {{NOME}} a {{citta}} {{UNSUBSCRIBE_URL}}");
// No test here passes this GUID to addCampaign, yet links and the start notice are expected to
// carry it. It has to stay equal to the GUID that a Campaign has by default.
const QString kCampaignGuid = QStringLiteral("5b7c1e0a-3d2f-4a6b-9c8d-7e6f5a4b3c2d");
// The fixture's clock start as the database stores it, with milliseconds. The fake clock stands
// still until a test moves it, so in a run without waits every start, end and send time equals
// this text.
const QString kNineOClock = QStringLiteral("2025-03-05T09:00:00.000");
const QString kBlockedText = QStringLiteral("Non inviato: presente in Block List o Nuove Rimozioni");
// Both footer texts stop right before their "clicca qui" link, so a test can append the expected
// anchor and search for the whole. Neither text occurs in kBody, so finding one means that the
// service added a footer.
const QString kUnsubscribeFooterText = QStringLiteral("Per cancellarti dalla mailing list ");
const QString kTrackingFooterText = QStringLiteral("Per disattivare solo il tracciamento delle aperture ");

// The index is padded to the twelve decimal digits of the last GUID group, so 7 gives a group of
// 000000000007. Each index has its own GUID, which lets a link be traced back to one recipient.
QString contactGuid(int i)
{
    return QStringLiteral("a0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// A mail without an HTML part gives an empty string, so a check for expected text fails with a
// message instead of dereferencing null.
QString htmlOf(const ParsedMail &mail)
{
    const ParsedMail::Part *part = mail.part(QStringLiteral("text/html"));
    return part ? QString::fromUtf8(part->content) : QString();
}

// Reads the SMTP envelope, not the To header, and takes the first address only: the tests rely on
// one recipient per message.
QString recipientOf(const SmtpPeer::Received &message)
{
    return message.envelope.value(QStringLiteral("rcpt_tos")).toArray().at(0).toString();
}

// A missing key starts at 0, so the first copy counts 1. The map keeps its keys sorted, which lets
// a test compare them without knowing in which order the messages arrived.
QMap<QString, int> copiesByRecipient(const SmtpPeer &peer)
{
    QMap<QString, int> copies;
    for (const SmtpPeer::Received &message : peer.messages())
        ++copies[recipientOf(message)];
    return copies;
}

QStringList states(const QList<Outcome> &rows)
{
    QStringList result;
    for (const Outcome &row : rows)
        result << row.state;
    return result;
}

}

// One run over 204 recipients: 200 numbered ones, three spellings of blocked addresses and one
// address from the trash. 204 less 3 blocked gives the 201 messages expected below. The outcome
// rows are checked first, then each numbered recipient's mail, then the single notice to the
// tracking server.
TEST_F(SendLoopTest, campaignReachesEveryUnblockedRecipientPersonalisedAndTracked)
{
    SmtpPeer peer({});
    const qint64 account = addAccount(db(), {.port = peer.port()});
    const qint64 campaign = addCampaign(db(), {.messageId = addMessage(db(), kSubject, kBody),
                                               .accountId = account,
                                               .trackOpens = true,
                                               .trackClicks = true,
                                               .consentOnly = true});
    // The stored contact has spaces and mixed case, and the recipients below spell the same
    // addresses differently, for example with two leading spaces and in capitals. The rows are
    // blocked only if the comparison ignores both case and surrounding spaces.
    addContact(db(), QStringLiteral(" MixedCase@Example.TEST "), DbHelper::blockListFolderId);
    addContact(db(), QStringLiteral("removed@example.test"), DbHelper::newRemovalsFolderId);
    addContact(db(), QStringLiteral("trashed@example.test"), DbHelper::trashFolderId); // the trash blocks nobody
    QList<Recipient> recipients;
    // i % 2 gives odd recipients consent and even ones none. As the campaign is consentOnly, this
    // decides which mails carry the pixel and the tracking footer.
    for (int i = 0; i < 200; ++i)
        recipients.append({.email = QStringLiteral("user%1@example.test").arg(i),
                           .nome = QStringLiteral("Nome%1").arg(i),
                           .localita = QStringLiteral("Città%1").arg(i),
                           .trackingConsent = i % 2,
                           .guid = contactGuid(i)});
    const QStringList blocked{QStringLiteral("mixedcase@example.test"), QStringLiteral("  MIXEDCASE@example.test"),
                              QStringLiteral("Removed@Example.Test ")};
    // Blocked rows go near the front, into the middle and close to the end, so skipping one is
    // tried with sendable recipients on both sides. The numbered addresses come from i and not
    // from the list position, so the insertions do not disturb the checks by number.
    recipients.insert(3, {.email = blocked[0]});
    recipients.insert(100, {.email = blocked[1]});
    recipients.append({.email = blocked[2]});
    recipients.append({.email = QStringLiteral("trashed@example.test")});
    addRecipients(db(), campaign, recipients);

    runToEnd(campaign);

    EXPECT_EQ(campaignState(db(), campaign), CampaignState::completato);
    EXPECT_EQ(campaignValue(db(), campaign, QStringLiteral("IN01_DATA_INIZIO")).toString(), kNineOClock);
    // Start and end agree because this account causes no wait: driveToEnd moves the clock only
    // when a timer is pending.
    EXPECT_EQ(campaignValue(db(), campaign, QStringLiteral("IN01_DATA_FINE")).toString(), kNineOClock);
    EXPECT_EQ(campaignValue(db(), campaign, QStringLiteral("IN01_ID_MITTENTE_AC01")).toLongLong(), account);
    for (const Outcome &row : outcomes(db(), campaign)) {
        SCOPED_TRACE(row.email.toStdString());
        if (blocked.contains(row.email)) {
            EXPECT_EQ(row.state, RecipientState::fallito);
            EXPECT_EQ(row.detail.toString(), kBlockedText);
        } else {
            EXPECT_EQ(row.state, RecipientState::inviato);
            EXPECT_TRUE(row.detail.isNull());
        }
        // A blocked row gets a time as well, so it records when the recipient was dealt with, not
        // only when a message left.
        EXPECT_EQ(row.sentAt.toString(), kNineOClock);
    }

    const QList<SmtpPeer::Received> received = peer.messages();
    ASSERT_EQ(received.size(), 201);
    // Keyed by recipient, so a second copy would overwrite the first. The size check after the
    // loop then shows a duplicate: 201 messages with one address twice would leave 200 entries.
    QHash<QString, ParsedMail> mails;
    for (const SmtpPeer::Received &message : received)
        mails.insert(recipientOf(message), parseMail(message.bytes));
    ASSERT_EQ(mails.size(), 201) << "a recipient received two copies";
    EXPECT_TRUE(mails.contains(QStringLiteral("trashed@example.test")));

    // The expected tokens come from the service's own TrackingLinks. The test therefore checks
    // which kind of token stands in which place, and it needs token() to give the same result for
    // the same arguments.
    const TrackingLinks &links = service->trackingLinks();
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const ParsedMail mail = mails.value(QStringLiteral("user%1@example.test").arg(i));
        const QString html = htmlOf(mail);
        const QString contact = contactGuid(i);
        // The order user, campaign, contact is shared by the click link and the pixel address.
        const QString ids = kUserGuid + QLatin1Char('/') + kCampaignGuid + QLatin1Char('/') + contact;
        EXPECT_EQ(mail.subject, QStringLiteral("Novità per Nome%1 a Città%1 {{UNSUBSCRIBE_URL}}").arg(i));
        EXPECT_TRUE(html.contains(QStringLiteral("Ciao Nome%1 da Città%1 (Città%1), {{Nome}} resta").arg(i)));
        EXPECT_TRUE(html.contains(QStringLiteral("href=\"%1/go/%2/?url=%3\"")
                                      .arg(base(), ids, TrackingLinks::base64Url("https://shop.example.com/offerte"))));
        // The same contact gets three kinds of token: Web for the visible unsubscribe link,
        // Tracking for the link that stops only the tracking, and Native for the List-Unsubscribe
        // header. Swapping two of them would still give a well-formed link, so each is compared in
        // its own place.
        const QString webLink = base() + QStringLiteral("/un/") + links.token(TokenKind::Web, kUserGuid, contact) + '/';
        const QString trackingLink =
            base() + QStringLiteral("/un/") + links.token(TokenKind::Tracking, kUserGuid, contact) + '/';
        EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"%1\">Disiscriviti</a>").arg(webLink)));
        EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"%1\">Solo tracciamento</a>").arg(trackingLink)));
        EXPECT_EQ(mail.header(QStringLiteral("List-Unsubscribe")),
                  QStringLiteral("<%1/un/%2/>").arg(base(), links.token(TokenKind::Native, kUserGuid, contact)));

        // The expected order is body content, pixel, hidden trap, unsubscribe footer, tracking
        // footer, closing tag. indexOf gives -1 for missing text, and the chain of comparisons
        // catches that: the trap must lie beyond a position of at least -1, so it was found, and
        // so were the parts that must lie beyond it. Only the pixel, which stands at the low end
        // of its comparison, needs its own check against 0.
        const qsizetype pixelAt = html.indexOf(QStringLiteral("<img src=\"%1/rd/%2.png\"").arg(base(), ids));
        const qsizetype trapAt = html.indexOf(QStringLiteral("display:none!important"));
        const qsizetype unsubscribeAt = html.indexOf(kUnsubscribeFooterText + QStringLiteral("<a href=\"%1\">clicca qui</a>").arg(webLink));
        const qsizetype trackingAt = html.indexOf(kTrackingFooterText + QStringLiteral("<a href=\"%1\">clicca qui</a>").arg(trackingLink));
        const qsizetype closingAt = html.indexOf(QStringLiteral("</body>"));
        EXPECT_LT(trapAt, unsubscribeAt);
        EXPECT_GT(trapAt, html.indexOf(QStringLiteral("Solo tracciamento</a>")));
        EXPECT_LT(unsubscribeAt, closingAt);
        if (i % 2 == 1) { // consent to tracking: the pixel and the tracking footer
            EXPECT_GE(pixelAt, 0);
            EXPECT_LT(pixelAt, trapAt);
            EXPECT_GT(trackingAt, unsubscribeAt);
            EXPECT_LT(trackingAt, closingAt);
        } else {
            // Without consent both the pixel and the tracking footer are left out, while the
            // checks above still require the trap and the unsubscribe footer.
            EXPECT_FALSE(html.contains(QStringLiteral("/rd/")));
            EXPECT_FALSE(html.contains(kTrackingFooterText));
        }
    }

    // One notice for the whole run of 201 messages: it announces the campaign and is not repeated
    // for each recipient.
    const std::vector<HttpPeer::Recorded> notices = tracking.requests();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].method, "POST");
    EXPECT_EQ(notices[0].path, "/wr-camp/");
    const QJsonObject notice = QJsonDocument::fromJson(QByteArray::fromStdString(notices[0].body)).object();
    EXPECT_EQ(notice.value(QStringLiteral("userGuid")).toString(), kUserGuid);
    EXPECT_EQ(notice.value(QStringLiteral("campaignGuid")).toString(), kCampaignGuid);
}

// Each row changes one thing from a tracked campaign with both footers and the header on.
TEST_F(SendLoopTest, messageFollowsTheSettingsTheIdentityAndTheBody)
{
    // The defaults are the baseline campaign, so a row names only what it changes. Designated
    // initialisers must follow the order of declaration, so a new field has to be placed with the
    // rows below in mind.
    struct Row
    {
        const char *name;
        QString userGuid = kUserGuid;
        bool headerOn = true;
        bool footersOn = true;
        bool trackOpens = true;
        QString body = kBody;
        bool nullGuids = false;
        // {base}, {user}, {campaign} and {contact} stand for the values of the row's message.
        QStringList present = {};
        QStringList absent = {};
        // These two are expectations and not settings: whether the mail has a List-Unsubscribe
        // header, and whether the run posts its start notice.
        bool listUnsubscribe = true;
        bool noticePosted = true;
    };
    const QString pixel = QStringLiteral("<img src=\"{base}/rd/{user}/{campaign}/{contact}.png\"");
    const QString nil = TrackingLinks::nilGuid();
    // An empty user GUID leaves the unsubscribe placeholders in the mail as written, since no
    // token can be made for them, while pixel and click links still appear with the nil GUID. The
    // row without a closing body tag joins the text and the pixel in one string, which checks that
    // nothing comes between them.
    const Row rows[] = {
        {.name = "an empty user GUID: nil GUID in the links, no tokens, no footers, no header",
         .userGuid = QString(),
         .present = {pixel, QStringLiteral("<a href=\"{{UNSUBSCRIBE_URL}}\">"),
                     QStringLiteral("<a href=\"{{LINK_DISISCRIZIONE_TRACKING}}\">"), QStringLiteral("{base}/go/{user}/")},
         .absent = {kUnsubscribeFooterText, kTrackingFooterText, QStringLiteral("/un/")},
         .listUnsubscribe = false,
         .noticePosted = false},
        {.name = "the header switched off",
         .headerOn = false,
         .present = {kUnsubscribeFooterText, kTrackingFooterText},
         .listUnsubscribe = false},
        {.name = "both footers switched off",
         .footersOn = false,
         .present = {pixel, QStringLiteral("{base}/un/")},
         .absent = {kUnsubscribeFooterText, kTrackingFooterText}},
        {.name = "no open tracking: no pixel and no tracking footer",
         .trackOpens = false,
         .present = {kUnsubscribeFooterText, QStringLiteral("display:none!important")},
         .absent = {QStringLiteral("/rd/"), kTrackingFooterText}},
        {.name = "a body without </body> or </html> gets everything at its end",
         .body = QStringLiteral("<p>Solo testo</p>"),
         .present = {QStringLiteral("<p>Solo testo</p>") + pixel}},
        {.name = "null GUIDs of campaign and recipient give the fallback GUIDs (and no start notice)",
         .nullGuids = true,
         .present = {pixel, QStringLiteral("{base}/go/{user}/{campaign}/{contact}/")},
         .noticePosted = false},
    };

    SmtpPeer peer({});
    const qint64 account = addAccount(db(), {.port = peer.port()});
    // The SMTP peer and the tracking server are shared by all rows and their lists keep growing,
    // so each row is judged by the increase since the one before.
    int messagesBefore = 0;
    size_t noticesBefore = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The identity object returns its id at the time it is asked, so a change here reaches the
        // next campaign without building a new service.
        identity.id = row.userGuid;
        PreferencesService &preferences = PreferencesService::instance();
        // The preferences are one instance for the process, so a value set by one row would carry
        // over to the next. Every row therefore writes all three, even where it keeps the default;
        // the fixture clears them before and after the test.
        preferences.setBool(QStringLiteral("auto_unsub_header"), row.headerOn);
        preferences.setBool(QStringLiteral("auto_unsub_footer"), row.footersOn);
        preferences.setBool(QStringLiteral("auto_unsub_tracking_footer"), row.footersOn);
        Campaign spec{.messageId = addMessage(db(), QStringLiteral("Oggetto"), row.body),
                      .accountId = account,
                      .trackOpens = row.trackOpens,
                      .trackClicks = true};
        if (row.nullGuids)
            spec.guid.reset();
        // The recipient ids are kept because the fallback GUID of a recipient without one is made
        // from its row id, just as the campaign's is made from the campaign id.
        const qint64 campaign = addCampaign(db(), spec);
        const QList<qint64> recipientIds =
            addRecipients(db(), campaign, {{.email = QStringLiteral("reader@example.test"), .guid = contactGuid(1),
                                            .nullGuid = row.nullGuids}});

        runToEnd(campaign);

        const QList<SmtpPeer::Received> received = peer.messages();
        ASSERT_EQ(received.size(), messagesBefore + 1);
        messagesBefore = int(received.size());
        const ParsedMail mail = parseMail(received.last().bytes);
        const QString html = htmlOf(mail);
        // The text is taken by value because replace() changes it in place. In the row without a
        // user GUID, "{base}/go/{user}/" becomes the server address, /go/, the nil GUID and a
        // slash. The doubled-brace placeholders of the body have other names and pass through
        // unchanged.
        auto expand = [&](QString text) {
            return text.replace(QStringLiteral("{base}"), base())
                .replace(QStringLiteral("{user}"), row.userGuid.isEmpty() ? nil : row.userGuid)
                .replace(QStringLiteral("{campaign}"), row.nullGuids ? TrackingLinks::fallbackGuid(campaign) : kCampaignGuid)
                .replace(QStringLiteral("{contact}"),
                         row.nullGuids ? TrackingLinks::fallbackGuid(recipientIds[0]) : contactGuid(1));
        };
        for (const QString &text : row.present)
            EXPECT_TRUE(html.contains(expand(text))) << expand(text).toStdString() << "\n" << html.toStdString();
        for (const QString &text : row.absent)
            EXPECT_FALSE(html.contains(expand(text))) << expand(text).toStdString();
        // header() gives a null string for a header that is absent, so the test is on null.
        EXPECT_EQ(!mail.header(QStringLiteral("List-Unsubscribe")).isNull(), row.listUnsubscribe);
        const size_t notices = tracking.requests().size();
        EXPECT_EQ(notices - noticesBefore, row.noticePosted ? 1u : 0u);
        noticesBefore = notices;
    }
}

// The placeholders are replaced one field after another over the whole text, not in a single pass.
// The rows fix what follows from this: text produced by one replacement is seen by the fields that
// come later and missed by those already done.
TEST(SendingServicePlaceholders, replacesTheContactFieldsInTableOrder)
{
    SendContactSnapshotModel recipient;
    recipient.nome = QStringLiteral("Anna");
    recipient.cognome = QStringLiteral("Bianchi");
    recipient.localita = QStringLiteral("Roma");
    recipient.email = QStringLiteral("anna@example.test");
    recipient.alfpers1 = QStringLiteral("uno");
    recipient.alfpers10 = QStringLiteral("dieci");
    recipient.datapers5 = QStringLiteral("2025-01-31");
    // A placeholder matches with its braces and in two spellings, all capitals or all lower case.
    // The braces keep {{ALFPERS1}} from matching inside {{ALFPERS10}}. In "}}{{{NOME}}}{{" the
    // inner {{NOME}} is taken and one brace stays on each side, which gives "}}{Anna}{{".
    const struct
    {
        const char *name;
        QString text;
        QString expected;
    } rows[] = {
        {"upper and lower case forms", QStringLiteral("{{NOME}} {{nome}}"), QStringLiteral("Anna Anna")},
        {"mixed case stays", QStringLiteral("{{Nome}} {{nOME}}"), QStringLiteral("{{Nome}} {{nOME}}")},
        {"CITTA is LOCALITA", QStringLiteral("{{CITTA}}={{LOCALITA}}={{citta}}"), QStringLiteral("Roma=Roma=Roma")},
        {"a null field gives empty text", QStringLiteral("[{{TELEFONO}}][{{partita_iva}}]"), QStringLiteral("[][]")},
        {"ALFPERS1 does not eat ALFPERS10", QStringLiteral("{{ALFPERS1}} {{ALFPERS10}} {{DATAPERS5}}"),
         QStringLiteral("uno dieci 2025-01-31")},
        {"unsubscribe placeholders are not contact fields", QStringLiteral("{{UNSUBSCRIBE_URL}} {{EMAIL}}"),
         QStringLiteral("{{UNSUBSCRIBE_URL}} anna@example.test")},
        {"no placeholder at all", QStringLiteral("<p>{ {NOME} }</p>"), QStringLiteral("<p>{ {NOME} }</p>")},
        {"side by side, at both ends", QStringLiteral("{{NOME}}{{cognome}}-{{FOO}}-{{EMAIL}}"),
         QStringLiteral("AnnaBianchi-{{FOO}}-anna@example.test")},
        {"stray braces around a placeholder", QStringLiteral("}}{{{NOME}}}{{"), QStringLiteral("}}{Anna}{{")},
        // CAP comes before PROVINCIA: emptying it makes a placeholder that is then replaced.
        {"a placeholder made by an earlier replacement", QStringLiteral("[{{PROV{{CAP}}INCIA}}]"), QStringLiteral("[]")},
        {"a placeholder made by a later replacement stays", QStringLiteral("[{{NO{{CAP}}ME}}]"), QStringLiteral("[{{NOME}}]")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SendingService::_resolvePlaceholders(row.text, recipient), row.expected) << row.name;

    // A value takes part in the replacements after its own: NOME comes before COGNOME.
    recipient.nome = QStringLiteral("{{COGNOME}}");
    EXPECT_EQ(SendingService::_resolvePlaceholders(QStringLiteral("{{NOME}}"), recipient), QStringLiteral("Bianchi"));
    // The opposite direction: by the time COGNOME writes {{NOME}} into the text, the turn of NOME
    // is over, so the placeholder stays although nome is "Anna". This order also keeps two values
    // that name each other from being replaced without end.
    recipient.cognome = QStringLiteral("{{NOME}}");
    recipient.nome = QStringLiteral("Anna");
    EXPECT_EQ(SendingService::_resolvePlaceholders(QStringLiteral("{{COGNOME}}"), recipient), QStringLiteral("{{NOME}}"));
}

// The first run is paused after one of five messages, and the second sends the other four. A pause
// has two parts: the caller writes PAUSA to the campaign row, and pauseCampaign tells the loop,
// which acts on it once its delay is over and then stores the suspended state itself.
TEST_F(SendLoopTest, pauseStopsBeforeTheNextRecipientAndResumingSendsNobodyTwice)
{
    SmtpPeer peer({});
    const qint64 campaign =
        addCampaign(db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>Ciao</p>")),
                           .accountId = addAccount(db(), {.port = peer.port(), .delayMs = 1000})});
    addNumberedRecipients(db(), campaign, 5);

    // A pause asked of a campaign that does not run is not remembered; the caller's state stays.
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = 'PAUSA'"));
    service->pauseCampaign(campaign);
    EXPECT_EQ(campaignState(db(), campaign), CampaignState::pausa);

    start(campaign);
    start(campaign); // already running: changes nothing
    ASSERT_TRUE(waitUntilSleepingOrEnded(campaign));
    EXPECT_TRUE(service->isCampaignRunning(campaign));
    EXPECT_EQ(peer.messages().size(), 1);
    // A single timer shows that the second start made no second loop.
    EXPECT_EQ(clock.pendingTimers(), 1);

    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = 'PAUSA'"));
    service->pauseCampaign(campaign);
    clock.advanceTo(clock.nextDue()); // the delay after the first send ends
    // qWaitFor keeps the event loop turning, which the service's coroutine needs to go on after
    // the clock has moved. The 30 seconds are real time and only bound the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isCampaignRunning(campaign); }, 30000));
    EXPECT_EQ(campaignState(db(), campaign), CampaignState::sospeso);
    EXPECT_EQ(states(outcomes(db(), campaign)),
              QStringList({RecipientState::inviato, RecipientState::daInviare, RecipientState::daInviare,
                           RecipientState::daInviare, RecipientState::daInviare}));
    // A suspended campaign has no end date; only a completed one gets it.
    EXPECT_TRUE(campaignValue(db(), campaign, QStringLiteral("IN01_DATA_FINE")).isNull());

    // Resumed an hour later; a pause asked during the last recipient's delay comes too late.
    clock.advance(std::chrono::hours(1));
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = 'PROGRAMMATO'"));
    start(campaign);
    // This repeats driveToEnd with one addition: once the peer holds five messages, counting the
    // one from the first run, it asks for a pause. No recipient is left to stop before, so the
    // campaign completes. No pending timer after the wait means that the loop has ended.
    while (service->isCampaignRunning(campaign)) {
        ASSERT_TRUE(waitUntilSleepingOrEnded(campaign));
        if (clock.pendingTimers() == 0)
            break;
        if (peer.messages().size() == 5)
            service->pauseCampaign(campaign);
        clock.advanceTo(clock.nextDue());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isCampaignRunning(campaign); }, 30000));

    EXPECT_EQ(campaignState(db(), campaign), CampaignState::completato);
    // Resuming keeps the start time of the first run.
    EXPECT_EQ(campaignValue(db(), campaign, QStringLiteral("IN01_DATA_INIZIO")).toString(), kNineOClock);
    // Four sends from 10:00:01, each followed by its second of delay, the last one too.
    EXPECT_EQ(campaignValue(db(), campaign, QStringLiteral("IN01_DATA_FINE")).toString(),
              QStringLiteral("2025-03-05T10:00:05.000"));
    const QMap<QString, int> copies = copiesByRecipient(peer);
    EXPECT_EQ(copies.size(), 5);
    for (auto it = copies.cbegin(); it != copies.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

// A refusal by the server is an outcome of its recipient and does not stop the run: the loop goes
// on to the last address and the campaign still completes. The second run then covers only the row
// put back to DA_INVIARE.
TEST_F(SendLoopTest, failedRecipientKeepsItsErrorAndIsSentWhenRetried)
{
    SmtpPeer refusing({.rejectRecipients = {QStringLiteral("refused@example.test")}});
    const qint64 account = addAccount(db(), {.port = refusing.port()});
    const qint64 campaign = addCampaign(
        db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>Ciao</p>")), .accountId = account});
    addRecipients(db(), campaign,
                  {{.email = QStringLiteral("first@example.test")}, {.email = QStringLiteral("refused@example.test")},
                   {.email = QStringLiteral("last@example.test")}});

    runToEnd(campaign);

    QList<Outcome> rows = outcomes(db(), campaign);
    EXPECT_EQ(states(rows), QStringList({RecipientState::inviato, RecipientState::fallito, RecipientState::inviato}));
    EXPECT_TRUE(rows[1].detail.toString().startsWith(QStringLiteral("Exception: "))) << rows[1].detail.toString().toStdString();
    EXPECT_TRUE(rows[1].detail.toString().contains(QStringLiteral("550"))) << rows[1].detail.toString().toStdString();
    EXPECT_EQ(rows[1].sentAt.toString(), kNineOClock);
    EXPECT_EQ(campaignState(db(), campaign), CampaignState::completato); // nothing is left DA_INVIARE
    EXPECT_EQ(refusing.messages().size(), 2);

    // The user moves the account to a server that takes the address, then retries the failed rows.
    SmtpPeer accepting({});
    // The port is changed in the database only, so the second start has to read the account again.
    // The refusing peer stays up, and its count, still 2 at the end, shows that nothing went to
    // the old port.
    db().execute(QStringLiteral("UPDATE AC01_ACCOUNT_MITTENTI SET AC01_PORTA_SMTP = ?"), {accepting.port()});
    db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_STATO_INVIO = 'DA_INVIARE', IN02_DETTAGLIO_ERRORE = NULL"
                                " WHERE IN02_STATO_INVIO = 'FALLITO'"));
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = 'PROGRAMMATO'"));
    runToEnd(campaign);

    rows = outcomes(db(), campaign);
    EXPECT_EQ(states(rows), QStringList({RecipientState::inviato, RecipientState::inviato, RecipientState::inviato}));
    // The retry cleared the old error text and a successful send leaves it null.
    EXPECT_TRUE(rows[1].detail.isNull());
    EXPECT_EQ(copiesByRecipient(accepting), (QMap<QString, int>{{QStringLiteral("refused@example.test"), 1}}));
    EXPECT_EQ(refusing.messages().size(), 2);
}

// Each message is made while the one before it travels: a message that cannot be made must fail
// its own recipient only, whichever recipient was in flight when it was made.
TEST_F(SendLoopTest, messageThatCannotBeMadeFailsOnlyItsOwnRecipient)
{
    SmtpPeer peer({});
    const qint64 campaign = addCampaign(
        db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>Ciao {{nome}}</p>")),
               .accountId = addAccount(db(), {.port = peer.port()})});
    addContact(db(), QStringLiteral("blocked@example.test"), DbHelper::blockListFolderId);
    // The unusable addresses, which contain a space, stand once right after a good one and once
    // right after a blocked one, with a good one behind each. An error charged to the wrong
    // recipient would change the state of a neighbour.
    addRecipients(db(), campaign,
                  {{.email = QStringLiteral("first@example.test")}, {.email = QStringLiteral("no good@example.test")},
                   {.email = QStringLiteral("second@example.test")}, {.email = QStringLiteral("blocked@example.test")},
                   {.email = QStringLiteral("no good@again.test")}, {.email = QStringLiteral("last@example.test")}});

    runToEnd(campaign);

    const QList<Outcome> rows = outcomes(db(), campaign);
    EXPECT_EQ(states(rows), QStringList({RecipientState::inviato, RecipientState::fallito, RecipientState::inviato,
                                         RecipientState::fallito, RecipientState::fallito, RecipientState::inviato}));
    for (const int row : {1, 4})
        EXPECT_TRUE(rows[row].detail.toString().contains(QStringLiteral("Indirizzo email non valido: ") + rows[row].email))
            << rows[row].detail.toString().toStdString();
    EXPECT_EQ(rows[3].detail.toString(), kBlockedText);
    for (const int row : {0, 2, 5})
        EXPECT_TRUE(rows[row].detail.isNull()) << row;
    EXPECT_EQ(copiesByRecipient(peer),
              (QMap<QString, int>{{QStringLiteral("first@example.test"), 1},
                                  {QStringLiteral("second@example.test"), 1},
                                  {QStringLiteral("last@example.test"), 1}}));
    EXPECT_EQ(campaignState(db(), campaign), CampaignState::completato);
}

// With a limit of two, a and b use up the window between them. The refused and the blocked address
// stand between the two and must not count, or b would have to wait as well.
TEST_F(SendLoopTest, hourlyLimitWaitsForTheWindowAndCountsOnlySuccessfulSends)
{
    SmtpPeer peer({.rejectRecipients = {QStringLiteral("refused@example.test")}});
    const qint64 campaign = addCampaign(
        db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>Ciao</p>")),
               .accountId = addAccount(db(), {.port = peer.port(), .hourlyLimit = 2})});
    addContact(db(), QStringLiteral("blocked@example.test"), DbHelper::blockListFolderId);
    addRecipients(db(), campaign,
                  {{.email = QStringLiteral("a@example.test")}, {.email = QStringLiteral("refused@example.test")},
                   {.email = QStringLiteral("blocked@example.test")}, {.email = QStringLiteral("b@example.test")},
                   {.email = QStringLiteral("c@example.test")}, {.email = QStringLiteral("d@example.test")}});

    start(campaign);
    ASSERT_TRUE(waitUntilSleepingOrEnded(campaign));
    // The wait above also succeeds when the loop has ended, so this is checked before nextDue(),
    // which is meant for a loop that sleeps on the clock.
    ASSERT_TRUE(service->isCampaignRunning(campaign));
    EXPECT_EQ(clock.nextDue(), QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    EXPECT_EQ(states(outcomes(db(), campaign)),
              QStringList({RecipientState::inviato, RecipientState::fallito, RecipientState::fallito,
                           RecipientState::inviato, RecipientState::daInviare, RecipientState::daInviare}));

    clock.advanceTo(clock.nextDue());
    // A new window of two: c and d go at once, and nothing is left to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isCampaignRunning(campaign); }, 30000));
    const QList<Outcome> rows = outcomes(db(), campaign);
    EXPECT_EQ(rows[4].state, RecipientState::inviato);
    EXPECT_EQ(rows[4].sentAt.toString(), QStringLiteral("2025-03-05T10:00:00.000"));
    EXPECT_EQ(rows[5].state, RecipientState::inviato);
    // c and d use up the second window too, but a wait begins only when another recipient needs a
    // place in it.
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(campaignState(db(), campaign), CampaignState::completato);
}

// Both campaigns share one account with a delay of one second. Two timers pending at once show
// that each loop waits out its own delay and that neither holds up the other.
TEST_F(SendLoopTest, twoCampaignsSendAtTheSameTime)
{
    SmtpPeer peer({});
    const qint64 account = addAccount(db(), {.port = peer.port(), .delayMs = 1000});
    QList<qint64> campaigns;
    for (const QString &prefix : {QStringLiteral("a"), QStringLiteral("b")}) {
        const qint64 campaign = addCampaign(
            db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>Ciao</p>")), .accountId = account});
        QList<Recipient> recipients;
        for (int n = 1; n <= 3; ++n)
            recipients.append({.email = prefix + QString::number(n) + QStringLiteral("@example.test")});
        addRecipients(db(), campaign, recipients);
        campaigns << campaign;
    }
    start(campaigns[0]);
    start(campaigns[1]);
    // Both have sent their first message and wait out their delay side by side.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingTimers() == 2; }, 30000));
    EXPECT_TRUE(service->isCampaignRunning(campaigns[0]));
    EXPECT_TRUE(service->isCampaignRunning(campaigns[1]));

    // driveToEnd watches one campaign, while here the clock has to move for both, so the loop runs
    // until neither is running. One campaign may end while the other still sleeps.
    auto anyRunning = [&] { return service->isCampaignRunning(campaigns[0]) || service->isCampaignRunning(campaigns[1]); };
    while (anyRunning()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !anyRunning() || clock.pendingTimers() > 0; }, 30000));
        if (clock.pendingTimers() > 0)
            clock.advanceTo(clock.nextDue());
    }
    EXPECT_EQ(campaignState(db(), campaigns[0]), CampaignState::completato);
    EXPECT_EQ(campaignState(db(), campaigns[1]), CampaignState::completato);
    // The keys come out sorted, so the comparison holds however the two campaigns interleaved.
    EXPECT_EQ(copiesByRecipient(peer).keys(),
              QStringList({QStringLiteral("a1@example.test"), QStringLiteral("a2@example.test"), QStringLiteral("a3@example.test"),
                           QStringLiteral("b1@example.test"), QStringLiteral("b2@example.test"), QStringLiteral("b3@example.test")}));
}

// Each case fails before the first message. The campaign is then suspended, the reason goes to
// stderr, and the recipients stay DA_INVIARE, so a later start can still send to all of them.
TEST_F(SendLoopTest, setUpFailuresSuspendTheCampaignAndLogWhy)
{
    const QString png = QStringLiteral("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    const qint64 message = addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>Ciao</p>"));
    struct Row
    {
        const char *name;
        // A function and not an id, so that the campaign is created when its row's turn comes. The
        // first row needs this: it expects that no account exists, and later rows add some.
        std::function<qint64()> campaign;
        QString logged;
    };
    const Row rows[] = {
        {"no sender account anywhere",
         [&] { return addCampaign(db(), {.messageId = message}); },
         QStringLiteral("Nessun account mittente configurato per l'invio")},
        {"the campaign's account is gone",
         [&] { return addCampaign(db(), {.messageId = message, .accountId = 999}); },
         QStringLiteral("Account mittente non trovato")},
        {"the message is gone",
         [&] {
             // With foreign keys enforced, a campaign could not name a message that does not
             // exist. They are switched on again at once, so the rows after this one run under the
             // usual checks.
             db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
             const qint64 id = addCampaign(db(), {.messageId = 999, .accountId = addAccount(db(), {})});
             db().execute(QStringLiteral("PRAGMA foreign_keys = ON"));
             return id;
         },
         QStringLiteral("Messaggio associato alla campagna non trovato")},
        {"a Brevo account and pictures written into the message",
         [&] {
             const qint64 pictures = addMessage(db(), QStringLiteral("Oggetto"),
                                                QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(png));
             return addCampaign(db(), {.messageId = pictures, .accountId = addAccount(db(), {.kind = QStringLiteral("BREVO")})});
         },
         SendingService::inlineImagesBlockedMessage()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const qint64 campaign = row.campaign();
        addNumberedRecipients(db(), campaign, 2);
        // googletest allows one capture of stderr at a time, so each start is paired with a
        // GetCapturedStderr before the next begins.
        testing::internal::CaptureStderr();
        runToEnd(campaign);
        const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(campaignState(db(), campaign), CampaignState::sospeso);
        EXPECT_TRUE(log.contains(QStringLiteral("Campaign %1 suspended: Exception: %2").arg(campaign).arg(row.logged)))
            << log.toStdString();
        EXPECT_EQ(states(outcomes(db(), campaign)), QStringList({RecipientState::daInviare, RecipientState::daInviare}));
        EXPECT_FALSE(service->isCampaignRunning(campaign));
    }

    // An unknown id takes the same path to the log, but there is no row to suspend, and the last
    // check makes sure that none was created.
    testing::internal::CaptureStderr();
    runToEnd(4242);
    EXPECT_TRUE(QString::fromStdString(testing::internal::GetCapturedStderr())
                    .contains(QStringLiteral("Campaign 4242 suspended: Exception: Campagna non trovata")));
    EXPECT_TRUE(campaignValue(db(), 4242, QStringLiteral("IN01_STATO")).isNull());
}

// With every recipient already INVIATO a run has nothing to send, yet it still completes the
// campaign. The start date set below must survive, while the end date is written anew by each run:
// 09:00 first, then 09:05 after the clock has moved five minutes.
TEST_F(SendLoopTest, campaignWithNobodyLeftCompletesAtOnceAndKeepsItsFirstStart)
{
    SmtpPeer peer({});
    const qint64 campaign = addCampaign(
        db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>Ciao</p>")),
               .accountId = addAccount(db(), {.port = peer.port()})});
    addNumberedRecipients(db(), campaign, 2);
    db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_STATO_INVIO = 'INVIATO'"));
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_DATA_INIZIO = '2025-01-02T08:00:00.000'"));

    runToEnd(campaign);
    EXPECT_EQ(campaignState(db(), campaign), CampaignState::completato);
    EXPECT_EQ(campaignValue(db(), campaign, QStringLiteral("IN01_DATA_INIZIO")).toString(),
              QStringLiteral("2025-01-02T08:00:00.000"));
    EXPECT_EQ(campaignValue(db(), campaign, QStringLiteral("IN01_DATA_FINE")).toString(), kNineOClock);

    // Once the loop has ended, a new start runs again.
    clock.advance(std::chrono::minutes(5));
    runToEnd(campaign);
    EXPECT_EQ(campaignValue(db(), campaign, QStringLiteral("IN01_DATA_FINE")).toString(),
              QStringLiteral("2025-03-05T09:05:00.000"));
    EXPECT_EQ(peer.messages().size(), 0);
}

// The campaign is deleted while its loop sleeps after the first of three messages. The loop
// notices on waking, logs the deletion and ends without sending the other two and without
// reporting a suspension.
TEST_F(SendLoopTest, campaignDeletedWhileSendingEndsItsLoopQuietly)
{
    SmtpPeer peer({});
    const qint64 campaign = addCampaign(
        db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>Ciao</p>")),
               .accountId = addAccount(db(), {.port = peer.port(), .delayMs = 1000})});
    addNumberedRecipients(db(), campaign, 3);
    start(campaign);
    ASSERT_TRUE(waitUntilSleepingOrEnded(campaign));
    ASSERT_EQ(peer.messages().size(), 1);

    db().execute(QStringLiteral("DELETE FROM IN01_INVII WHERE IN01_ID = ?"), {campaign});
    // The capture starts before the clock moves, because the line about the deletion is written
    // once the delay has ended.
    testing::internal::CaptureStderr();
    clock.advanceTo(clock.nextDue());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isCampaignRunning(campaign); }, 30000));
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());

    EXPECT_TRUE(log.contains(QStringLiteral("Campaign %1 was deleted while sending").arg(campaign))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("suspended")));
    EXPECT_EQ(peer.messages().size(), 1);
    // The test deletes only the campaign row, so the recipient rows must have gone with it, and
    // the loop must not have written any back.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IN02_CONTATTI_INVIO")).toInt(), 0);
    EXPECT_TRUE(campaignValue(db(), campaign, QStringLiteral("IN01_STATO")).isNull());
}
