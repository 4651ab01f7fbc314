// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/designer/message_advice.h"

#include <gtest/gtest.h>

using namespace MessageAdvice;

namespace {

// Checks the advice given on a message's subject and body: the figures counted, the feedback text
// and its level. The subject is judged as plain text, while the body is judged from the finished
// HTML plus the list of blocks. The helpers build that input: words makes a text with a known word
// count, html puts a body into a full page, and oneBlock stands for a message that is not empty.
// Many rows sit on both sides of a limit, so moving a limit by one breaks a test.
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("parola"));
    return list.join(u' ');
}

// The head holds a style sheet and a two-word title on purpose. If either were counted as text,
// the word counts in the tests below would be too high.
QString html(const QString &body)
{
    return QStringLiteral("<html><head><style>p { color: red; } .spam { x: y }</style><title>Titolo lungo</title></head><body>")
           + body + QStringLiteral("</body></html>");
}

// The block has no content; the words, images and links come from the HTML alone.
const QList<MailBlock> oneBlock{MailBlock(QStringLiteral("A"), BlockType::text)};

}

// The first rule that matches gives the answer, so several rows break two rules to fix their
// order. "Novità!!" has eight characters and is reported as too short, not for its two marks.
// "Estate in arrivo" with "gratis" is reported for the spam word, and without it for its three
// special characters: %, ( and ).
TEST(MessageAdviceTest, subjectRulesApplyInTheirOrder)
{
    const struct {
        const char *subject;
        const char *feedback;
        Level level;
    } rows[] = {
        {"", "Inserisci un oggetto per iniziare", Level::neutral},
        {"Novità 9", "Troppo corto! Spiega meglio il contenuto.", Level::warning},   // 8 characters
        {"123456789", "Troppo corto! Spiega meglio il contenuto.", Level::warning},
        {"1234567890", "Oggetto ottimo!", Level::good},
        {"         ", "Troppo corto! Spiega meglio il contenuto.", Level::warning},  // spaces count
        {"<b>Offerta</b> speciale", "I tag HTML (es. <b>) non funzionano nell'oggetto. Rimuovili!", Level::fault},
        {"Grande SCONTO di primavera", "Attenzione: contiene parole a rischio spam filter!", Level::fault},
        // A longer word that contains one of the list matches too.
        {"Tanti soldini a giugno", "Attenzione: contiene parole a rischio spam filter!", Level::fault},
        {"NEWSLETTER DI GIUGNO", "Tutto maiuscolo? Aumenta il rischio spam!", Level::fault},
        {"2026 - 2027 e oltre", "Oggetto ottimo!", Level::good},
        {"Novità!!", "Troppo corto! Spiega meglio il contenuto.", Level::warning},
        {"Grandi novità per te!!", "Usa al massimo un singolo punto esclamativo e/o interrogativo!", Level::fault},
        {"Ciao? Come stai? Leggi qui", "Usa al massimo un singolo punto esclamativo e/o interrogativo!", Level::fault},
        {"Ciao! Come stai? Leggi qui", "Oggetto ottimo!", Level::good},
        {"Partenza \xF0\x9F\x9A\x80\xF0\x9F\x9A\x80 oggi", "Hai inserito troppe emoji. Usane al massimo 1!", Level::warning},
        {"Estate in arrivo: 3 % e (quasi) tutto gratis", "Attenzione: contiene parole a rischio spam filter!", Level::fault},
        {"Estate in arrivo: 3 % e (quasi) tutto", "Massimo 2 elementi speciali totali tra emoji, \"!\" e \"?\".", Level::fault},
        {"Le novità di GIUGNO per Te", "Oggetto ottimo!", Level::good},
        {"Le Novità di GIUGNO per Te", "Hai usato troppe lettere MAIUSCOLE (9). Rimuovine alcune!", Level::warning},
        {"ÀÈÌ òù novità di giugno", "Oggetto ottimo!", Level::good},  // accented capitals are not counted
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.subject);
        // In the two GIUGNO rows only the N of "Novità" differs: L, the six letters of GIUGNO and
        // T make 8 capitals, which pass, and the N makes 9, which do not. For "!" and "?", two of
        // the same mark are a fault while one of each is accepted.
        const SubjectAdvice advice = analyzeSubject(QString::fromUtf8(row.subject));
        EXPECT_EQ(advice.feedback, QString::fromUtf8(row.feedback));
        EXPECT_EQ(advice.level, row.level);
    }
}

