// SPDX-License-Identifier: GPL-3.0-or-later
// The spam dialog's own judgement: the nine quality checks, the tips from the engine's rules
// and the local rules, and the score bands.
#include "core/message_tools/spam_score_analysis.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

using Icon = OptimizationTip::Icon;

// Feeds hand-made inputs to the analysis functions and compares the checks, tips and bands they
// return, without network or database. These two values and checked() give a message that the
// local rules accept, so a case changes just the part it is about. Quality checks come as a fixed
// list that cases address by index, while tips appear only when something is found. Their order
// matters, because several tests read them by position.
const QString subject = QStringLiteral("Le novità di marzo");
const QString sender = QStringLiteral("news@azienda.it");

// The defaults need the :: because the parameters hide the globals of the same name. Score, rules
// and the loading flag keep their own defaults, which stands for a check that has ended without a
// result from the engine.
SpamAnalysisInput checked(const QString &subject = ::subject, const QString &sender = ::sender,
                          const QString &html = QStringLiteral("<p>Un testo abbastanza lungo da leggere.</p>"))
{
    SpamAnalysisInput input;
    input.hasChecked = true;
    input.subject = subject;
    input.sender = sender;
    input.html = html;
    return input;
}

// Keeps order and duplicates, so comparing the list also checks how many tips there are and how
// they are sorted.
QStringList badges(const QList<OptimizationTip> &tips)
{
    QStringList list;
    for (const OptimizationTip &tip : tips)
        list.append(tip.badge);
    return list;
}

}

TEST(SpamScoreAnalysisTest, beforeTheFirstCheckThereIsNothingToShow)
{
    // An empty subject and a free-mail sender would both bring tips after a check. Empty lists
    // therefore show that hasChecked alone holds everything back.
    SpamAnalysisInput input = checked(QString(), QStringLiteral("news@gmail.com"));
    input.hasChecked = false;
    EXPECT_TRUE(SpamScoreAnalysis::qualityChecks(input).isEmpty());
    EXPECT_TRUE(SpamScoreAnalysis::optimizationTips(input).isEmpty());
}

TEST(SpamScoreAnalysisTest, aCleanMessageWithALowScorePassesAllNineChecks)
{
    SpamAnalysisInput input = checked();
    // The score has to be set, since without one the ninth check has no verdict and could not
    // pass.
    input.score = 0.4;
    const QList<QualityCheck> checks = SpamScoreAnalysis::qualityChecks(input);
    ASSERT_EQ(checks.size(), 9);
    // passed is an optional, so comparing it with true rejects a check without a verdict as well
    // as a failed one.
    for (const QualityCheck &check : checks)
        EXPECT_EQ(check.passed, true) << check.title.toStdString();
    EXPECT_EQ(checks[0].title, QStringLiteral("Verifica Indirizzo Mittente (news@azienda.it)"));
    EXPECT_EQ(checks[1].title, QStringLiteral("Reputazione Dominio Mittente (azienda.it)"));
    EXPECT_EQ(checks[1].desc, QStringLiteral("Dominio mittente aziendale/personalizzato (azienda.it) idoneo alla "
                                             "configurazione dei record SPF e DKIM"));
    EXPECT_EQ(checks[7].desc, QStringLiteral("Mittente <news@azienda.it>, destinatario, data standard RFC 2822 e "
                                             "Message-ID univoco strutturati correttamente"));
    EXPECT_EQ(checks[8].desc,
              QStringLiteral("Punteggio di rischio ampiamente al di sotto della soglia di sicurezza (< 2.0 / 5.0)"));
    EXPECT_TRUE(SpamScoreAnalysis::optimizationTips(input).isEmpty());
}

