// SPDX-License-Identifier: GPL-3.0-or-later
// The plain-text alternative part: EmailHtmlGenerator::htmlToPlainText.
#include "core/mail/email_html_generator.h"

#include "core/foundation/caseless_find.h"

#include <QRegularExpression>

// The steps that look for a closing text after an opening one (style, script and head
// sections, links, tags) are scanners rather than regular expressions: a regular expression
// tries every opening again up to the end of the text when nothing closes it, which takes
// quadratic time on a long unclosed message. Each scanner below only moves forward.
namespace {

QRegularExpression caseless(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// The next place of a text at or after a position, for positions that never go back: each
// part of the text is searched once, however many times it is asked.
class ForwardFinder
{
public:
    ForwardFinder(const QString &text, QString needle)
        : m_text(text), m_needle(std::move(needle))
    {
    }

    // -1 when there is none.
    qsizetype at(qsizetype from)
    {
        if (m_found == -1 || m_found >= from)
            return m_found;
        m_found = findCaseless(m_text, m_needle, from);
        return m_found;
    }

private:
    const QString &m_text;
    QString m_needle;
    qsizetype m_found = -2; // not searched yet
};

bool isBlank(QChar c) // the \s of the patterns
{
    return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
}

// Copies the text without the given ranges (in order, not overlapping).
QString without(const QString &text, const QList<std::pair<qsizetype, qsizetype>> &ranges)
{
    if (ranges.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (const auto &[start, end] : ranges) {
        out += QStringView(text).mid(last, start - last);
        last = end;
    }
    out += QStringView(text).mid(last);
    return out;
}

// Every "<name[^>]*>[\s\S]*?</name>". Once an opening has no ">" or no closing after it,
// no later opening has one either.
QString removeSections(const QString &text, const QString &name)
{
    const QString open = QLatin1Char('<') + name;
    const QString close = QStringLiteral("</") + name + QLatin1Char('>');
    QList<std::pair<qsizetype, qsizetype>> sections;
    for (qsizetype from = 0;;) {
        const qsizetype start = findCaseless(text, open, from);
        if (start < 0)
            break;
        const qsizetype tagEnd = text.indexOf(QLatin1Char('>'), start + open.size());
        if (tagEnd < 0)
            break;
        const qsizetype closing = findCaseless(text, close, tagEnd + 1);
        if (closing < 0)
            break;
        from = closing + close.size();
        sections.append({start, from});
    }
    return without(text, sections);
}

// Every tag "<[^>]+>".
QString removeTags(const QString &text)
{
    QList<std::pair<qsizetype, qsizetype>> tags;
    for (qsizetype from = 0;;) {
        const qsizetype start = text.indexOf(QLatin1Char('<'), from);
        if (start < 0)
            break;
        if (start + 1 < text.size() && text[start + 1] == QLatin1Char('>')) {
            from = start + 1;
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char('>'), start + 1);
        if (end < 0)
            break;
        tags.append({start, end + 1});
        from = end + 1;
    }
    return without(text, tags);
}

QString linkAsText(const QString &url, const QString &label)
{
    if (label.isEmpty())
        return url;
    if (url.isEmpty() || url.startsWith(QLatin1Char('#')))
        return label;
    if (url.startsWith(QLatin1String("mailto:")) && url.contains(label))
        return label;
    return label + QStringLiteral(" (") + url + QLatin1Char(')');
}

// The links of the pattern
//   <a\s+(?:[^>]*?\s+)?href=(["'])([^"']*)\1[^>]*>(.*?)</a>   (any case, "." not a line feed)
// found where the pattern's backtracking finds them. After "<a" and its blanks the pattern
// tries every later "href=" that follows a blank, nearest first, before the one right after
// those blanks; no ">" may come before the chosen one. Whether the pattern matches from a
// given "href=" on does not depend on the "<a" before it, so each "href=" is judged once.
class LinkScanner
{
public:
    explicit LinkScanner(const QString &text)
        : m_text(text)
        , m_opening(text, QStringLiteral("<a"))
        , m_openingEnd(text, QStringLiteral(">"))
        , m_href(text, QStringLiteral("href="))
        , m_doubleQuote(text, QStringLiteral("\""))
        , m_singleQuote(text, QStringLiteral("'"))
        , m_tagEnd(text, QStringLiteral(">"))
        , m_closing(text, QStringLiteral("</a>"))
        , m_lineFeed(text, QStringLiteral("\n"))
    {
    }

    QString replaceAll()
    {
        QString out;
        qsizetype last = 0;
        for (qsizetype from = 0;;) {
            const qsizetype start = m_opening.at(from);
            if (start < 0)
                break;
            const std::optional<Link> link = linkAt(start);
            if (!link) {
                from = start + 1;
                continue;
            }
            out += QStringView(m_text).mid(last, start - last);
            out += linkAsText(m_text.mid(link->urlStart, link->urlEnd - link->urlStart).trimmed(),
                              removeTags(m_text.mid(link->labelStart, link->labelEnd - link->labelStart)).trimmed());
            last = from = link->labelEnd + 4;
        }
        if (last == 0)
            return m_text;
        out += QStringView(m_text).mid(last);
        return out;
    }

private:
    struct Link
    {
        qsizetype href, urlStart, urlEnd, labelStart, labelEnd;
    };

    std::optional<Link> linkAt(qsizetype start)
    {
        qsizetype blanksEnd = start + 2;
        while (blanksEnd < m_text.size() && isBlank(m_text[blanksEnd]))
            ++blanksEnd;
        if (blanksEnd == start + 2)
            return std::nullopt;
        const qsizetype firstTagEnd = m_openingEnd.at(start + 2);
        const qsizetype limit = firstTagEnd < 0 ? m_text.size() : firstTagEnd;
        const std::optional<Link> first = firstMatchFrom(blanksEnd);
        if (!first || first->href >= limit)
            return std::nullopt;
        if (first->href > blanksEnd)
            return first;
        const std::optional<Link> later = firstMatchFrom(blanksEnd + 1);
        return later && later->href < limit ? later : first;
    }

    // The first "href=" at or after `from`, after a blank, from which the pattern matches.
    // `from` never goes back between calls.
    std::optional<Link> firstMatchFrom(qsizetype from)
    {
        if (m_searched && (!m_found || m_found->href >= from))
            return m_found;
        m_searched = true;
        for (qsizetype at = std::max(from, m_judgedUpTo);;) {
            const qsizetype href = m_href.at(at);
            if (href < 0) {
                m_found.reset();
                return m_found;
            }
            at = m_judgedUpTo = href + 1;
            if (href > 0 && isBlank(m_text[href - 1])) {
                if ((m_found = matchFrom(href)))
                    return m_found;
            }
        }
    }

    // The pattern from "href=" on: quote, address, the same quote, the rest of the tag, the
    // label on one line and "</a>". Called for ever later "href=": when it gets past the
    // address, the address held no quote at all, so the next call's address ends later.
    std::optional<Link> matchFrom(qsizetype href)
    {
        const qsizetype quoteAt = href + 5;
        if (quoteAt >= m_text.size())
            return std::nullopt;
        const QChar quote = m_text[quoteAt];
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            return std::nullopt;
        const qsizetype nextDouble = m_doubleQuote.at(quoteAt + 1);
        const qsizetype nextSingle = m_singleQuote.at(quoteAt + 1);
        const qsizetype urlEnd = quote == QLatin1Char('"') ? nextDouble : nextSingle;
        const qsizetype other = quote == QLatin1Char('"') ? nextSingle : nextDouble;
        if (urlEnd < 0 || (other >= 0 && other < urlEnd))
            return std::nullopt;
        const qsizetype tagEnd = m_tagEnd.at(urlEnd + 1);
        if (tagEnd < 0)
            return std::nullopt;
        const qsizetype closing = m_closing.at(tagEnd + 1);
        if (closing < 0)
            return std::nullopt;
        const qsizetype lineFeed = m_lineFeed.at(tagEnd + 1);
        if (lineFeed >= 0 && lineFeed < closing)
            return std::nullopt;
        return Link{href, quoteAt + 1, urlEnd, tagEnd + 1, closing};
    }

    const QString &m_text;
    // Each finder serves one sequence of ever later positions.
    ForwardFinder m_opening, m_openingEnd, m_href, m_doubleQuote, m_singleQuote, m_tagEnd, m_closing, m_lineFeed;
    std::optional<Link> m_found;
    bool m_searched = false;
    qsizetype m_judgedUpTo = 0;
};

// One pass, so an escaped entity ("&amp;lt;") becomes its text ("&lt;"), not a bare "<".
QString decodeEntities(const QString &text)
{
    static const QRegularExpression entity(QStringLiteral("&(nbsp|amp|lt|gt|quot|#39|bull|copy|reg|euro);"));
    static const QHash<QString, QString> values = {
        {QStringLiteral("nbsp"), QStringLiteral(" ")},   {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},     {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},  {QStringLiteral("#39"), QStringLiteral("'")},
        {QStringLiteral("bull"), QStringLiteral("\u2022")}, {QStringLiteral("copy"), QStringLiteral("\u00A9")},
        {QStringLiteral("reg"), QStringLiteral("\u00AE")},  {QStringLiteral("euro"), QStringLiteral("\u20AC")},
    };
    QString out;
    qsizetype last = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += values.value(match.captured(1));
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

}

QString EmailHtmlGenerator::htmlToPlainText(const QString &html)
{
    if (html.trimmed().isEmpty())
        return {};
    static const QRegularExpression blockTag = caseless(QStringLiteral(R"(</?(p|div|tr|h[1-6]|blockquote)[^>]*>)"));
    static const QRegularExpression itemOpen = caseless(QStringLiteral(R"(<li[^>]*>)"));
    static const QRegularExpression itemClose = caseless(QStringLiteral(R"(</li>)"));
    static const QRegularExpression lineBreak = caseless(QStringLiteral(R"(<br\s*/?>)"));
    static const QRegularExpression rule = caseless(QStringLiteral(R"(<hr\s*/?>)"));
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    static const QRegularExpression emptyLines(QStringLiteral("\\n[ \\t]*\\n+"));

    QString text = removeSections(html, QStringLiteral("style"));
    text = removeSections(text, QStringLiteral("script"));
    text = removeSections(text, QStringLiteral("head"));
    text = LinkScanner(text).replaceAll();
    text.replace(blockTag, QStringLiteral("\n"));
    text.replace(itemOpen, QStringLiteral("\n\u2022 "));
    text.remove(itemClose);
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(rule, QStringLiteral("\n") + QString(40, QLatin1Char('-')) + QStringLiteral("\n"));
    text = removeTags(text);
    text = decodeEntities(text);
    text.replace(blanks, QStringLiteral(" "));
    text.replace(emptyLines, QStringLiteral("\n\n"));
    return text.trimmed();
}
