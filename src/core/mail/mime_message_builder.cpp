// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/mime_message_builder.h"

#include "core/l10n/i18n.h"
#include "core/foundation/app_exception.h"

#include "core/mail/gmime_support.h"

#include <QUuid>

using GMimeSupport::GRef;

namespace {

// Turns an OutgoingMessage into the bytes of a MIME message with GMime. build() checks both
// addresses first, then fills in the headers, then nests the parts: multipart/alternative holds
// the plain text and the HTML, and when there are pictures the HTML sits with them in a
// multipart/related. textPart() and imagePart() return a new reference that build() wraps in a
// GRef, while a container takes its own reference on what is added to it. Display name, subject
// and header values pass through headerText() before GMime sees them.
void setContent(GMimePart *part, const QByteArray &bytes, GMimeContentEncoding encoding)
{
    // GMime copies the buffer into the stream. The part keeps the stream long after the caller's
    // bytes, a temporary in textPart(), are gone.
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    // DEFAULT says the stream holds plain, unencoded bytes. The encoding set on the part below is
    // applied when the message is written.
    GRef<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
    g_mime_part_set_content_encoding(part, encoding);
}

// GMime would pick the smallest charset that fits; the parts are always UTF-8.
GMimePart *textPart(const char *subtype, QString text)
{
    // The pair has to go first: "a\r\nb" becomes "a\nb", while replacing lone CRs first would make
    // it "a\n\nb". build() turns the line feeds into CRLF on output.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    GMimePart *part = g_mime_part_new_with_type("text", subtype);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "utf-8");
    setContent(part, text.toUtf8(), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return part;
}

// Decoding comes before the part is created, because it throws on bad data and a raw GMimePart
// pointer would leak at that point.
GMimePart *imagePart(const InlineImage &image, const QString &cidSuffix)
{
    const QByteArray bytes = EmailInlineImages::decode(image);
    const QByteArray mime = image.mimeType.toLatin1();
    const qsizetype slash = mime.indexOf('/');
    GMimePart *part = g_mime_part_new_with_type(mime.left(slash).constData(), mime.mid(slash + 1).constData());
    g_mime_part_set_filename(part, image.name.toUtf8().constData());
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_INLINE);
    // The HTML has to refer to the picture as "cid:" plus exactly this name and suffix. GMime adds
    // the angle brackets of the header itself.
    g_mime_part_set_content_id(part, (image.name + cidSuffix).toUtf8().constData());
    setContent(part, bytes, GMIME_CONTENT_ENCODING_BASE64);
    return part;
}

// Takes what follows the last '@'. An address without one, or with nothing after it, gets the
// fixed local name, so the Message-ID has a right-hand side either way.
QString domainOf(const QString &address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? address.mid(at + 1) : QString();
    return domain.isEmpty() ? QStringLiteral("corvane.local") : domain;
}

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Printable ASCII goes out exactly as given: GMime would turn a word longer than a line (a
// List-Unsubscribe address with its token) into RFC 2047 encoded-words, which mail clients do
// not decode in that header. RFC 5322 allows 998 characters on a line; longer or non-ASCII
// values are left to GMime's folding and encoding.
void setHeader(GMimeObject *object, const QString &name, const QString &value)
{
    const QByteArray utf8Name = name.toUtf8();
    // This creates the header, or replaces one of the same name, so the lookup below has an entry
    // whose raw value it can overwrite.
    g_mime_object_set_header(object, utf8Name.constData(), value.toUtf8().constData(), "utf-8");
    // The 2 stands for the colon and the space. "List-Unsubscribe" has 16 characters, which leaves
    // 980 for a value sent as it is.
    if (!isPrintableAscii(value) || name.size() + 2 + value.size() > 998)
        return;
    GMimeHeader *header = g_mime_header_list_get_header(g_mime_object_get_header_list(object), utf8Name.constData());
    // A raw value is everything after the colon, so it brings its own leading space and line end.
    // The ASCII check above has already ruled out a line break inside it.
    g_mime_header_set_raw_value(header, (QLatin1Char(' ') + value + QLatin1Char('\n')).toLatin1().constData());
}

void requireSafe(const QString &address)
{
    if (!MimeMessageBuilder::isSafeAddress(address))
        throw AppException(I18n::tr(QStringLiteral("Indirizzo email non valido: {email}"),
                                    {{QStringLiteral("email"), MimeMessageBuilder::headerText(address)}}));
}

}

// Judges characters only, so an address without '@' passes. isSpace() and the category test add
// the non-ASCII spaces and the control characters from 0x80 to 0x9F.
bool MimeMessageBuilder::isSafeAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Replaces character by character and keeps the length: "a\r\nb" comes out with two spaces.
QString MimeMessageBuilder::headerText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

// An exception can leave from requireSafe() or later from a picture that does not decode. By then
// `from`, `to` and `now` are released and the other GMime objects sit in a GRef, so keep raw
// pointers from spanning the picture loop.
QByteArray MimeMessageBuilder::build(const OutgoingMessage &message)
{
    requireSafe(message.fromAddress);
    requireSafe(message.to);
    GMimeSupport::ensureInit();

    GRef<GMimeMessage> mime(g_mime_message_new(TRUE));
    GMimeObject *root = GMIME_OBJECT(mime.get());

    const QByteArray fromName = headerText(message.fromName).toUtf8();
    // A null name gives a bare address instead of an empty display name.
    InternetAddress *from = internet_address_mailbox_new(fromName.isEmpty() ? nullptr : fromName.constData(),
                                                         message.fromAddress.toUtf8().constData());
    internet_address_set_charset(from, "utf-8");
    internet_address_list_add(g_mime_message_get_from(mime.get()), from);
    g_object_unref(from);
    InternetAddress *to = internet_address_mailbox_new(nullptr, message.to.toUtf8().constData());
    internet_address_list_add(g_mime_message_get_addresses(mime.get(), GMIME_ADDRESS_TYPE_TO), to);
    g_object_unref(to);

    g_mime_message_set_subject(mime.get(), headerText(message.subject).toUtf8().constData(), "utf-8");
    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(mime.get(), now);
    g_date_time_unref(now);
    const QString messageId = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@')
                              + domainOf(message.fromAddress);
    g_mime_message_set_message_id(mime.get(), messageId.toUtf8().constData());
    for (const auto &[name, value] : message.headers)
        setHeader(root, name, headerText(value));

    GRef<GMimeMultipart> alternative(g_mime_multipart_new_with_subtype("alternative"));
    GRef<GMimePart> plain(textPart("plain", message.plainText));
    GRef<GMimePart> html(textPart("html", message.html));
    // Alternatives go from plainest to richest, since mail clients show the last one they can
    // handle. The plain text must therefore stay first.
    g_mime_multipart_add(alternative.get(), GMIME_OBJECT(plain.get()));
    if (message.images.isEmpty()) {
        g_mime_multipart_add(alternative.get(), GMIME_OBJECT(html.get()));
    } else {
        // The pictures belong to the HTML alternative only.
        GRef<GMimeMultipart> related(g_mime_multipart_new_with_subtype("related"));
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(related.get()), "type", "text/html");
        // The HTML goes in before the pictures: without a "start" parameter, the first part of a
        // multipart/related is its root.
        g_mime_multipart_add(related.get(), GMIME_OBJECT(html.get()));
        for (const InlineImage &image : message.images) {
            GRef<GMimePart> part(imagePart(image, message.cidSuffix));
            g_mime_multipart_add(related.get(), GMIME_OBJECT(part.get()));
        }
        g_mime_multipart_add(alternative.get(), GMIME_OBJECT(related.get()));
    }
    g_mime_message_set_mime_part(mime.get(), GMIME_OBJECT(alternative.get()));

    GMimeFormatOptions *options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(root, options, out.get());
    g_mime_format_options_free(options);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    // Copies the bytes, because the array belongs to `out` and goes away with it on return.
    QByteArray result(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    if (!result.endsWith("\r\n"))
        result += "\r\n";
    return result;
}