TEST(SpamScoreAnalysisTest, eachCheckFailsOnItsOwnFault)
{
    struct Case
    {
        const char *name;
        SpamAnalysisInput input;
        int index;
        std::optional<bool> passed;
        QString desc;
    };
    // Changes a copy of the input and returns it, which lets a table row set fields that checked()
    // has no parameter for.
    auto with = [](SpamAnalysisInput input, auto change) {
        change(input);
        return input;
    };
    // The index is the place in the list: 0 sender, 1 its domain, 2 subject, 5 risky elements, 6
    // amount of text, 8 engine score. Several rows sit on a limit: six capitals fail and five
    // pass, and a score of exactly 2.0 already fails. Digits alone do not count as capitals,
    // however long the subject. A check without a score has no verdict, and its text depends on
    // whether the engine is still running.
    const Case cases[] = {
        {"sender without dot in the domain", checked(subject, QStringLiteral("news@azienda")), 0, false,
         QStringLiteral("Indirizzo email mittente non valido o incompleto")},
        {"sender with a blank", checked(subject, QStringLiteral("news @azienda.it")), 0, false,
         QStringLiteral("Indirizzo email mittente non valido o incompleto")},
        {"free-mail domain", checked(subject, QStringLiteral("io@gmail.com")), 1, false,
         QStringLiteral("Attenzione: l'uso di domini freemail (gmail.com) per l'invio massivo è penalizzato da "
                        "DMARC/SPF. È consigliato un dominio personalizzato aziendale.")},
        {"free-mail domain in capitals passes", checked(subject, QStringLiteral("io@GMAIL.com")), 1, true, {}},
        {"the fifth free-mail domain passes", checked(subject, QStringLiteral("io@outlook.com")), 1, true, {}},
        {"empty subject", checked(QStringLiteral("  ")), 2, false, QStringLiteral("L'oggetto dell'email è vuoto")},
        {"six capitals", checked(QStringLiteral("SCONTO")), 2, false,
         QStringLiteral("Evita troppe maiuscole o punti esclamativi ripetuti nell'oggetto")},
        {"five capitals pass", checked(QStringLiteral("SALDI")), 2, true, {}},
        {"digits only pass", checked(QStringLiteral("2024 2025")), 2, true, {}},
        {"two exclamation marks", checked(QStringLiteral("Offerta!! oggi")), 2, false,
         QStringLiteral("Evita troppe maiuscole o punti esclamativi ripetuti nell'oggetto")},
        {"repeated dollars", checked(QStringLiteral("Guadagna $$ subito")), 2, false,
         QStringLiteral("Evita troppe maiuscole o punti esclamativi ripetuti nell'oggetto")},
        {"an iframe", checked(subject, sender, QStringLiteral("<p>Testo lungo abbastanza</p><IFRAME src=x>")), 5, false,
         QStringLiteral("Rilevati elementi a rischio (<script> o <iframe>) che penalizzano la deliverability")},
        {"little text", checked(subject, sender, QStringLiteral("<p>Ciao</p><img src=\"a.png\">")), 6, false,
         QStringLiteral("Il testo è molto sintetico; aggiungi più contenuto per massimizzare la leggibilità")},
        {"score 2.0 fails", with(checked(), [](auto &i) { i.score = 2.0; }), 8, false,
         QStringLiteral("Il punteggio presenta alcuni fattori che richiedono attenzione prima dell'invio")},
        {"pending while loading", with(checked(), [](auto &i) { i.isLoading = true; }), 8, std::nullopt,
         QStringLiteral("Verifica in corso con il motore SpamAssassin...")},
        {"missing after a failure", checked(), 8, std::nullopt,
         QStringLiteral("Verifica del motore esterno al momento non disponibile")},
    };
    for (const Case &c : cases) {
        const QList<QualityCheck> checks = SpamScoreAnalysis::qualityChecks(c.input);
        // This has to stop the test on a mismatch, because the lines below index into the list.
        ASSERT_EQ(checks.size(), 9) << c.name;
        EXPECT_EQ(checks[c.index].passed, c.passed) << c.name;
        // An empty description means that the case does not compare it, as in the rows that pass.
        if (!c.desc.isEmpty()) {
            EXPECT_EQ(checks[c.index].desc, c.desc) << c.name;
        }
    }
}

