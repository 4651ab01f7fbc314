// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/http_client.h"

#include <QString>
#include <optional>

// Framed developer-log blocks about failed AI calls. Secret header values are cut to their
// first four characters.
class AiDebugLog
{
public:
    // A failure on this side (network error, bad reply handling, ...).
    static void exception(const QString &label, const std::optional<QString> &url, const QString &error,
                          const QString &stackTrace);
    // An answer from the server that is not a success.
    static void response(const QString &label, const QString &url, const HttpHeaders &sentHeaders,
                         const HttpResponse &response);
    // Status 200 with "status": "success" in the body.
    static bool isSuccess(const HttpResponse &response);

    // The blocks the two loggers write, in one piece.
    static QString exceptionBlock(const QString &label, const std::optional<QString> &url, const QString &error,
                                  const QString &stackTrace);
    static QString responseBlock(const QString &label, const QString &url, const HttpHeaders &sentHeaders,
                                 const HttpResponse &response);
    // "Name: value", with the value of X-Cvn-Key and Authorization hidden.
    static QString redactedHeaderLine(const QByteArray &name, const QByteArray &value);
};
