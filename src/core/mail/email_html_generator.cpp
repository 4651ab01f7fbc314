// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/email_html_generator.h"

#include "core/document/mail_document.h"
#include "core/document/text_block_placeholder.h"

#include <cmath>

namespace {

using Props = OrderedJson;

// Renders mail blocks and page settings as a complete HTML mail with inline styles, or a single
// block as a fragment. Blocks are appended in order to one growing string by appendBlock(), which
// comes back to itself through columns and their slots; the result is then put in a card or a
// full-width table. The property readers share one rule: a missing or null value takes the
// fallback. buildHtmlFromJson() turns failures into an empty result, while the other entry points
// let exceptions through.
const OrderedJson *find(const Props &props, const char *key)
{
    if (!props.is_object())
        return nullptr;
    const auto it = props.find(key);
    return it == props.end() || it->is_null() ? nullptr : &*it;
}

// Does not return, so the readers can convert the value right after their check without an else
// branch.
[[noreturn]] void wrongKind(const char *key, const char *expected)
{
    throw MailDocumentError(std::string("property \"") + key + "\" is not " + expected);
}

// Whole and fractional JSON numbers both count and come back as double. Numeric text such as "14"
// is of the wrong kind and throws.
double number(const Props &props, const char *key, double fallback)
{
    const OrderedJson *value = find(props, key);
    if (!value)
        return fallback;
    if (!value->is_number())
        wrongKind(key, "a number");
    return value->get<double>();
}

// Only true and false are accepted; a 0 or 1 throws.
bool flag(const Props &props, const char *key, bool fallback)
{
    const OrderedJson *value = find(props, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        wrongKind(key, "a boolean");
    return value->get<bool>();
}

// Text properties of another kind are read as missing.
QString text(const Props &props, const char *key, const QString &fallback = {})
{
    const OrderedJson *value = find(props, key);
    return value && value->is_string() ? Json::qstr(value->get<std::string>()) : fallback;
}

// Halves away from zero, no decimal point.
QString whole(double value)
{
    // 2.5 gives 3 and -2.5 gives -3. -0.4 rounds to negative zero, which compares equal to 0 and
    // is replaced below, as are infinities and NaN, whose text would not be a CSS number.
    double rounded = std::round(value);
    if (rounded == 0 || !std::isfinite(rounded))
        rounded = 0; // no "-0"
    return QString::number(rounded, 'f', 0);
}

// One decimal is written even for whole values: 4 gives "4.0" and 2.84 gives "2.8".
QString oneDecimal(double value)
{
    double rounded = std::round(value * 10.0) / 10.0;
    if (rounded == 0 || !std::isfinite(rounded))
        rounded = 0;
    return QString::number(rounded, 'f', 1);
}

// The value's own text form: 300, 300.0 and 250.5 stay as they are held.
QString ownText(const OrderedJson &value)
{
    // Dumping a string would keep its JSON quotes, so text is taken out directly.
    if (value.is_string())
        return Json::qstr(value.get<std::string>());
    return QString::fromUtf8(Json::dump(value));
}

// Attribute values are written between double quotes; a quote or an angle bracket in a
// value must not end the attribute or open markup. Ampersands stay as written: links with
// query strings are read back raw by the click-tracking rewrite.
QString attr(const QString &value)
{
    // Values with nothing to escape are returned as they are, without building a new string.
    if (!value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('<')) && !value.contains(QLatin1Char('>')))
        return value;
    QString escaped;
    escaped.reserve(value.size() + 16);
    for (const QChar c : value) {
        if (c == QLatin1Char('"'))
            escaped += QLatin1String("&quot;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

// The comparison is exact; "transparent" in lower case is the word pageColour() writes for no
// colour.
bool isVisibleColour(const QString &colour)
{
    return !colour.isEmpty() && colour != QLatin1String("transparent");
}

// A page colour as CSS text: ARGB integers lose their alpha byte, or become "transparent"
// when it is 0; non-empty text is kept; anything else takes the fallback.
QString pageColour(const Props &pageProps, const char *key, const QString &fallback)
{
    const OrderedJson *value = find(pageProps, key);
    if (!value)
        return fallback;
    if (value->is_number_integer()) {
        // A negative integer is read by its bits, so signed ARGB values work too: -1 has all bits
        // set, which gives alpha 0xFF and the colour #ffffff.
        const quint64 bits = value->is_number_unsigned() ? value->get<quint64>() : quint64(value->get<qint64>());
        if (bits == 0 || ((bits >> 24) & 0xFF) == 0)
            return QStringLiteral("transparent");
        // Padding to six hex digits keeps leading zeros: 0xFF0000FF loses its alpha byte and
        // becomes #0000ff, not #ff.
        return QStringLiteral("#%1").arg(bits & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    }
    if (value->is_string() && !value->get<std::string>().empty())
        return Json::qstr(value->get<std::string>());
    return fallback;
}

// Page settings with the defaults already applied. Colours are CSS text in which "transparent"
// stands for none, and the sizes are in pixels, still unrounded.
struct Page
{
    QString background;
    QString cardBackground;
    QString cardBorder;
    double radius = 12;
    double shadow = 10;
    double padding = 20;
    // 1 gives a 650 px card, 2 gives the full-width layout without a card, and any other value
    // gives a 600 px card.
    qint64 widthMode = 0;

    int cardWidth() const { return widthMode == 1 ? 650 : 600; }
    bool hasCard() const
    {
        // A visible fill is enough for a card. With a transparent fill both a border and a shadow
        // depth other than 0 are needed, so a border alone at depth 0 gives the full-width layout.
        return widthMode != 2
            && (cardBackground != QLatin1String("transparent")
                || (cardBorder != QLatin1String("transparent") && shadow != 0));
    }
};

Page readPage(const Props &pageProps)
{
    // Null means no settings were given and yields the defaults, because find() sees no keys in
    // anything but an object.
    if (!pageProps.is_null() && !pageProps.is_object())
        throw MailDocumentError("page properties are not an object");
    Page page;
    page.background = pageColour(pageProps, "pageBackgroundColor", QStringLiteral("transparent"));
    page.cardBackground = pageColour(pageProps, "containerBgColor", QStringLiteral("#FEFEFE"));
    page.cardBorder = pageColour(pageProps, "containerBorderColor", QStringLiteral("#E7E7E7"));
    // The fallbacks passed here overwrite the initialisers in Page, so a changed default has to be
    // changed in both places.
    page.radius = number(pageProps, "containerBorderRadius", 12);
    page.shadow = number(pageProps, "containerShadowDepth", 10);
    page.padding = number(pageProps, "pagePadding", 20);
    // A mode beyond any whole number is no mode at all.
    page.widthMode = Json::wholeNumber(number(pageProps, "canvasWidthMode", 0)).value_or(0);
    return page;
}

// Writes everything up to and including the opening body tag. The class names in its rules have to
// match those written by cardBody(), buttonHtml(), appendColumns() and blockBoxOpening(), or the
// rules no longer apply.
QString head(const Page &page)
{
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
        "<meta name=\"x-apple-disable-message-reformatting\">\n"
        "<meta name=\"format-detection\" content=\"telephone=no, date=no, address=no, email=no\">\n"
        "<style>\n"
        "body { margin: 0; padding: 0; -webkit-text-size-adjust: 100%; -ms-text-size-adjust: 100%; }\n"
        "table { border-collapse: separate; border-spacing: 0; mso-table-lspace: 0pt; mso-table-rspace: 0pt; }\n"
        "img { -ms-interpolation-mode: bicubic; max-width: 100%; height: auto; }\n"
        "p { margin: 0; padding: 0; }\n"
        "[data-ogsc] .email-btn, [data-ogsc] .email-btn-text { color: inherit !important; -webkit-text-fill-color: inherit !important; }\n");
    const bool card = page.hasCard();
    // Narrow-screen rules start 20 px above the card's width, at 620 or 670 px, and at 600 px when
    // there is no card.
    html += QStringLiteral("@media only screen and (max-width: %1px) {\n").arg(card ? page.cardWidth() + 20 : 600);
    if (card) {
        const QString r = whole(page.radius);
        // A page padding of 0 or less still leaves 8 px above and below the card on narrow
        // screens.
        const QString m = page.padding > 0 ? whole(page.padding) : QStringLiteral("8");
        // The same properties are set inline on the card, and inline styles win over a stylesheet
        // unless it says !important.
        html += QStringLiteral(
                    ".email-card-wrapper { width: 100% !important; max-width: 100% !important; margin: %1px auto !important; border-radius: %2px !important; -webkit-border-radius: %2px !important; overflow: hidden !important; }\n"
                    ".email-card-table { width: 100% !important; max-width: 100% !important; margin: 0 auto !important; border-radius: %2px !important; -webkit-border-radius: %2px !important; }\n"
                    ".email-card-cell { border-radius: %2px !important; -webkit-border-radius: %2px !important; overflow: hidden !important; }\n")
                    .arg(m, r);
    }
    // Making rows and cells blocks stacks the two columns, and hiding the colgroup drops their 50%
    // widths. The lone brace near the end closes the @media rule opened above.
    html += QStringLiteral(
        "table.columns-table { width: 100% !important; max-width: 100% !important; display: table !important; table-layout: auto !important; }\n"
        "table.columns-table colgroup, table.columns-table col, .columns-colgroup { display: none !important; width: 0 !important; height: 0 !important; }\n"
        "table.columns-table tbody { display: block !important; width: 100% !important; }\n"
        "table.columns-table tr { display: block !important; width: 100% !important; }\n"
        "table.columns-table td.column-cell { display: block !important; width: 100% !important; max-width: 100% !important; box-sizing: border-box !important; padding-left: 10px !important; padding-right: 10px !important; float: none !important; }\n"
        "table.columns-table td.column-left { padding-bottom: 12px !important; }\n"
        "table.columns-table td.column-right { padding-top: 0 !important; }\n"
        ".email-block-wrapper { width: 100% !important; box-sizing: border-box !important; }\n"
        "}\n</style>\n</head>\n");
    QString bodyStyle = QStringLiteral("font-family: Arial, Helvetica, sans-serif; margin: 0; padding: 0; ");
    if (page.background != QLatin1String("transparent"))
        bodyStyle += QStringLiteral("background-color: %1;").arg(page.background);
    // A page colour may be free text from the document, so the finished style is escaped as a
    // whole.
    html += QStringLiteral("<body style=\"%1\">\n").arg(attr(bodyStyle));
    return html;
}

// The layout without a card takes nothing from the page settings: radius, shadow and page padding
// have no effect here, and the page colour is already on the body tag.
QString fullWidthBody(const QString &blocks)
{
    return QStringLiteral(
               "<table role=\"presentation\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\" "
               "style=\"width: 100%; margin: 0; background-color: transparent; border: none;\"><tr>"
               "<td style=\"padding: 0; margin: 0; vertical-align: top;\">")
        + blocks + QStringLiteral("</td></tr></table>\n");
}

// Puts the blocks inside an inner table, inside the card's div, inside a table that only Outlook
// and old Internet Explorer see. The closing tags at the end have to mirror that order, including
// the second conditional comment.
QString cardBody(const Page &page, const QString &blocks)
{
    const QString w = QString::number(page.cardWidth());
    const QString r = whole(page.radius);
    // The card fills the space it is given up to its maximum width. Hidden overflow cuts the
    // content off at the rounded corners.
    QString boxStyle = QStringLiteral(
                           "width: 100%; max-width: %1px; margin: %2px auto; border-radius: %3px; "
                           "-webkit-border-radius: %3px; -moz-border-radius: %3px; overflow: hidden; "
                           "isolation: isolate; -webkit-mask-image: -webkit-radial-gradient(white, black); ")
                           .arg(w, whole(page.padding), r);
    boxStyle += isVisibleColour(page.cardBackground)
        ? QStringLiteral("background-color: %1;").arg(page.cardBackground)
        : QStringLiteral("background-color: transparent;");
    boxStyle += isVisibleColour(page.cardBorder) ? QStringLiteral(" border: 1px solid %1;").arg(page.cardBorder)
                                                 : QStringLiteral(" border: none;");
    // The depth is the blur and 0.4 of it the downward offset: the default 10 gives "0 4.0px
    // 10.0px". Depths of 0 or less write no shadow.
    if (page.shadow > 0) {
        const QString x = oneDecimal(page.shadow);
        const QString y = oneDecimal(page.shadow * 0.4);
        boxStyle += QStringLiteral(" box-shadow: 0 %1px %2px rgba(0,0,0,0.08); -webkit-box-shadow: 0 %1px %2px rgba(0,0,0,0.08);")
                        .arg(y, x);
    }

    // Outlook ignores max-width on a div, so the conditional table gives it a fixed width; other
    // clients read these lines as comments.
    QString html = QStringLiteral("<center>\n<!--[if (gte mso 9)|(IE)]><table role=\"presentation\" border=\"0\" "
                                  "cellpadding=\"0\" cellspacing=\"0\" width=\"%1\" style=\"width: %1px; margin: 0 auto;\">"
                                  "<tr><td style=\"padding: 0; margin: 0; vertical-align: top;\"><![endif]-->\n")
                       .arg(w);
    // The data- attributes hold the settings as whole numbers, while the style keeps the finer
    // shadow: a depth of 2.5 is "3" here and 2.5px in the CSS.
    html += QStringLiteral("<div class=\"email-card-wrapper\" data-type=\"email-card\" data-width=\"%1\" "
                           "data-radius=\"%2\" data-shadow=\"%3\" data-bg=\"%4\" data-border=\"%5\" "
                           "data-page-bg=\"%6\" style=\"%7\">\n")
                .arg(w, r, whole(page.shadow), attr(page.cardBackground), attr(page.cardBorder),
                     attr(page.background), attr(boxStyle));
    // Borders stay separate because a border radius has no effect on a table with collapsed
    // borders.
    html += QStringLiteral("<table role=\"presentation\" class=\"email-card-table\" border=\"0\" cellpadding=\"0\" "
                           "cellspacing=\"0\" width=\"100%\" style=\"width: 100%; border-collapse: separate; "
                           "border-spacing: 0; margin: 0; padding: 0; background-color: transparent; border: none; "
                           "border-radius: %1px; -webkit-border-radius: %1px; overflow: hidden;\"><tr>"
                           "<td class=\"email-card-cell\" style=\"padding: 0; margin: 0; vertical-align: top; "
                           "border-radius: %1px; -webkit-border-radius: %1px; overflow: hidden;\">")
                .arg(r);
    html += blocks;
    html += QStringLiteral("</td></tr></table>\n</div>\n<!--[if (gte mso 9)|(IE)]></td></tr></table><![endif]-->\n</center>\n");
    return html;
}

QString textHtml(const MailBlock &block)
{
    const Props &p = block.properties();
    const QString align = text(p, "align", QStringLiteral("left"));
    const QString size = whole(number(p, "fontSize", 14));
    // The placeholder keeps the block's alignment and font size but takes a fixed grey in place of
    // the block's colour.
    if (TextBlockPlaceholder::isTextBlockPlaceholder(block)) {
        return QStringLiteral("<div style=\"%1\">%2</div>")
            .arg(attr(QStringLiteral("margin: 0; padding: 0; color: #94A3B8; text-align: %1; font-size: %2px; line-height: 1.4;")
                          .arg(align, size)),
                 TextBlockPlaceholder::italianText());
    }
    QString content;
    // Content of another kind, such as a number, is written in its JSON form, where text() would
    // have dropped it.
    if (const OrderedJson *value = block.property("content"))
        content = ownText(*value);
    const QString style = QStringLiteral("margin: 0; padding: 0; color: %1; text-align: %2; font-size: %3px; line-height: 1.4;")
                              .arg(text(p, "color", QStringLiteral("#333333")), align, size);
    return QStringLiteral("<div style=\"") + attr(style) + QStringLiteral("\">") + content + QStringLiteral("</div>");
}

QString imageHtml(const MailBlock &block)
{
    const Props &p = block.properties();
    const QString align = text(p, "align", QStringLiteral("center"));
    QString style = QStringLiteral("display: block; outline: none; border: none; text-decoration: none;");
    // Full width leaves out both the block's own width and the alignment margins, since no free
    // space is left to share out.
    if (flag(p, "fullWidth", false)) {
        style += QStringLiteral(" width: 100%; max-width: 100%; height: auto;");
    } else {
        // The width goes in as it is held, so 250.5 and the text "250" both work; other sizes are
        // rounded by whole().
        const OrderedJson *width = block.property("width");
        style += QStringLiteral(" width: %1px; height: auto; max-width: 100%;")
                     .arg(width ? ownText(*width) : QStringLiteral("300"));
        // The picture is displayed as a block, which text-align does not move, so automatic
        // margins place it. Left needs none.
        if (align == QLatin1String("center"))
            style += QStringLiteral(" margin: 0 auto;");
        else if (align == QLatin1String("right"))
            style += QStringLiteral(" margin: 0 0 0 auto;");
    }
    // Stricter than other text properties: a link of the wrong kind throws, so it cannot silently
    // turn into a picture without a link.
    const OrderedJson *link = block.property("link");
    if (link && !link->is_string())
        wrongKind("link", "a text");

    QString picture = QStringLiteral("<img src=\"%1\" alt=\"%2\" style=\"%3\" />")
                          .arg(attr(text(p, "url")), attr(text(p, "alt")), attr(style));
    // An empty link leaves the picture bare. Both values go through one arg() call, because a
    // second call would take the "%2" in a link's "%2F" for a placeholder.
    if (link && !link->get<std::string>().empty()) {
        picture = QStringLiteral("<a href=\"%1\" target=\"_blank\" style=\"text-decoration: none;\">%2</a>")
                      .arg(attr(Json::qstr(link->get<std::string>())), picture);
    }
    return QStringLiteral("<div align=\"%1\" style=\"margin: 0; padding: 0; text-align: %2;\">%3</div>")
        .arg(attr(align), attr(align), picture);
}

// Gives known serif and monospace fonts a fallback of their own kind; any other name is followed
// by sans-serif, as in "Arial, sans-serif". Names with spaces use single quotes because attr()
// would turn double quotes into entities.
QString fontStack(const QString &family)
{
    if (family == QLatin1String("Times New Roman"))
        return QStringLiteral("'Times New Roman', Times, serif");
    if (family == QLatin1String("Courier New"))
        return QStringLiteral("'Courier New', Courier, monospace");
    if (family == QLatin1String("Georgia"))
        return QStringLiteral("Georgia, serif");
    return family + QStringLiteral(", sans-serif");
}

// The one numeric property that may also be numeric text.
double buttonFontSize(const MailBlock &block)
{
    const OrderedJson *value = block.property("fontSize");
    if (value && value->is_number())
        return value->get<double>();
    // Text such as " 16 " gives 16, while "16px" does not parse and leaves the default 14.
    if (value && value->is_string()) {
        bool ok = false;
        const double parsed = Json::qstr(value->get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return 14;
}

// Builds a link styled as a button with a span for its label. Colour and font are set on both, so
// a client that restyles links does not change the text.
QString buttonHtml(const MailBlock &block)
{
    const Props &p = block.properties();
    const QString bg = text(p, "bgColor", QStringLiteral("#3B82F6"));
    const QString fg = text(p, "textColor", QStringLiteral("#FFFFFF"));
    const QString radius = whole(number(p, "borderRadius", 5));
    const QString stack = fontStack(text(p, "fontFamily", QStringLiteral("Arial")));
    const QString size = whole(buttonFontSize(block));
    const QString weight = flag(p, "isBold", true) ? QStringLiteral("bold") : QStringLiteral("normal");
    const QString slant = flag(p, "isItalic", false) ? QStringLiteral("italic") : QStringLiteral("normal");
    const QString decoration = flag(p, "isUnderline", false) ? QStringLiteral("underline") : QStringLiteral("none");
    // Older documents carry one btnPadding for both directions.
    const auto padding = [&p](const char *key, double fallback) {
        // The button's own key wins, then btnPadding, then the default: a lone btnPadding of 10
        // gives 10 both ways, and no key at all gives 12 and 24. The 0 is never used, as find()
        // has just shown that the key is there.
        return whole(find(p, key) ? number(p, key, 0) : number(p, "btnPadding", fallback));
    };
    const QString padV = padding("btnPaddingV", 12);
    const QString padH = padding("btnPaddingH", 24);

    // The gradient runs from the colour to itself and so paints the same flat colour. All ten
    // values go in with one call, in which "%10" is read as the tenth placeholder and not as "%1"
    // followed by a 0.
    const QString linkStyle =
        QStringLiteral("background-color: %1; background-image: linear-gradient(%1, %1); color: %2 !important; "
                       "-webkit-text-fill-color: %2 !important; padding: %3px %4px; text-decoration: %5; "
                       "border-radius: %6px; display: inline-block; font-family: %7; font-size: %8px; "
                       "font-weight: %9; font-style: %10;")
            .arg(bg, fg, padV, padH, decoration, radius, stack, size, weight, slant);
    // The placeholders are numbered differently from the link's: here the decoration is the sixth
    // and not the fifth.
    const QString labelStyle =
        QStringLiteral("color: %1 !important; -webkit-text-fill-color: %1 !important; font-family: %2; "
                       "font-size: %3px; font-weight: %4; font-style: %5; text-decoration: %6; display: inline-block;")
            .arg(fg, stack, size, weight, slant, decoration);

    // A button without an address points to "#", and one without a label is still drawn, with an
    // empty span.
    return QStringLiteral("<div style=\"margin: 0; padding: 0; text-align: ") + attr(text(p, "align", QStringLiteral("center")))
        + QStringLiteral(";\"><a href=\"") + attr(text(p, "url", QStringLiteral("#")))
        + QStringLiteral("\" class=\"email-btn\" style=\"") + attr(linkStyle)
        + QStringLiteral("\"><span class=\"email-btn-text\" data-ogsc=\"") + attr(QStringLiteral("color: %1;").arg(fg))
        + QStringLiteral("\" style=\"") + attr(labelStyle) + QStringLiteral("\">") + text(p, "label")
        + QStringLiteral("</span></a></div>");
}

QString spacerHtml(const MailBlock &block)
{
    // The line height equals the height, and the 1 px font keeps the non-breaking space from
    // stretching a low spacer.
    const QString h = whole(number(block.properties(), "height", 20));
    return QStringLiteral("<div style=\"margin: 0; padding: 0; height: %1px; line-height: %1px; font-size: 1px;\">&nbsp;</div>")
        .arg(h);
}

// Declared ahead because the functions call in a circle: a block writes columns, columns write
// slots, and a slot writes a block.
void appendBlock(QString &out, const MailBlock &block);

// A missing child and an explicit empty block both write nothing, so an empty left slot can hold
// its place while the right one is filled. The cell around it is written by the caller either way.
void appendSlot(QString &out, const MailBlock &block, int index)
{
    if (block.children().size() <= index || block.children()[index].type() == BlockType::empty)
        return;
    appendBlock(out, block.children()[index]);
}

// Nested columns are written into the one output text: a block's HTML is never copied into
// its parent's, so the work stays proportional to the document however deep it nests.
void appendColumns(QString &out, const MailBlock &block)
{
    const Props &p = block.properties();
    const double gap = number(p, "colGap", 16);
    const double marginH = number(p, "colMarginH", 8);
    const double marginV = number(p, "colMarginV", 8);
    const QString vAlign = attr(text(p, "vAlign", QStringLiteral("top")));
    const QString mh = whole(marginH);
    const QString mv = whole(marginV);
    // Half the gap is added to the margin on the sides that face each other. With the defaults
    // this is 16 / 2 + 8 = 16 px on the inner sides and 8 px on the outer ones.
    const QString inner = whole(gap / 2 + marginH);

    out += QStringLiteral("<table class=\"columns-table\" data-type=\"columns\" data-gap=\"%1\" data-margin-h=\"%2\" "
                          "data-margin-v=\"%3\" data-valign=\"%4\" width=\"100%\" border=\"0\" cellpadding=\"0\" "
                          "cellspacing=\"0\" style=\"table-layout: fixed; width: 100%; margin: 0; padding: 0; "
                          "border-collapse: collapse;\">")
               .arg(whole(gap), mh, mv, vAlign);
    out += QStringLiteral("<colgroup class=\"columns-colgroup\"><col style=\"width: 50%;\"><col style=\"width: 50%;\"></colgroup><tbody><tr>");
    // The padding order is top, right, bottom, left, so %4 is the right side and %5 the left. The
    // template is not changed by arg() and serves both cells.
    const QString cell = QStringLiteral("<td class=\"column-cell column-%1\" width=\"50%\" valign=\"%2\" style=\"width: 50%; "
                                        "max-width: 50%; padding: %3px %4px %3px %5px; margin: 0; box-sizing: border-box; "
                                        "word-break: break-word;\">");
    out += cell.arg(QStringLiteral("left"), vAlign, mv, inner, mh);
    appendSlot(out, block, 0);
    // The last two values are swapped compared with the left cell, which puts the wider padding on
    // the inner side again.
    out += QStringLiteral("</td>") + cell.arg(QStringLiteral("right"), vAlign, mv, mh, inner);
    appendSlot(out, block, 1);
    out += QStringLiteral("</td></tr></tbody></table>");
}

// The opening tag of the block box: design styles and the data- attributes the preview reads.
QString blockBoxOpening(const MailBlock &block)
{
    const Props &p = block.properties();
    QStringList styles = {QStringLiteral("box-sizing: border-box"), QStringLiteral("width: 100%")};
    QString attributes = QStringLiteral(" class=\"email-block-wrapper\"");

    const QString radius = whole(number(p, "borderRadius", 0));
    // A button's borderRadius belongs to its link, where buttonHtml() reads it, so the box around
    // the button stays square.
    const bool rounded = number(p, "borderRadius", 0) > 0 && block.type() != BlockType::button;
    if (rounded)
        attributes += QStringLiteral(" data-border-radius=\"%1\"").arg(radius);

    // Only text is read as a block colour; an integer, which pageColour() would accept for the
    // page, counts as missing here.
    const QString background = text(p, "backgroundColor").trimmed();
    if (isVisibleColour(background)) {
        styles << QStringLiteral("background-color: ") + background;
        attributes += QStringLiteral(" data-bg=\"%1\"").arg(attr(background));
    }

    const double top = number(p, "paddingTop", 0);
    const double right = number(p, "paddingRight", 0);
    const double bottom = number(p, "paddingBottom", 0);
    const double left = number(p, "paddingLeft", 0);
    // One positive side is enough to write all four: a paddingTop of 10 alone gives "padding: 10px
    // 0px 0px 0px". With none the data- attributes are left out as well.
    if (top > 0 || right > 0 || bottom > 0 || left > 0) {
        styles << QStringLiteral("padding: %1px %2px %3px %4px").arg(whole(top), whole(right), whole(bottom), whole(left));
        attributes += QStringLiteral(" data-pt=\"%1\" data-pr=\"%2\" data-pb=\"%3\" data-pl=\"%4\"")
                          .arg(whole(top), whole(right), whole(bottom), whole(left));
    } else {
        styles << QStringLiteral("padding: 0");
    }

    // The property names are spelled out for each side, so one loop can handle all four alike.
    static const struct {
        const char *side, *width, *colour, *style;
    } sides[] = {
        {"top", "borderTopWidth", "borderTopColor", "borderTopStyle"},
        {"right", "borderRightWidth", "borderRightColor", "borderRightStyle"},
        {"bottom", "borderBottomWidth", "borderBottomColor", "borderBottomStyle"},
        {"left", "borderLeftWidth", "borderLeftColor", "borderLeftStyle"},
    };
    for (const auto &side : sides) {
        const double width = number(p, side.width, 0);
        const QString colour = text(p, side.colour).trimmed();
        // A border needs both a positive width and a visible colour. Width 2 with #000 on top
        // gives "border-top: 2px solid #000", while either one alone writes nothing.
        if (width <= 0 || !isVisibleColour(colour))
            continue;
        const QString name = QLatin1String(side.side);
        styles << QStringLiteral("border-%1: %2px %3 %4")
                      .arg(name, whole(width), text(p, side.style, QStringLiteral("solid")).trimmed(), colour);
        attributes += QStringLiteral(" data-%1-w=\"%2\" data-%1-c=\"%3\"").arg(name, whole(width), attr(colour));
    }

    if (rounded) {
        // Without hidden overflow a picture or background inside would show past the rounded
        // corners.
        styles << QStringLiteral("border-radius: %1px").arg(radius) << QStringLiteral("-webkit-border-radius: %1px").arg(radius)
               << QStringLiteral("-moz-border-radius: %1px").arg(radius) << QStringLiteral("overflow: hidden");
    }
    // The style is escaped once as a whole, while the colours in the data- attributes were escaped
    // one by one as they were added.
    return QStringLiteral("<div") + attributes + QStringLiteral(" style=\"") + attr(styles.join(QStringLiteral("; ")))
        + QStringLiteral(";\">");
}

// Writes the box, the content for the block's type and the closing tag. A type without a branch
// here leaves an empty box that keeps its design styles.
void appendBlock(QString &out, const MailBlock &block)
{
    out += blockBoxOpening(block);
    const QString &type = block.type();
    if (type == BlockType::text)
        out += textHtml(block);
    else if (type == BlockType::image)
        out += imageHtml(block);
    else if (type == BlockType::button)
        out += buttonHtml(block);
    else if (type == BlockType::spacer)
        out += spacerHtml(block);
    else if (type == BlockType::columns)
        appendColumns(out, block);
    out += QStringLiteral("</div>");
}

}

QString EmailHtmlGenerator::buildEmailHtml(const QList<MailBlock> &blocks, const OrderedJson &pageProps)
{
    // Checked before any output, because appendBlock() calls itself once for each level of nested
    // columns and has no limit of its own.
    MailBlock::checkDepth(blocks);
    // Read before the blocks, so bad page settings throw before any block is rendered.
    const Page page = readPage(pageProps);
    QString content;
    for (const MailBlock &block : blocks)
        appendBlock(content, block);
    QString html = head(page);
    html += page.hasCard() ? cardBody(page, content) : fullWidthBody(content);
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}

// Gives the same markup the block has inside a full mail, without head, body or card.
QString EmailHtmlGenerator::generateBlockHtml(const MailBlock &block)
{
    MailBlock::checkDepth({block});
    QString out;
    appendBlock(out, block);
    return out;
}

// Puts the same box that appendBlock() writes around HTML supplied by the caller, which goes in
// unchanged. Children are not visited, so no depth check is needed.
QString EmailHtmlGenerator::wrapBlockWithDesignStyles(const MailBlock &block, const QString &innerHtml)
{
    return blockBoxOpening(block) + innerHtml + QStringLiteral("</div>");
}

QString EmailHtmlGenerator::buildHtmlFromJson(const QString &json)
{
    // Blank text means there is no document, and skips the parser.
    if (json.trimmed().isEmpty())
        return {};
    try {
        const OrderedJson document = Json::parse(json.toUtf8());
        if (document.is_object()) {
            const auto version = document.find("v");
            // A missing, non-numeric or different version gives an empty result, and the rest of
            // the document is not interpreted.
            if (version == document.end() || !version->is_number() || *version != MailDocument::currentVersion)
                return {};
            // Stays null when the key is absent, which readPage() takes as all defaults.
            OrderedJson pageProps;
            if (const auto it = document.find("pageProps"); it != document.end())
                pageProps = *it;
            QList<MailBlock> blocks;
            // Missing or null blocks still give a complete mail with an empty body, not an empty
            // string.
            if (const auto it = document.find("blocks"); it != document.end() && !it->is_null())
                blocks = MailDocument::blocksFromJson(*it);
            return buildEmailHtml(blocks, pageProps);
        }
        // A bare array is taken as the blocks alone, with no version to check and no page
        // settings.
        if (document.is_array())
            return buildEmailHtml(MailDocument::blocksFromJson(document));
    } catch (const std::exception &) {
        // An unreadable stored document shows as empty; callers fall back to stored HTML.
    }
    // Also reached by valid JSON that is neither an object nor an array, such as a number or null.
    return {};
}
