// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/email_inline_images.h"

#include "core/l10n/i18n.h"
#include "core/foundation/app_exception.h"

#include <QCryptographicHash>
#include <QHash>

// Moves Base64 pictures out of a body's HTML in one forward pass. Each match is stripped of white
// space, looked up by its data and replaced with a `cid:` reference, while the text between
// matches is copied unchanged. The resulting list keeps Base64 text, so bad data passes extraction
// and surfaces only when the picture is decoded.
const QRegularExpression &EmailInlineImages::_dataUri()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(data:(image/[a-zA-Z0-9.+\-]+);base64,([A-Za-z0-9+/=\s]+))"));
    return pattern;
}

// Keys are lower case, so callers lower the type first, as extract does; an unlisted type gives
// "img".
QString EmailInlineImages::extensionFor(const QString &mimeType)
{
    static const QHash<QString, QString> extensions{
        {QStringLiteral("image/jpeg"), QStringLiteral("jpg")},
        {QStringLiteral("image/jpg"), QStringLiteral("jpg")},
        {QStringLiteral("image/png"), QStringLiteral("png")},
        {QStringLiteral("image/gif"), QStringLiteral("gif")},
        {QStringLiteral("image/webp"), QStringLiteral("webp")},
        {QStringLiteral("image/bmp"), QStringLiteral("bmp")},
        {QStringLiteral("image/svg+xml"), QStringLiteral("svg")},
    };
    return extensions.value(mimeType, QStringLiteral("img"));
}

InlineImagesResult EmailInlineImages::extract(const QString &html, const QString &cidSuffix)
{
    InlineImagesResult result;
    if (!html.contains(QLatin1String("data:image/"))) {
        result.html = html;
        return result;
    }

    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    QHash<QString, qsizetype> byData; // Base64 data -> index in result.images
    QString out;
    out.reserve(html.size());
    qsizetype copiedUpTo = 0;
    auto it = _dataUri().globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString mimeType = match.captured(1).toLower();
        QString data = match.captured(2);
        data.remove(whiteSpace);
        // Group 2 can match white space alone; copiedUpTo stays put, so the next copy includes
        // this text.
        if (data.isEmpty())
            continue; // left as it stands

        // Only the data is compared: a repeat under another MIME type reuses the first picture's
        // name and type.
        qsizetype index = byData.value(data, -1);
        if (index < 0) {
            const QByteArray digest = QCryptographicHash::hash(data.toUtf8(), QCryptographicHash::Md5).toHex();
            InlineImage image;
            // The first PNG becomes zub_img_1_, eight hex digits of the MD5 of its Base64 text,
            // then .png.
            image.name = QStringLiteral("zub_img_%1_%2.%3")
                             .arg(result.images.size() + 1)
                             .arg(QString::fromLatin1(digest.left(8)), extensionFor(mimeType));
            image.mimeType = mimeType == QLatin1String("image/jpg") ? QStringLiteral("image/jpeg") : mimeType;
            image.base64 = data;
            index = result.images.size();
            result.images.append(image);
            byData.insert(data, index);
        }
        out += QStringView(html).mid(copiedUpTo, match.capturedStart() - copiedUpTo);
        // The suffix goes into the reference only, not into the stored name.
        out += QLatin1String("cid:") + result.images.at(index).name + cidSuffix;
        copiedUpTo = match.capturedEnd();
    }
    out += QStringView(html).mid(copiedUpTo);
    result.html = out;
    return result;
}

QByteArray EmailInlineImages::decode(const InlineImage &image)
{
    // The abort option makes an invalid character fail; by default Qt skips it and returns altered
    // bytes.
    auto decoded = QByteArray::fromBase64Encoding(image.base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw AppException(I18n::tr(QStringLiteral("Immagine inserita nel messaggio non valida: {name}"),
                                    {{QStringLiteral("name"), image.name}}));
    return *decoded;
}
