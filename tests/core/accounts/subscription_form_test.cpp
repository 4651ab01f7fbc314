// SPDX-License-Identifier: GPL-3.0-or-later
// The subscription form's embed code, texts and styles, the unsubscribe switches and the
// "run now" status texts.
#include "core/foundation/app_exception.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/preferences_service.h"
#include "core/services/subscription_form.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Tracking identities and feed results set by the test; a feed may throw instead.
class FakeFeeds : public SubscriptionForm::Feeds
{
public:
    // Two identities, so the tests can tell a total over all of them from the result of the first.
    QStringList ids{QStringLiteral("g1"), QStringLiteral("g2")};
    // Handed out by order of call, whatever the identity: the first sync gets 2 and the second 3.
    QList<int> subscriptions{2, 3};
    QList<UnsubscribeCounts> unsubscribes{{.newsletter = 2}, {}};
    // When set, both kinds of sync throw it as an AppException.
    std::optional<QString> failure;
    // Identities in the order they were synced; its length also picks the next result, so use a
    // new object for each run.
    QStringList asked;
    std::function<void()> whileAskingIds; // the user's doing while the identities are fetched

    QCoro::Task<QString> trackingId() override { co_return ids.value(0); }
    QCoro::Task<QStringList> trackingIds() override
    {
        // Calling an empty std::function would throw, and most tests leave this one unset.
        if (whileAskingIds)
            whileAskingIds();
        co_return ids;
    }
    QCoro::Task<int> syncSubscriptions(QString guid) override
    {
        // Recorded before the failure check and the lookup, so size minus one is this call's
        // index: 0 for the first, 1 for the second. Past the end of the list value() gives 0.
        asked << guid;
        if (failure)
            throw AppException(*failure);
        co_return subscriptions.value(int(asked.size()) - 1);
    }
    QCoro::Task<UnsubscribeCounts> syncUnsubscribes(QString guid) override
    {
        asked << guid;
        if (failure)
            throw AppException(*failure);
        co_return unsubscribes.value(int(asked.size()) - 1);
    }
};

// Runs the check to its end with a fixed tab and returns the status texts in order. waitFor()
// blocks until the task is done, so the lambdas can refer to locals.
QStringList run(FakeFeeds &feeds, bool subscriptionsTab)
{
    QStringList texts;
    QCoro::waitFor(SubscriptionForm::runNow(
        feeds, [subscriptionsTab] { return subscriptionsTab; }, [&](const QString &t) { texts << t; }));
    return texts;
}

}

TEST(SubscriptionFormTest, embedCodeCarriesStyleLanguageAndEncodedKey)
{
    const QString base = QStringLiteral("https://t.example.org");
    // The key is trimmed first and encoded as UTF-8 after that: the inner blank becomes %20, the
    // slash %2F and è the two bytes %C3%A8.
    EXPECT_EQ(SubscriptionForm::embedCode(base, QStringLiteral("u-1"), QStringLiteral("dark_green"), QStringLiteral("nl"),
                                          QStringLiteral(" sito principale/è ")),
              QStringLiteral("<iframe src=\"https://t.example.org/sub/?u=u-1&s=dark_green&l=nl&k=sito%20principale%2F%C3%A8\" "
                             "width=\"100%\" height=\"265\" frameborder=\"0\"></iframe>"));
    // A key of blanks drops the k parameter altogether, whereas an empty user id keeps its place
    // as "u=".
    EXPECT_EQ(SubscriptionForm::embedCode(base, QString(), QStringLiteral("standard"), QStringLiteral("it"), QStringLiteral("   ")),
              QStringLiteral("<iframe src=\"https://t.example.org/sub/?u=&s=standard&l=it\" width=\"100%\" height=\"265\" "
                             "frameborder=\"0\"></iframe>"));
    // The same characters stay unencoded as in JavaScript's encodeURIComponent: the first ten
    // pass, the last five are escaped.
    EXPECT_EQ(SubscriptionForm::encodeUriComponent(QStringLiteral("a-_.!~*'()&=?#+")), QStringLiteral("a-_.!~*'()%26%3D%3F%23%2B"));
}