TEST(MessageAdviceTest, subjectFiguresCountUtf16UnitsEmojiAndSpecialMarks)
{
    const SubjectAdvice empty = analyzeSubject(QString());
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(empty.specialChars, 0);

    // One rocket: two code units of length, one emoji, one special character.
    const SubjectAdvice rocket = analyzeSubject(QString::fromUtf8("Partenza oggi \xF0\x9F\x9A\x80"));
    // "Partenza oggi " has 14 characters and the rocket is a surrogate pair, so 14 + 2 = 16.
    EXPECT_EQ(rocket.length, 16);
    EXPECT_EQ(rocket.emojis, 1);
    EXPECT_EQ(rocket.specialChars, 1);

    // An exclamation mark and a question mark add up to the limit of two.
    EXPECT_EQ(analyzeSubject(QStringLiteral("Ciao! Come stai? Leggi")).specialChars, 2);
    // The eleven marks count once each; the space and the x do not. The text goes through fromUtf8
    // because the pound sign takes more than one byte.
    EXPECT_EQ(analyzeSubject(QString::fromUtf8("|\"£$%&/()=^ x")).specialChars, 11);
    // Four groups of 13 characters and a last one of 9 make 61, the first length that is too long.
    // The text further down ends one character earlier, at 60, and is still good.
    EXPECT_EQ(analyzeSubject(QStringLiteral("61 caratteri 61 caratteri 61 caratteri 61 caratteri 61 caratt")).length, 61);
    EXPECT_EQ(analyzeSubject(QStringLiteral("61 caratteri 61 caratteri 61 caratteri 61 caratteri 61 caratt")).feedback,
              QStringLiteral("Troppo lungo! Verrà troncato sui client mobili."));
    EXPECT_EQ(analyzeSubject(QStringLiteral("60 caratteri 60 caratteri 60 caratteri 60 caratteri 60 carat")).level,
              Level::good);
}

// Two images need 60 words: 59 already give the warning. Six images are reported even with 400
// words, so their number has a limit of its own. Tag names match in upper case and when a tab or a
// line break follows them, but <abbr> is not taken for a link.
TEST(MessageAdviceTest, bodyRulesCountWordsImagesAndLinksOfTheWholeEmail)
{
    const QString picture = QStringLiteral("<img src=\"x.png\">");
    const struct {
        const char *name;
        QString html;
        const char *feedback;
        Level level;
        int words, images, links;
    } rows[] = {
        {"19 words", html(QStringLiteral("<p>") + words(19) + QStringLiteral("</p>")),
         "Il testo è troppo breve. Aggiungi più contenuto.", Level::warning, 19, 0, 0},
        {"20 words", html(QStringLiteral("<p>") + words(20) + QStringLiteral("</p>")), "Corpo del messaggio ottimo!",
         Level::good, 20, 0, 0},
        {"60 words, 2 images", html(words(60) + picture + QStringLiteral("<IMG\tsrc=y>")), "Corpo del messaggio ottimo!",
         Level::good, 60, 2, 0},
        {"59 words, 2 images", html(words(59) + picture + picture), "Troppe immagini rispetto al testo. Rischio spam!",
         Level::warning, 59, 2, 0},
        {"400 words, 6 images", html(words(400) + picture.repeated(6)),
         "6 immagini rilevate. I filtri spam potrebbero bloccarti.", Level::warning, 400, 6, 0},
        {"a picture in a link, and a button", html(words(40) + QStringLiteral("<a href=\"u\">") + picture
                                                   + QStringLiteral("</a><a\nhref=\"b\">Clicca</a><abbr>x</abbr>")),
         "Corpo del messaggio ottimo!", Level::good, 42, 1, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // In the last row the text is 40 words plus "Clicca" and "x", which makes 42. The picture
        // inside the link counts as an image, and the link around it still counts as a link.
        const BodyAdvice advice = analyzeBody(row.html, oneBlock);
        EXPECT_EQ(advice.feedback, QString::fromUtf8(row.feedback));
        EXPECT_EQ(advice.level, row.level);
        EXPECT_EQ(advice.words, row.words);
        EXPECT_EQ(advice.images, row.images);
        EXPECT_EQ(advice.links, row.links);
    }
}

TEST(MessageAdviceTest, aMessageWithoutBlocksHasNothingToCount)
{
    // The HTML has 50 words, yet the empty block list decides: the advice is neutral and the
    // figures stay at 0.
    const BodyAdvice advice = analyzeBody(html(words(50)), {});
    EXPECT_EQ(advice.feedback, QStringLiteral("Nessun blocco nel messaggio."));
    EXPECT_EQ(advice.level, Level::neutral);
    EXPECT_EQ(advice.words + advice.images + advice.links, 0);
}

TEST(MessageAdviceTest, visibleTextLeavesOutTheHeadAndTurnsTagsIntoSpaces)
{
    // Tags become spaces before runs of white space are joined, so "Uno<b>due" gives two words and
    // the line break with its tab leaves one space.
    EXPECT_EQ(visibleText(html(QStringLiteral("<p>Uno<b>due</b></p>\n\t<p>tre</p>"))), QStringLiteral("Uno due tre"));
    // A "<" that nothing closes is text, and an unclosed head keeps the rest.
    EXPECT_EQ(visibleText(QStringLiteral("a < b")), QStringLiteral("a < b"));
    // The style text disappears only as part of a closed head. Here just the tags are replaced,
    // and the x between them remains.
    EXPECT_EQ(visibleText(QStringLiteral("<head><style>x</style> testo")), QStringLiteral("x testo"));
}
