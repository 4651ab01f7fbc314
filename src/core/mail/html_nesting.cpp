// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/html_nesting.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

constexpr qsizetype kMostActiveFormatting = 12;

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A linear pass over the tags that follows the nesting the way the parser will, closely
// enough to bound it from above: void elements open nothing, an end tag closes up to its
// element, a new paragraph, list item, row or cell closes the one it replaces, and a
// formatting element stays active until its own end tag. Only tags and comments are read;
// each tag costs at most a walk over the bounded model.
class NestingLimiter
{
public:
    NestingLimiter(const QString &html, qsizetype maxDepth)
        : m_html(html)
        , m_maxDepth(maxDepth)
    {
    }

    QString limited()
    {
        const qsizetype n = m_html.size();
        for (qsizetype i = m_html.indexOf(QLatin1Char('<')); i >= 0 && i < n; i = m_html.indexOf(QLatin1Char('<'), i)) {
            i = tagAt(i);
        }
        if (m_dropped.isEmpty())
            return m_html;
        QString out;
        out.reserve(m_html.size());
        qsizetype last = 0;
        for (const auto &[start, end] : m_dropped) {
            out += QStringView(m_html).mid(last, start - last);
            last = end;
        }
        out += QStringView(m_html).mid(last);
        return out;
    }

private:
    // Looks at the markup at `i` (a "<") and returns where to go on.
    qsizetype tagAt(qsizetype i)
    {
        const qsizetype n = m_html.size();
        if (i + 1 >= n)
            return n;
        const QChar next = m_html[i + 1];
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            if (QStringView(m_html).mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype end = m_html.indexOf(QLatin1String("-->"), i + 4);
                return end < 0 ? n : end + 3;
            }
            const qsizetype end = m_html.indexOf(QLatin1Char('>'), i + 2);
            return end < 0 ? n : end + 1;
        }
        const bool closing = next == QLatin1Char('/');
        const qsizetype nameStart = i + (closing ? 2 : 1);
        if (nameStart >= n || !isAsciiLetter(m_html[nameStart]))
            return i + 1;
        qsizetype nameEnd = nameStart;
        while (nameEnd < n && !m_html[nameEnd].isSpace() && m_html[nameEnd] != QLatin1Char('/')
               && m_html[nameEnd] != QLatin1Char('>'))
            ++nameEnd;
        const QString name = m_html.mid(nameStart, nameEnd - nameStart).toLower();
        const qsizetype end = tagEnd(nameEnd);
        if (closing) {
            closeElement(name, i, end);
            return end;
        }
        const bool kept = openElement(name, m_html.mid(i + 1, end - i - 1).toLower(), i, end);
        if (kept && rawText().contains(name)) {
            // Their content is text up to their own end tag.
            const qsizetype contentEnd = m_html.indexOf(QStringLiteral("</") + name, end, Qt::CaseInsensitive);
            return contentEnd < 0 ? n : contentEnd;
        }
        return end;
    }

    // Past the ">" that ends a tag whose attributes start at `i`; a quoted value may hold ">".
    qsizetype tagEnd(qsizetype i) const
    {
        const qsizetype n = m_html.size();
        bool afterEquals = false;
        for (; i < n; ++i) {
            const QChar c = m_html[i];
            if (c == QLatin1Char('>'))
                return i + 1;
            if (afterEquals && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
                const qsizetype close = m_html.indexOf(c, i + 1);
                if (close < 0)
                    return n;
                i = close;
                afterEquals = false;
            } else if (c == QLatin1Char('=')) {
                afterEquals = true;
            } else if (!c.isSpace()) {
                afterEquals = false;
            }
        }
        return n;
    }

    // How deep the parser's stack can get now: the elements open in this model, plus the
    // formatting elements closed without their own end tag, which the parser keeps active
    // and opens again before the next text.
    qsizetype depth() const { return m_open.size() + m_detachedTotal; }

    // `tag` is the start tag's text: formatting elements that are alike down to their
    // attributes stay active at most three at a time, as in the parser.
    bool openElement(const QString &name, const QString &tag, qsizetype start, qsizetype end)
    {
        if (voidElements().contains(name))
            return true;
        closeImplied(name);
        // The parser opens every active formatting element again before each text, so a pile
        // of them costs at every text as much as a deep nesting does once.
        if (depth() >= m_maxDepth || (m_detachedTotal >= kMostActiveFormatting && formatting().contains(name))) {
            m_dropped.append({start, end});
            ++m_droppedOpen[name];
            return false;
        }
        m_positions[name].append(m_open.size());
        m_open.append({name, tag});
        return true;
    }

    // What a start tag closes first: the paragraph, list item, term, cell or row it ends
    // (within the element that bounds it), or a link still open.
    void closeImplied(const QString &name)
    {
        static const QStringList blockBounds = {QStringLiteral("table"), QStringLiteral("td"), QStringLiteral("th"),
                                                QStringLiteral("caption"), QStringLiteral("button"),
                                                QStringLiteral("template")};
        if (name == QLatin1String("p") || closesParagraph().contains(name))
            closeWithin({QStringLiteral("p")}, blockBounds);
        if (name == QLatin1String("li"))
            closeWithin({name}, blockBounds + QStringList{QStringLiteral("ul"), QStringLiteral("ol")});
        else if (name == QLatin1String("dd") || name == QLatin1String("dt"))
            closeWithin({QStringLiteral("dd"), QStringLiteral("dt")}, blockBounds + QStringList{QStringLiteral("dl")});
        else if (name == QLatin1String("td") || name == QLatin1String("th"))
            closeWithin({QStringLiteral("td"), QStringLiteral("th")}, {QStringLiteral("table")});
        else if (name == QLatin1String("tr"))
            closeWithin({name}, {QStringLiteral("table")});
        else if (name == QLatin1String("option") && !m_open.isEmpty() && m_open.back().name == name)
            popThrough(name);
        else if (name == QLatin1String("a") || name == QLatin1String("nobr"))
            endFormatting(name);
    }

    // Where the nearest open element with one of `names` stands; -1 for none.
    qsizetype nearest(const QStringList &names) const
    {
        qsizetype found = -1;
        for (const QString &name : names) {
            const auto it = m_positions.constFind(name);
            if (it != m_positions.constEnd() && !it->isEmpty())
                found = std::max(found, it->last());
        }
        return found;
    }

    // Closes the nearest open element named in `names` unless one of `bounds` stands first.
    void closeWithin(const QStringList &names, const QStringList &bounds)
    {
        const qsizetype target = nearest(names);
        if (target >= 0 && target > nearest(bounds))
            popThrough(m_open[target].name);
    }

    bool isOpen(const QString &name) const { return nearest({name}) >= 0; }

    void closeElement(const QString &name, qsizetype start, qsizetype end)
    {
        if (int &dropped = m_droppedOpen[name]; dropped > 0) {
            --dropped;
            m_dropped.append({start, end});
            return;
        }
        if (formatting().contains(name))
            endFormatting(name);
        else if (isOpen(name))
            popThrough(name);
    }

    // A formatting element's own end tag (or a new link) ends it, open or kept active.
    void endFormatting(const QString &name)
    {
        if (isOpen(name)) {
            popThrough(name);
        } else if (QStringList &tags = m_detachedTags[name]; !tags.isEmpty()) {
            --m_detached[tags.takeLast()];
            --m_detachedTotal;
        }
    }

    // Pops up to and including the nearest open `name`; formatting elements popped on the way
    // stay active.
    void popThrough(const QString name) // a copy: it may name an entry this pops
    {
        for (;;) {
            const Open top = m_open.takeLast();
            m_positions[top.name].removeLast();
            if (top.name == name)
                return;
            if (formatting().contains(top.name)) {
                if (int &alike = m_detached[top.tag]; alike < 3) {
                    ++alike;
                    ++m_detachedTotal;
                    m_detachedTags[top.name].append(top.tag);
                }
            }
        }
    }

    static const QSet<QString> &formatting()
    {
        static const QSet<QString> names = {
            QStringLiteral("a"),     QStringLiteral("b"),      QStringLiteral("big"),    QStringLiteral("code"),
            QStringLiteral("em"),    QStringLiteral("font"),   QStringLiteral("i"),      QStringLiteral("nobr"),
            QStringLiteral("s"),     QStringLiteral("small"),  QStringLiteral("strike"), QStringLiteral("strong"),
            QStringLiteral("tt"),    QStringLiteral("u"),
        };
        return names;
    }

    static const QSet<QString> &voidElements()
    {
        static const QSet<QString> names = {
            QStringLiteral("area"),  QStringLiteral("base"),  QStringLiteral("basefont"), QStringLiteral("bgsound"),
            QStringLiteral("br"),    QStringLiteral("col"),   QStringLiteral("embed"),    QStringLiteral("frame"),
            QStringLiteral("hr"),    QStringLiteral("img"),   QStringLiteral("input"),    QStringLiteral("keygen"),
            QStringLiteral("link"),  QStringLiteral("meta"),  QStringLiteral("param"),    QStringLiteral("source"),
            QStringLiteral("track"), QStringLiteral("wbr"),
        };
        return names;
    }

    static const QSet<QString> &closesParagraph()
    {
        static const QSet<QString> names = {
            QStringLiteral("address"), QStringLiteral("article"), QStringLiteral("aside"),  QStringLiteral("blockquote"),
            QStringLiteral("div"),     QStringLiteral("dl"),      QStringLiteral("footer"), QStringLiteral("h1"),
            QStringLiteral("h2"),      QStringLiteral("h3"),      QStringLiteral("h4"),     QStringLiteral("h5"),
            QStringLiteral("h6"),      QStringLiteral("header"),  QStringLiteral("ol"),     QStringLiteral("pre"),
            QStringLiteral("section"), QStringLiteral("table"),   QStringLiteral("ul"),
        };
        return names;
    }

    static const QSet<QString> &rawText()
    {
        static const QSet<QString> names = {
            QStringLiteral("script"), QStringLiteral("style"),   QStringLiteral("textarea"), QStringLiteral("title"),
            QStringLiteral("xmp"),    QStringLiteral("iframe"),  QStringLiteral("noembed"),  QStringLiteral("noframes"),
        };
        return names;
    }

    struct Open
    {
        QString name, tag;
    };

    const QString &m_html;
    const qsizetype m_maxDepth;
    QList<Open> m_open;
    // Where each name stands in m_open, innermost last.
    QHash<QString, QList<qsizetype>> m_positions;
    // Active formatting elements no longer open: how many of each start tag, and by name.
    QHash<QString, int> m_detached;
    QHash<QString, QStringList> m_detachedTags;
    qsizetype m_detachedTotal = 0;
    QHash<QString, int> m_droppedOpen;
    QList<std::pair<qsizetype, qsizetype>> m_dropped;
};

}

QString HtmlNesting::flatten(const QString &html, qsizetype maxDepth)
{
    return NestingLimiter(html, maxDepth).limited();
}
