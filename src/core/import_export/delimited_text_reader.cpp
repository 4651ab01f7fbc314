// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/delimited_text_reader.h"

#include <QStringDecoder>

QString DelimitedTextReader::decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

QString DelimitedTextReader::detectSeparator(const QString &text)
{
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QStringView firstLine = QStringView(text).left(lineEnd < 0 ? text.size() : lineEnd);
    const qsizetype commas = firstLine.count(QLatin1Char(','));
    const qsizetype semicolons = firstLine.count(QLatin1Char(';'));
    const qsizetype tabs = firstLine.count(QLatin1Char('\t'));
    if (semicolons > commas && semicolons > tabs)
        return QStringLiteral(";");
    if (tabs > commas && tabs > semicolons)
        return QStringLiteral("\t");
    return QStringLiteral(",");
}

QString DelimitedTextReader::detectLineEnd(const QString &text)
{
    if (text.contains(QLatin1String("\r\n")))
        return QStringLiteral("\r\n");
    if (text.contains(QLatin1Char('\r')))
        return QStringLiteral("\r");
    return QStringLiteral("\n");
}

namespace {

// One pass over the text; `at` always points at the start of a field.
class Parser
{
public:
    Parser(const QString &text, const QString &separator, const QString &lineEnd)
        : m_text(text), m_separator(separator), m_lineEnd(lineEnd)
    {
    }

    ImportRows run()
    {
        ImportRows rows;
        ImportRow row;
        const qsizetype size = m_text.size();
        while (m_at < size) {
            row.append(m_text[m_at] == QLatin1Char('"') ? quoted() : bare());
            if (at(m_separator)) {
                m_at += m_separator.size();
                // A separator at the very end still opens one last, empty field.
                if (m_at == size)
                    row.append(QStringLiteral(""));
                continue;
            }
            if (at(m_lineEnd))
                m_at += m_lineEnd.size();
            rows.append(std::move(row));
            row = {};
        }
        if (!row.isEmpty())
            rows.append(std::move(row));
        return rows;
    }

private:
    bool at(const QString &token) const { return QStringView(m_text).sliced(m_at).startsWith(token); }

    QString bare()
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
    QString quoted()
    {
        QString field;
        ++m_at;
        const qsizetype size = m_text.size();
        while (m_at < size) {
            const qsizetype quote = m_text.indexOf(QLatin1Char('"'), m_at);
            if (quote < 0) {
                field += QStringView(m_text).sliced(m_at);
                m_at = size;
                return field;
            }
            field += QStringView(m_text).sliced(m_at, quote - m_at);
            m_at = quote + 1;
            if (m_at < size && m_text[m_at] == QLatin1Char('"')) {
                field += QLatin1Char('"');
                ++m_at;
                continue;
            }
            break;
        }
        return field + bare();
    }

    const QString &m_text;
    const QString &m_separator;
    const QString &m_lineEnd;
    qsizetype m_at = 0;
};

}

ImportRows DelimitedTextReader::parse(const QString &text, const std::optional<QString> &separator)
{
    if (text.isEmpty())
        return {};
    const QString chosen = separator && !separator->isEmpty() ? *separator : detectSeparator(text);
    return Parser(text, chosen, detectLineEnd(text)).run();
}