TEST(SpamScoreAnalysisTest, engineRulesAddTipsInTheirOrder)
{
    SpamAnalysisInput input = checked();
    input.score = 6.2;
    // Six rules give five tips, since the last description is unknown and is skipped. A positive
    // score is quoted in the tip, such as "+1.7 spam score". With 0.0 or -0.5 there is nothing to
    // quote, so a fixed priority that depends on the kind of rule takes its place.
    input.rules = {{0.1, QStringLiteral("BODY: Message only has text/html MIME parts (MIME_HTML_ONLY)")},
                   {1.7, QStringLiteral("BODY: HTML: images with 0-400 bytes of words image_ratio")},
                   {0.0, QStringLiteral("Contains an URL shortener: bit.ly")},
                   {-0.5, QStringLiteral("Multipart message mostly text/html")},
                   {0.0, QStringLiteral("low ratio of text to image area")},
                   {2.0, QStringLiteral("Nothing we know")}};
    const QList<OptimizationTip> tips = SpamScoreAnalysis::optimizationTips(input);
    ASSERT_EQ(tips.size(), 5);
    EXPECT_EQ(tips[0].badge, QStringLiteral("Formato & Struttura MIME"));
    EXPECT_EQ(tips[0].impact, QStringLiteral("+0.1 spam score"));
    EXPECT_EQ(tips[0].color, 0xFFF59E0Bu);
    EXPECT_EQ(tips[1].badge, QStringLiteral("Rapporto Immagini / Testo"));
    EXPECT_EQ(tips[1].impact, QStringLiteral("+1.7 spam score"));
    EXPECT_EQ(tips[1].icon, Icon::image);
    EXPECT_EQ(tips[2].badge, QStringLiteral("Link & Indirizzi Web"));
    EXPECT_EQ(tips[2].impact, QStringLiteral("Media priorità"));
    EXPECT_EQ(tips[3].impact, QStringLiteral("Consigliato"));
    EXPECT_EQ(tips[4].impact, QStringLiteral("Alta priorità"));
}

TEST(SpamScoreAnalysisTest, localRulesOnSubjectPicturesAndSender)
{
    // The tags mix upper and lower case and the quoting of attributes, and only the last picture
    // has no ALT at all. The visible text is three words, which the ratio tip quotes below.
    const QString threePictures = QStringLiteral("<img src=a.png alt=\"Logo\"><IMG src=b.png ALT=''>"
                                                 "<img src=c.png><p>Poche parole qui</p>");
    struct Case
    {
        const char *name;
        SpamAnalysisInput input;
        QStringList badges;
        QString firstTitle;
    };
    const Case cases[] = {
        {"empty subject: only the missing subject", checked(QString()), {QStringLiteral("Oggetto Mancante")},
         QStringLiteral("Inserisci un oggetto chiaro e pertinente")},
        {"capitals and shouting", checked(QStringLiteral("SALDI FOLLI!!")),
         {QStringLiteral("Oggetto Email"), QStringLiteral("Punteggiatura Oggetto")},
         QStringLiteral("Evita di scrivere l'oggetto tutto in MAIUSCOLO")},
        {"one of two pictures without alt", checked(subject, sender, QStringLiteral("<img src=a.png alt=\"A\"><img src=b.png>")),
         {QStringLiteral("Accessibilità & Immagini")},
         QStringLiteral("Compila il testo alternativo (attributo ALT) su 1 immagine")},
        // The blank-value test is case-sensitive: ALT='' counts as an alternative text.
        {"three pictures, one without alt, little text", checked(subject, sender, threePictures),
         {QStringLiteral("Accessibilità & Immagini"), QStringLiteral("Rapporto Immagini / Testo")},
         QStringLiteral("Compila il testo alternativo (attributo ALT) su 1 immagine")},
        {"two pictures with blank alternative texts", checked(subject, sender, QStringLiteral("<img alt=\"\"><img alt=' '><p>Un testo abbastanza lungo per la regola del rapporto immagini.</p>")),
         {QStringLiteral("Accessibilità & Immagini")},
         QStringLiteral("Compila il testo alternativo (attributo ALT) su 2 immagini")},
        {"a free-mail sender in capitals", checked(subject, QStringLiteral("Io@Gmail.COM")),
         {QStringLiteral("Autenticazione Mittente (DMARC/SPF)")},
         QStringLiteral("Utilizza un indirizzo email con dominio aziendale proprietario")},
        {"the fifth free-mail domain", checked(subject, QStringLiteral("io@outlook.com")),
         {QStringLiteral("Autenticazione Mittente (DMARC/SPF)")},
         QStringLiteral("Utilizza un indirizzo email con dominio aziendale proprietario")},
    };
    for (const Case &c : cases) {
        const QList<OptimizationTip> tips = SpamScoreAnalysis::optimizationTips(c.input);
        EXPECT_EQ(badges(tips), c.badges) << c.name;
        // first() must not be called on an empty list. If tips are missing, the comparison of the
        // badges has already reported it.
        if (!tips.isEmpty()) {
            EXPECT_EQ(tips.first().title, c.firstTitle) << c.name;
        }
    }

    const QList<OptimizationTip> ratio = SpamScoreAnalysis::optimizationTips(checked(subject, sender, threePictures));
    // The ratio tip is second because the one about alternative texts comes before it.
    EXPECT_EQ(ratio[1].title, QStringLiteral("Aumenta il testo per bilanciare le 3 immagini presenti"));
    EXPECT_EQ(ratio[1].action, QStringLiteral("Il corpo del messaggio contiene 3 immagini ma solo poche parole (3 "
                                              "parole). Aggiungi testo esplicativo o sezioni narrative."));
    const QList<OptimizationTip> freeMail = SpamScoreAnalysis::optimizationTips(checked(subject, QStringLiteral("Io@Gmail.COM")));
    // The address was given as Gmail.COM, so the tip shows the domain in lower case.
    EXPECT_TRUE(freeMail.first().action.contains(QStringLiteral("(@gmail.com)")));
}

