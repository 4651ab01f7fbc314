// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A received message parsed back with GMime, for assertions.
struct ParsedMail
{
    struct Part
    {
        QString contentType; // "text/plain", "image/png", ...
        QString charset;
        QString contentId;   // without angle brackets
        QString disposition;
        QString fileName;
        QByteArray content;  // decoded bytes (UTF-8 for text)
    };

    QString fromName;
    QString fromAddress;
    QString to;
    QString subject;           // decoded
    QString rawSubjectHeader;  // as it travelled
    QString topContentType;    // "multipart/alternative"
    QList<Part> parts;         // leaves, depth first
    QList<QPair<QString, QString>> headers; // top-level headers as they travelled

    QString header(const QString &name) const; // first, case-insensitive; null when absent
    const Part *part(const QString &contentType) const;
};

ParsedMail parseMail(const QByteArray &bytes);
