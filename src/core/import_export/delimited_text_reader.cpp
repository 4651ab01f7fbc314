// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/delimited_text_reader.h"

QString DelimitedTextReader::detectSeparator(QStringView text)
{
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QStringView firstLine = text.first(lineEnd < 0 ? text.size() : lineEnd);
    const qsizetype commas = firstLine.count(QLatin1Char(','));
    const qsizetype semicolons = firstLine.count(QLatin1Char(';'));
    const qsizetype tabs = firstLine.count(QLatin1Char('\t'));
    if (semicolons > commas && semicolons > tabs)
        return QStringLiteral(";");
    if (tabs > commas && tabs > semicolons)
        return QStringLiteral("\t");
    return QStringLiteral(",");
}

namespace {

// One pass over the decoded text. Cells go into their row's shared buffer straight from the
// text; only a quoted cell with doubled quotes is built apart.
class Parser
{
public:
    Parser(QStringView text, const QString &separator, QStringView lineEnd)
        : m_text(text), m_separator(separator), m_lineEnd(lineEnd)
    {
    }

    ImportRows run()
    {
        ImportRows rows;
        // One row a line at most (a quoted field may span lines): the list is never regrown.
        rows.reserve(m_text.count(m_lineEnd.back()) + 1);
        ImportRow row;
        qsizetype cells = 0, characters = 0; // the previous row's, to size the next one at once
        const qsizetype size = m_text.size();
        qsizetype lineStart = 0;
        while (m_at < size) {
            if (m_text[m_at] == QLatin1Char('"'))
                quoted(row);
            else
                row.append(bare());
            if (at(m_separator)) {
                m_at += m_separator.size();
                // A separator at the very end still opens one last, empty field.
                if (m_at == size)
                    row.append(QStringView());
                continue;
            }
            if (at(m_lineEnd))
                m_at += m_lineEnd.size();
            cells = row.size();
            characters = m_at - lineStart;
            lineStart = m_at;
            rows.append(std::move(row));
            row = {};
            row.reserve(cells, characters);
        }
        if (!row.isEmpty())
            rows.append(std::move(row));
        return rows;
    }

private:
    bool at(QStringView token) const { return m_text.sliced(m_at).startsWith(token); }

    QStringView bare()
    {
        const qsizetype start = m_at;
        const QChar separatorHead = m_separator[0];
        const QChar lineEndHead = m_lineEnd[0];
        for (const qsizetype size = m_text.size(); m_at < size; ++m_at) {
            const QChar c = m_text[m_at];
            if ((c == separatorHead && at(m_separator)) || (c == lineEndHead && at(m_lineEnd)))
                break;
        }
        return m_text.sliced(start, m_at - start);
    }

    // Text after the closing quote, up to the next separator or line end, is kept as it is.
    void quoted(ImportRow &row)
    {
        QString field;
        ++m_at;
        const qsizetype size = m_text.size();
        while (m_at < size) {
            const qsizetype quote = m_text.indexOf(QLatin1Char('"'), m_at);
            if (quote < 0) {
                field += m_text.sliced(m_at);
                m_at = size;
                row.append(field);
                return;
            }
            field += m_text.sliced(m_at, quote - m_at);
            m_at = quote + 1;
            if (m_at < size && m_text[m_at] == QLatin1Char('"')) {
                field += QLatin1Char('"');
                ++m_at;
                continue;
            }
            break;
        }
        field += bare();
        row.append(field);
    }

    QStringView m_text;
    const QString &m_separator;
    QStringView m_lineEnd;
    qsizetype m_at = 0;
};

}

QString DelimitedTextReader::decode(const QByteArray &bytes)
{
    if (!QByteArrayView(bytes).isValidUtf8())
        return QString::fromLatin1(bytes);
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text;
}

ImportRows DelimitedTextReader::parse(const QString &text, const std::optional<QString> &separator)
{
    if (text.isEmpty())
        return {};
    const QString chosen = separator && !separator->isEmpty() ? *separator : detectSeparator(text);
    const QStringView lineEnd = text.contains(QLatin1String("\r\n")) ? QStringView(u"\r\n")
                                : text.contains(QLatin1Char('\r'))   ? QStringView(u"\r")
                                                                     : QStringView(u"\n");
    return Parser(text, chosen, lineEnd).run();
}
