// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// One picture taken out of a message body. The name is both the file name and the Content-ID
// (without any suffix); the data is Base64 without white space.
struct InlineImage
{
    QString name;
    QString mimeType;
    QString base64;

    bool operator==(const InlineImage &) const = default;
};

struct InlineImagesResult
{
    QString html;
    QList<InlineImage> images; // in order of first appearance

    bool hasImages() const { return !images.isEmpty(); }
};

// Turns the Base64 `data:` pictures of a body into `cid:` references and lists them once each,
// so every transport can send them as inline parts.
class EmailInlineImages
{
public:
    EmailInlineImages() = delete;

    static InlineImagesResult extract(const QString &html, const QString &cidSuffix = {});

    // Group 1: the MIME type; group 2: the Base64 text, white space allowed.
    static const QRegularExpression &_dataUri();

    static QString extensionFor(const QString &mimeType);

    // The picture's bytes. Throws AppException when its Base64 text does not decode: the
    // transports that send bytes refuse such a message.
    static QByteArray decode(const InlineImage &image);
};
