// SPDX-License-Identifier: GPL-3.0-or-later
// The spam check against Debian's real engine: a spammy and a clean message, scored by
// spamassassin behind a peer that answers as the public service does.
#include "core/database/db_helper.h"
#include "core/message_tools/spam_check_service.h"
#include "core/net/http_client.h"
#include "support/spam_assassin_peer.h"

#include <gtest/gtest.h>

// Scores an ordinary newsletter and a message full of typical spam phrases with SpamAssassin,
// going through the same SpamCheckService that the other tests run against canned replies. The
// engine's peer supplies a checker already pointed at it, and both checks run one after the other.
// The outcomes are then compared with each other and the spammy one's rules are checked against
// its total.
TEST(SpamEngineTest, aSpammyMessageScoresHigherThanACleanOneAndNamesItsRules)
{
    SpamAssassinPeer engine;
    HttpClient http;
    const auto checking = engine.checker(DbHelper::instance(), http);
    SpamCheckService &checker = *checking;

    const QString clean = QStringLiteral(
        "<html><body><h1>Notizie dal laboratorio</h1><p>Cari lettori, questo mese abbiamo riorganizzato la biblioteca "
        "del quartiere e aggiunto una sezione dedicata ai libri per ragazzi. Vi aspettiamo sabato mattina per la "
        "presentazione del nuovo catalogo.</p><p>Un saluto cordiale dal gruppo dei volontari.</p></body></html>");
    const QString spammy = QStringLiteral(
        "<html><body><p>CLICK HERE!!! Buy cheap viagra now, 100% FREE, no prescription, guaranteed lowest price. "
        "Make money fast, act now, limited time offer, risk free!!!</p><img src=\"http://x.example/a.gif\">"
        "<img src=\"http://x.example/b.gif\"><img src=\"http://x.example/c.gif\"></body></html>");

    const SpamCheckOutcome good = QCoro::waitFor(
        checker.check(QStringLiteral("news@corvane.test"), QStringLiteral("Notizie di marzo"), clean));
    const SpamCheckOutcome bad = QCoro::waitFor(
        checker.check(QStringLiteral("news@corvane.test"), QStringLiteral("FREE VIAGRA NOW!!!"), spammy));
    ASSERT_TRUE(good.result.has_value()) << good.failure.toStdString();
    ASSERT_TRUE(bad.result.has_value()) << bad.failure.toStdString();
    // Only the distance between the two scores is tested, because the weights of the rules depend
    // on the installed engine and its configuration.
    EXPECT_GT(bad.result->score, good.result->score + 2.0);

    // The rules are the engine's own, with its descriptions.
    QStringList descriptions;
    double sum = 0;
    for (const SpamRule &rule : bad.result->rules) {
        descriptions.append(rule.description);
        sum += rule.score;
    }
    EXPECT_TRUE(descriptions.contains(QStringLiteral("Subject is all capitals"))) << descriptions.join(QLatin1Char('|')).toStdString();
    // The listed rule scores are rounded, so their sum can drift from the total. The tolerance
    // grows with the list: ten rules allow a difference of 1.0.
    EXPECT_NEAR(sum, bad.result->score, 0.1 * bad.result->rules.size());
    // Two requests for two checks show that neither needed its second attempt.
    ASSERT_EQ(engine.requests().size(), 2u);
}
