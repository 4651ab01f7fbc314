// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/bounce_message.h"

#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"
#include "core/mail/gmime_support.h"

using GMimeSupport::GRef;

namespace {

// Turns the raw bytes of one message into the few fields the bounce rules read. parse() has GMime
// build the part tree, takes type, sender and subject from it, then gathers the searchable text by
// walking the tree with firstText() and reading the delivery-status parts. The parts passed around
// as bare pointers belong to the message, so they are valid only while parse() holds it. Absent
// headers and parts become empty strings.
QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// GMime compares the names without regard to case, so TEXT/Plain matches "text" and "plain".
bool isType(GMimeObject *part, const char *type, const char *subtype)
{
    return g_mime_content_type_is_type(g_mime_object_get_content_type(part), type, subtype);
}

QString partText(GMimeObject *part)
{
    // GMime returns a newly allocated string, already converted from the part's charset to UTF-8,
    // so it is copied and then freed here.
    char *decoded = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
    const QString result = text(decoded);
    g_free(decoded);
    return result;
}

// The raw decoded content of a leaf part, read as UTF-8 (delivery-status fields are ASCII).
QString partContent(GMimeObject *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(part));
    // A part can have headers but no content object.
    if (!content)
        return {};
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    // Writing the wrapper undoes the transfer encoding, such as base64, on the way into the memory
    // stream.
    g_mime_data_wrapper_write_to_stream(content, out.get());
    // The byte array belongs to the stream, so the text is copied out before the stream is
    // released.
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

// The first text/<subtype> part, depth first, also inside attached messages; null when none.
GMimeObject *firstText(GMimeObject *part, const char *subtype)
{
    // Lets callers pass a message's root without testing it, as it can be null.
    if (!part)
        return nullptr;
    if (GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        return inner ? firstText(g_mime_message_get_mime_part(inner), subtype) : nullptr;
    }
    if (GMIME_IS_MULTIPART(part)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(part);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
            if (GMimeObject *found = firstText(g_mime_multipart_get_part(multipart, i), subtype))
                return found;
        }
        return nullptr;
    }
    return GMIME_IS_TEXT_PART(part) && isType(part, "text", subtype) ? part : nullptr;
}

// Walks the list in order and goes into groups. A group without a usable address is skipped, but
// the first mailbox ends the search even when its address is empty.
QString firstAddress(InternetAddressList *list)
{
    if (!list)
        return {};
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            return text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            const QString member = firstAddress(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)));
            if (!member.isEmpty())
                return member;
        }
    }
    return {};
}

}

BounceMessage BounceMessage::parse(const QByteArray &raw)
{
    // GMime has to be initialised before the first call into it.
    GMimeSupport::ensureInit();
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GRef<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message.get())
        throw AppException(I18n::tr(QStringLiteral("Messaggio non leggibile.")));

    BounceMessage result;
    GMimeObject *root = g_mime_message_get_mime_part(message.get());
    if (root) {
        GMimeContentType *type = g_mime_object_get_content_type(root);
        result.mediaType = (text(g_mime_content_type_get_media_type(type)) + QLatin1Char('/')
                            + text(g_mime_content_type_get_media_subtype(type)))
                               .toLower();
    }
    result.fromAddress = firstAddress(g_mime_message_get_from(message.get())).toLower();
    result.subject = text(g_mime_message_get_subject(message.get()));

    QString search;
    for (const char *subtype : {"plain", "html"}) {
        if (GMimeObject *part = firstText(root, subtype))
            search += partText(part) + QLatin1Char('\n');
    }
    // firstText() stops at its first hit, so this pass lets each direct sub-part add its own plain
    // text. In a report whose first sub-part is the plain note, that note therefore appears twice
    // in the result.
    if (root && GMIME_IS_MULTIPART(root)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(root);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i) {
            GMimeObject *part = firstText(g_mime_multipart_get_part(multipart, i), "plain");
            const QString content = part ? partText(part) : QString();
            if (!content.isEmpty())
                search += content + QLatin1Char('\n');
        }
    }
    // The standard report carries the failed recipient in its delivery-status part, which is
    // not text/plain: without it the address would be guessed from the prose alone.
    QList<GMimeObject *> statusParts{root};
    if (root && GMIME_IS_MULTIPART(root)) {
        for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(root)); ++i)
            statusParts.append(g_mime_multipart_get_part(GMIME_MULTIPART(root), i));
    }
    for (GMimeObject *part : statusParts) {
        // The leaf test comes first because partContent() casts to GMimePart, which multiparts and
        // attached messages are not.
        if (part && GMIME_IS_PART(part) && isType(part, "message", "delivery-status"))
            search += partContent(part) + QLatin1Char('\n');
    }
    result.searchText = search;
    return result;
}
