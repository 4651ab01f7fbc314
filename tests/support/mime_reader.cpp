// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/mime_reader.h"

#include <gmime/gmime.h>

// Turns raw message bytes into a plain ParsedMail that owns copies of its data, so no GMime object
// outlives parseMail(). That function reads the addresses, subject and top-level headers, then
// passes the body to collect(), which appends one Part per leaf. header() and part() search the
// result afterwards, returning the first match in message order.
QString ParsedMail::header(const QString &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The pointer refers into the parts list, so it is valid while this ParsedMail lives and its list
// is unchanged. The type is compared exactly, without parameters: "text/plain" matches,
// "text/plain; charset=utf-8" doesn't.
const ParsedMail::Part *ParsedMail::part(const QString &contentType) const
{
    for (const Part &p : parts) {
        if (p.contentType == contentType)
            return &p;
    }
    return nullptr;
}

namespace {

// Keeps an absent value apart from an empty one: a null pointer becomes a null QString.
QString qs(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Has the callback signature of g_mime_multipart_foreach(), with the ParsedMail passed through the
// untyped pointer. Multipart containers and attached messages are not GMimePart objects, so they
// add no entry.
void collect(GMimeObject *, GMimeObject *part, gpointer data)
{
    if (!GMIME_IS_PART(part))
        return;
    auto *mail = static_cast<ParsedMail *>(data);
    GMimeContentType *type = g_mime_object_get_content_type(part);
    ParsedMail::Part result;
    result.contentType = qs(g_mime_content_type_get_media_type(type)) + QLatin1Char('/')
                         + qs(g_mime_content_type_get_media_subtype(type));
    result.charset = qs(g_mime_content_type_get_parameter(type, "charset"));
    result.contentId = qs(g_mime_object_get_content_id(part));
    result.disposition = qs(g_mime_object_get_disposition(part));
    result.fileName = qs(g_mime_part_get_filename(GMIME_PART(part)));
    GMimeStream *out = g_mime_stream_mem_new();
    // Writing the wrapper out undoes the transfer encoding: base64 "SGk=" arrives in the stream as
    // "Hi".
    g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), out);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
    // The array belongs to the stream, so the bytes are copied before the stream is released.
    result.content = QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(out);
    mail->parts.append(result);
}

}

ParsedMail parseMail(const QByteArray &bytes)
{
    g_mime_init();
    ParsedMail mail;
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!message)
        return mail;

    InternetAddressList *from = g_mime_message_get_from(message);
    if (internet_address_list_length(from) > 0) {
        InternetAddress *address = internet_address_list_get_address(from, 0);
        mail.fromName = qs(internet_address_get_name(address));
        // An address may also be a group, which has a name but no address of its own; fromAddress
        // then stays null.
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            mail.fromAddress = qs(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
    }
    InternetAddressList *to = g_mime_message_get_addresses(message, GMIME_ADDRESS_TYPE_TO);
    if (internet_address_list_length(to) > 0) {
        InternetAddress *address = internet_address_list_get_address(to, 0);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            mail.to = qs(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
    }
    mail.subject = qs(g_mime_message_get_subject(message));
    GMimeHeaderList *headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    for (int i = 0; i < g_mime_header_list_get_count(headers); ++i) {
        GMimeHeader *header = g_mime_header_list_get_header_at(headers, i);
        // The raw value still has the space after the colon and the line end, which trimming
        // removes; encoded words stay encoded.
        mail.headers.append({qs(g_mime_header_get_name(header)), qs(g_mime_header_get_raw_value(header)).trimmed()});
    }
    // Looks in the list filled just above, so it has to come after the loop.
    mail.rawSubjectHeader = mail.header(QStringLiteral("Subject"));
    GMimeObject *body = g_mime_message_get_mime_part(message);
    if (body) {
        GMimeContentType *type = g_mime_object_get_content_type(body);
        mail.topContentType = qs(g_mime_content_type_get_media_type(type)) + QLatin1Char('/')
                              + qs(g_mime_content_type_get_media_subtype(type));
        // A message with a single part has nothing to iterate over, so its body goes to collect()
        // directly.
        if (GMIME_IS_MULTIPART(body))
            g_mime_multipart_foreach(GMIME_MULTIPART(body), collect, &mail);
        else
            collect(nullptr, body, &mail);
    }
    // Frees the body, headers and address lists too, which were borrowed from the message; this
    // must stay after their last use.
    g_object_unref(message);
    return mail;
}
