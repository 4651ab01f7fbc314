// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/designer/message_advice.h"

#include "core/l10n/i18n.h"

#include <QRegularExpression>

namespace MessageAdvice {

namespace {

// Rates a subject line and a message body against fixed limits and returns the counts with one
// translated sentence and a level. analyzeSubject counts first and then walks a list of rules,
// where the first that applies gives the verdict. analyzeBody takes its words from visibleText and
// its images and links from the raw HTML, then weighs words against images. The order of the rules
// is therefore part of the result: moving one changes which advice the user sees.
bool isAdviceEmoji(char32_t c)
{
    return c >= 0x1F300 && c <= 0x1F9FF;
}

bool isSpecialMark(char32_t c)
{
    static const QString marks = QStringLiteral("|!\"£$%&/()=?^");
    // The range test must come before the cast, which keeps only 16 bits: U+10021 would otherwise
    // be cut to U+0021 and count as "!".
    return c < 0x10000 && marks.contains(QChar(char16_t(c)));
}

// Counts case-insensitive occurrences of `opening` followed by white space ("<img\s").
int countTagOpenings(const QString &html, QLatin1StringView opening)
{
    int count = 0;
    for (qsizetype at = html.indexOf(opening, 0, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(opening, at + 1, Qt::CaseInsensitive)) {
        const qsizetype next = at + opening.size();
        // The white space tells "<a href" from tags that merely begin alike, such as "<abbr>". A
        // bare "<a>" is not counted either.
        if (next < html.size() && html.at(next).isSpace())
            ++count;
    }
    return count;
}

}

SubjectAdvice analyzeSubject(const QString &text)
{
    static const QRegularExpression spamWords(
        QStringLiteral("(gratis|promozione|sconto|offerta|clicca qui|guadagno|soldi)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));

    SubjectAdvice advice;
    // An emoji beyond U+FFFF takes two units, so 🚀 adds 2 towards the limits of 10 and 60 below.
    advice.length = int(text.size());
    int capitals = 0;
    for (const QChar c : text)
        capitals += c >= u'A' && c <= u'Z';
    // Whole code points are needed here, because such an emoji is two surrogates in the QString
    // and neither half falls in the emoji range. An emoji raises both counters; ✅ (U+2705) lies
    // below the range and raises none.
    for (const char32_t c : text.toUcs4()) {
        advice.emojis += isAdviceEmoji(c);
        advice.specialChars += isAdviceEmoji(c) || isSpecialMark(c);
    }
    const int exclamations = int(text.count(u'!'));
    const int questions = int(text.count(u'?'));
    // Text without letters also equals its upper-case form. Requiring a capital keeps "2024 -
    // 2025" from being taken for shouting.
    const bool allCapitals = advice.length > 0 && text == text.toUpper() && capitals > 0;

    const auto judge = [&](const QString &feedback, Level level) {
        advice.feedback = feedback;
        advice.level = level;
        return advice;
    };
    // From here the first rule that applies wins: "GRATIS" has 6 units and is reported as too
    // short, never reaching the spam words or the capitals.
    if (advice.length == 0)
        return judge(I18n::tr(QStringLiteral("Inserisci un oggetto per iniziare")), Level::neutral);
    if (tag.match(text).hasMatch())
        return judge(I18n::tr(QStringLiteral("I tag HTML (es. <b>) non funzionano nell'oggetto. Rimuovili!")), Level::fault);
    if (advice.length < 10)
        return judge(I18n::tr(QStringLiteral("Troppo corto! Spiega meglio il contenuto.")), Level::warning);
    if (advice.length > 60)
        return judge(I18n::tr(QStringLiteral("Troppo lungo! Verrà troncato sui client mobili.")), Level::warning);
    // The words match anywhere, even inside a longer one: "sofferta" contains "offerta".
    if (spamWords.match(text).hasMatch())
        return judge(I18n::tr(QStringLiteral("Attenzione: contiene parole a rischio spam filter!")), Level::fault);
    if (allCapitals)
        return judge(I18n::tr(QStringLiteral("Tutto maiuscolo? Aumenta il rischio spam!")), Level::fault);
    if (exclamations > 1 || questions > 1)
        return judge(I18n::tr(QStringLiteral("Usa al massimo un singolo punto esclamativo e/o interrogativo!")), Level::fault);
    if (advice.emojis > 1)
        return judge(I18n::tr(QStringLiteral("Hai inserito troppe emoji. Usane al massimo 1!")), Level::warning);
    // At most one emoji, one "!" and one "?" get this far, yet having all three makes 3 and fails.
    if (advice.specialChars > 2)
        return judge(I18n::tr(QStringLiteral("Massimo 2 elementi speciali totali tra emoji, \"!\" e \"?\".")), Level::fault);
    if (capitals > 8)
        return judge(I18n::tr(QStringLiteral("Hai usato troppe lettere MAIUSCOLE ({count}). Rimuovine alcune!"),
                              {{QStringLiteral("count"), QString::number(capitals)}}),
                     Level::warning);
    return judge(I18n::tr(QStringLiteral("Oggetto ottimo!")), Level::good);
}

QString visibleText(const QString &html)
{
    // Forward scans rather than regular expressions: an unclosed "<" or head must not make
    // the work grow with the square of the text.
    QString body = html;
    const qsizetype headStart = body.indexOf(QLatin1StringView("<head"), 0, Qt::CaseInsensitive);
    if (headStart >= 0) {
        const qsizetype headEnd = body.indexOf(QLatin1StringView("</head>"), headStart, Qt::CaseInsensitive);
        // 7 is the length of "</head>". Without a closing tag nothing is removed and the head's
        // text is counted.
        if (headEnd >= 0)
            body.remove(headStart, headEnd + 7 - headStart);
    }
    QString text;
    text.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == u'<') {
            const qsizetype close = body.indexOf(u'>', i + 1);
            if (close >= 0) {
                // The space keeps words apart that only a tag separated: "uno<br>due" stays two
                // words.
                text.append(u' ');
                i = close;
                continue;
            }
            // No ">" anywhere after it: no later "<" can close either, so the rest is text.
            text.append(QStringView(body).mid(i));
            break;
        }
        text.append(body.at(i));
    }
    return text.simplified();
}

BodyAdvice analyzeBody(const QString &html, const QList<MailBlock> &blocks)
{
    BodyAdvice advice;
    // The blocks serve only for this test; the counts below come from the HTML.
    if (blocks.isEmpty()) {
        advice.feedback = I18n::tr(QStringLiteral("Nessun blocco nel messaggio."));
        return advice;
    }
    const QString text = visibleText(html);
    advice.words = text.isEmpty() ? 0 : int(text.split(u' ', Qt::SkipEmptyParts).size());
    advice.images = countTagOpenings(html, QLatin1StringView("<img"));
    // Reported only: the number of links does not influence the verdict.
    advice.links = countTagOpenings(html, QLatin1StringView("<a"));

    // Too few words is tested first, then the ratio of 30 words per image: 3 images need 90 words,
    // and 89 give the warning. With the ratio met, up to 5 images are good, while 6 images with
    // 200 words still warn.
    if (advice.words < 20) {
        advice.feedback = I18n::tr(QStringLiteral("Il testo è troppo breve. Aggiungi più contenuto."));
        advice.level = Level::warning;
    } else if (advice.images > 0 && advice.words < 30 * advice.images) {
        advice.feedback = I18n::tr(QStringLiteral("Troppe immagini rispetto al testo. Rischio spam!"));
        advice.level = Level::warning;
    } else if (advice.images <= 5) {
        advice.feedback = I18n::tr(QStringLiteral("Corpo del messaggio ottimo!"));
        advice.level = Level::good;
    } else {
        advice.feedback = I18n::tr(QStringLiteral("{count} immagini rilevate. I filtri spam potrebbero bloccarti."),
                                   {{QStringLiteral("count"), QString::number(advice.images)}});
        advice.level = Level::warning;
    }
    return advice;
}

}
