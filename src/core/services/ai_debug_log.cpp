// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/ai_debug_log.h"

#include "core/foundation/log.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Builds framed text blocks about failed AI calls and passes them to the developer log.
// exception() and response() only forward what exceptionBlock() and responseBlock() return, so the
// text can be had without logging it. Both blocks open with heading() and close with the rule, and
// sent headers go through redactedHeaderLine().
const QString rule = QString(44, QChar(0x2550));
const QString bar = QString(8, QChar(0x2550));

QString heading(const QString &label, const QString &what)
{
    return bar + QStringLiteral(" [AI] ") + label + QStringLiteral(": ") + what + QLatin1Char(' ') + bar;
}

}

QString AiDebugLog::redactedHeaderLine(const QByteArray &name, const QByteArray &value)
{
    const QString text = QString::fromUtf8(value);
    QString shown = text;
    const QByteArray lower = name.toLower();
    // Compared in lower case because HTTP header names ignore case.
    if (lower == "x-cvn-key" || lower == "authorization") {
        const QString hidden = QStringLiteral("…(oscurato)");
        // A value of four characters or fewer is hidden whole, as its first four would give all of
        // it away: "abcdefgh" shows "abcd" and the mark, "abcd" only the mark.
        shown = text.size() > 4 ? text.left(4) + hidden : hidden;
    }
    return QString::fromUtf8(name) + QStringLiteral(": ") + shown;
}

QString AiDebugLog::exceptionBlock(const QString &label, const std::optional<QString> &url, const QString &error,
                                   const QString &stackTrace)
{
    QStringList lines{heading(label, QStringLiteral("ECCEZIONE NELL'APP"))};
    if (url)
        lines += QStringLiteral("URL: POST ") + *url;
    lines += QStringLiteral("Errore: ") + error;
    // Nothing is put between the trace and the rule, so the rule gets its own line when the trace
    // is empty or ends in a newline.
    lines += stackTrace + rule;
    return lines.join(QLatin1Char('\n'));
}

QString AiDebugLog::responseBlock(const QString &label, const QString &url, const HttpHeaders &sentHeaders,
                                  const HttpResponse &response)
{
    QStringList lines{heading(label, QStringLiteral("ERRORE DAL SERVER")), QStringLiteral("URL: POST ") + url,
                      QStringLiteral("Header inviati:")};
    for (const auto &[name, value] : sentHeaders)
        lines += QStringLiteral("    ") + redactedHeaderLine(name, value);
    // The number is filled in first: it cannot contain a place marker that the second arg() would
    // replace.
    lines += QStringLiteral("Stato HTTP: %1 %2").arg(response.status).arg(QString::fromUtf8(response.reasonPhrase));
    QStringList received;
    for (const auto &[name, value] : response.headers)
        received += QString::fromUtf8(name) + QStringLiteral(": ") + QString::fromUtf8(value);
    lines += QStringLiteral("Header della risposta: {") + received.join(QStringLiteral(", ")) + QLatin1Char('}');
    lines += QStringLiteral("Risposta completa:");
    lines += QString::fromUtf8(response.body);
    lines += rule;
    return lines.join(QLatin1Char('\n'));
}

void AiDebugLog::exception(const QString &label, const std::optional<QString> &url, const QString &error,
                           const QString &stackTrace)
{
    Log::dev(exceptionBlock(label, url, error, stackTrace));
}

void AiDebugLog::response(const QString &label, const QString &url, const HttpHeaders &sentHeaders,
                          const HttpResponse &response)
{
    Log::dev(responseBlock(label, url, sentHeaders, response));
}

bool AiDebugLog::isSuccess(const HttpResponse &response)
{
    static const QRegularExpression success(QStringLiteral(R"re("status"\s*:\s*"success")re"));
    // The body is searched as text, not parsed, so the pair counts at any depth of the JSON. It is
    // decoded only when the status is 200.
    return response.status == 200 && success.match(QString::fromUtf8(response.body)).hasMatch();
}
