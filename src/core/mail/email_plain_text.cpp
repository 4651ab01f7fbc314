// SPDX-License-Identifier: GPL-3.0-or-later
// The plain-text alternative part: EmailHtmlGenerator::htmlToPlainText.
#include "core/mail/email_html_generator.h"

#include <QRegularExpression>

namespace {

QRegularExpression caseless(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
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

QString replaceLinks(const QString &html)
{
    static const QRegularExpression link =
        caseless(QStringLiteral(R"(<a\s+(?:[^>]*?\s+)?href=(["'])([^"']*)\1[^>]*>(.*?)</a>)"));
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString out;
    qsizetype last = 0;
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(html).mid(last, match.capturedStart() - last);
        const QString url = match.captured(2).trimmed();
        const QString label = match.captured(3).remove(tag).trimmed();
        out += linkAsText(url, label);
        last = match.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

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
    static const QRegularExpression style = caseless(QStringLiteral(R"(<style[^>]*>[\s\S]*?</style>)"));
    static const QRegularExpression script = caseless(QStringLiteral(R"(<script[^>]*>[\s\S]*?</script>)"));
    static const QRegularExpression head = caseless(QStringLiteral(R"(<head[^>]*>[\s\S]*?</head>)"));
    static const QRegularExpression blockTag = caseless(QStringLiteral(R"(</?(p|div|tr|h[1-6]|blockquote)[^>]*>)"));
    static const QRegularExpression itemOpen = caseless(QStringLiteral(R"(<li[^>]*>)"));
    static const QRegularExpression itemClose = caseless(QStringLiteral(R"(</li>)"));
    static const QRegularExpression lineBreak = caseless(QStringLiteral(R"(<br\s*/?>)"));
    static const QRegularExpression rule = caseless(QStringLiteral(R"(<hr\s*/?>)"));
    static const QRegularExpression anyTag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    static const QRegularExpression emptyLines(QStringLiteral("\\n[ \\t]*\\n+"));

    QString text = html;
    text.remove(style).remove(script).remove(head);
    text = replaceLinks(text);
    text.replace(blockTag, QStringLiteral("\n"));
    text.replace(itemOpen, QStringLiteral("\n\u2022 "));
    text.remove(itemClose);
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(rule, QStringLiteral("\n") + QString(40, QLatin1Char('-')) + QStringLiteral("\n"));
    text.remove(anyTag);
    text = decodeEntities(text);
    text.replace(blanks, QStringLiteral(" "));
    text.replace(emptyLines, QStringLiteral("\n\n"));
    return text.trimmed();
}