TEST(SpamScoreAnalysisTest, twoEngineImageRulesGiveTwoTipsAndNoLocalRatioTip)
{
    // Three pictures without any text would normally bring the local ratio tip, and the alt
    // attributes keep the accessibility tip away. The engine's image rules replace the local tip,
    // so there are two entries and not three. They are matched in either case and are not merged,
    // although their badges are equal.
    SpamAnalysisInput input = checked(subject, sender, QStringLiteral("<img alt=a src=1><img alt=b src=2><img alt=c src=3>"));
    input.rules = {{1.0, QStringLiteral("image_ratio_02")}, {0.5, QStringLiteral("IMAGE_RATIO_04")}};
    EXPECT_EQ(badges(SpamScoreAnalysis::optimizationTips(input)),
              (QStringList{QStringLiteral("Rapporto Immagini / Testo"), QStringLiteral("Rapporto Immagini / Testo")}));
}

TEST(SpamScoreAnalysisTest, scoreBands)
{
    // Each band includes its lower limit, so 2.0 is medium and 5.0 is high. Negative scores are
    // possible, because some engine rules subtract, and they count as low. Comparisons such as
    // less-than are false for NaN, and the expected band for it is the high one.
    const std::pair<double, ScoreBand> cases[] = {{-1.0, ScoreBand::low},      {1.99, ScoreBand::low},
                                                  {2.0, ScoreBand::medium},    {4.99, ScoreBand::medium},
                                                  {5.0, ScoreBand::high},      {12.0, ScoreBand::high},
                                                  {std::nan(""), ScoreBand::high}};
    for (const auto &[score, band] : cases)
        EXPECT_EQ(SpamScoreAnalysis::band(score), band) << score;
    // The labels are read at the exact limits, so they must agree with the bands above.
    EXPECT_EQ(SpamScoreAnalysis::scoreLabel(5.0), QStringLiteral("Rischio Elevato (Attenzione!)"));
    EXPECT_EQ(SpamScoreAnalysis::scoreLabel(2.0), QStringLiteral("Rischio Medio (Accettabile)"));
}