TEST(SubscriptionFormTest, languagesTextsAndStyles)
{
    struct Case
    {
        const char *interface;
        const char *form;
    };
    // The region is cut off, so nl_BE gives nl; a language without a form, or none at all, gives
    // English.
    for (const Case &c : {Case{"nl_BE", "nl"}, Case{"it", "it"}, Case{"pt_BR", "pt"}, Case{"uk", "en"}, Case{"", "en"}})
        EXPECT_EQ(SubscriptionForm::initialLanguage(QString::fromLatin1(c.interface)), QString::fromLatin1(c.form)) << c.interface;

    ASSERT_EQ(SubscriptionForm::languages().size(), 30);
    for (const SubscriptionForm::Language &language : SubscriptionForm::languages()) {
        const SubscriptionForm::Texts texts = SubscriptionForm::texts(language.code);
        EXPECT_TRUE(texts.emailLabel.endsWith(QLatin1String(" *"))) << language.code.toStdString();
        EXPECT_FALSE(texts.submit.isEmpty()) << language.code.toStdString();
        // Italian is what an unknown code falls back to, so a heading equal to the Italian one
        // would mean that a listed language has no texts.
        if (language.code != QLatin1String("it")) {
            EXPECT_NE(texts.heading, SubscriptionForm::texts(QStringLiteral("it")).heading) << language.code.toStdString();
        }
    }
    EXPECT_EQ(SubscriptionForm::texts(QStringLiteral("ru")).heading, QStringLiteral("Подписаться на рассылку"));
    EXPECT_EQ(SubscriptionForm::texts(QStringLiteral("xx")).heading, QStringLiteral("Iscriviti alla Newsletter"));

    EXPECT_EQ(SubscriptionForm::styles().size(), 24);
    EXPECT_EQ(SubscriptionForm::style(QStringLiteral("navy")).buttonText, QColor(QStringLiteral("#0F172A")));
    EXPECT_EQ(SubscriptionForm::style(QStringLiteral("nope")).key, QStringLiteral("standard"));
}

TEST(SubscriptionFormTest, openingStoresMissingSwitchesAsOn)
{
    // Removes what earlier tests stored; reset() then makes the service forget the values it holds
    // in memory.
    QDir(AppPathService::getRootAppDirectory()).removeRecursively();
    PreferencesService &prefs = PreferencesService::instance();
    prefs.reset();
    prefs.setBool(QStringLiteral("auto_unsub_footer"), false);
    // Reading also writes: the header and tracking switches were missing and are stored as on,
    // while the footer keeps its explicit off.
    EXPECT_EQ(SubscriptionForm::readSwitches(prefs), QList<bool>({true, false, true}));
    prefs.reset(); // read back from the file
    EXPECT_EQ(prefs.getBool(QStringLiteral("auto_unsub_header")), true);
    EXPECT_EQ(prefs.getBool(QStringLiteral("auto_unsub_footer")), false);
    EXPECT_EQ(prefs.getBool(QStringLiteral("auto_unsub_tracking_footer")), true);
}

TEST(SubscriptionFormTest, runNowReportsEachStep)
{
    // The counts are 2 and nothing, so the text names the newsletter's 2 and leaves out tracking,
    // whose total is zero.
    FakeFeeds removals;
    EXPECT_EQ(run(removals, false), QStringList({"Controllo rimozioni in corso...",
                                                 "Controllo completato. Rimozioni applicate: 2 dalla newsletter."}));
    EXPECT_EQ(removals.asked, QStringList({"g1", "g2"}));

    FakeFeeds both;
    // Summed over both identities: 1 + 1 from the newsletter and 2 + 0 from tracking.
    both.unsubscribes = {{.newsletter = 1, .tracking = 2}, {.newsletter = 1}};
    EXPECT_EQ(run(both, false).last(),
              QStringLiteral("Controllo completato. Rimozioni applicate: 2 dalla newsletter, 2 dal tracciamento."));

    FakeFeeds none;
    none.unsubscribes = {{}, {}};
    EXPECT_EQ(run(none, false).last(), QStringLiteral("Controllo completato. Nessuna nuova rimozione."));

    FakeFeeds subscriptions;
    EXPECT_EQ(run(subscriptions, true), QStringList({"Controllo iscrizioni in corso...",
                                                     "Controllo completato. Nuove iscrizioni scaricate: 5"}));

    FakeFeeds noIdentity;
    // Without identities the run ends at once: this is the only text, with no progress line before
    // it.
    noIdentity.ids.clear();
    EXPECT_EQ(run(noIdentity, true), QStringList({"Impossibile recuperare il GUID utente."}));

    // Pressed on the removals tab, switched to the subscriptions tab before the identities came.
    FakeFeeds switched;
    bool onSubscriptions = false;
    // Flips the tab while the identities are being fetched. The tab is passed as a function so
    // that it can be read after that wait, and even the first text is then about subscriptions.
    switched.whileAskingIds = [&] { onSubscriptions = true; };
    QStringList texts;
    QCoro::waitFor(SubscriptionForm::runNow(
        switched, [&] { return onSubscriptions; }, [&](const QString &t) { texts << t; }));
    EXPECT_EQ(texts.first(), QStringLiteral("Controllo iscrizioni in corso..."));
    EXPECT_EQ(texts.last(), QStringLiteral("Controllo completato. Nuove iscrizioni scaricate: 5"));

    FakeFeeds failing;
    // The exception's message reaches the user whole, behind a prefix, as the last status text;
    // runNow() does not let it escape.
    failing.failure = QStringLiteral("Impossibile sincronizzare le iscrizioni: Exception: Errore HTTP 500: x");
    EXPECT_EQ(run(failing, true).last(),
              QStringLiteral("Errore durante il controllo: Impossibile sincronizzare le iscrizioni: Exception: Errore HTTP 500: x"));
}
