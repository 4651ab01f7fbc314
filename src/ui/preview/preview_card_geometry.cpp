// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview/preview_card_geometry.h"

#include "core/color/hct.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/screen_colors.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Reads alpha-first hex: "#336699" becomes "FF336699", opaque, and "#80FF0000" is red at about
// half opacity. Each "#" is dropped wherever it stands. Any length other than six or eight, such
// as "#abc", gives nothing, and "transparent" must be in lower case.
std::optional<QColor> parseColorText(QString text)
{
    text = text.trimmed();
    if (text == QLatin1String("transparent"))
        return QColor(Qt::transparent);
    text = text.remove(QLatin1Char('#')).trimmed();
    if (text.size() == 6)
        text.prepend(QLatin1String("FF"));
    if (text.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint argb = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(argb);
}

std::optional<QColor> parseColorInteger(qint64 value)
{
    if (value == 0)
        return QColor(Qt::transparent);
    // Keeps the low 32 bits as alpha, red, green, blue. The cast wraps negative values, so a
    // colour stored as a signed number works too: -1 becomes 0xFFFFFFFF, opaque white.
    return QColor::fromRgba(QRgb(quint32(value)));
}

QColor colorOr(const std::optional<QColor> &color, QRgb fallback)
{
    return color ? *color : QColor::fromRgba(fallback);
}

// Only a real JSON number is taken; a missing key, null or the text "12" gives the fallback. The
// caller must have checked that `props` is an object.
double numberOr(const OrderedJson &props, const char *key, double fallback)
{
    const auto found = props.find(key);
    return found != props.end() && found->is_number() ? found->get<double>() : fallback;
}

// A missing key and a value that is no colour look the same to the caller, which then applies its
// default.
std::optional<QColor> colorOf(const OrderedJson &props, const char *key)
{
    const auto found = props.find(key);
    return found == props.end() ? std::nullopt : parseMailColor(*found);
}

// "digits with an optional fraction"; nothing when the text is anything else.
std::optional<double> readNumber(const QString &text)
{
    // "12.5" and " 12 " pass; "12px", "-4" and ".5" do not, so callers always supply a default.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

// The value of the first `name` attribute in the whole text.
std::optional<QString> firstAttribute(const QString &html, const QString &name)
{
    const QRegularExpression attribute(
        QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = attribute.match(html);
    if (!match.hasMatch())
        return std::nullopt;
    // A group that took part in the match has a start position even when its text is empty. An
    // attribute written as "" therefore returns an empty string, not nothing, and the caller does
    // not go on to its next source.
    for (int group = 1; group <= 3; ++group)
        if (match.capturedStart(group) >= 0)
            return match.captured(group);
    return QString();
}

// The first non-empty value of the attribute.
std::optional<QString> firstNonEmptyAttribute(const QString &html, const QString &name)
{
    // Unlike firstAttribute(), this accepts quoted values only and passes over blank ones, so an
    // empty attribute early in the text does not hide a filled one further on. The value returned
    // is not trimmed.
    const QRegularExpression attribute(
        QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')").arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    auto matches = attribute.globalMatch(html);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString value = match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
        if (!value.trimmed().isEmpty())
            return value;
    }
    return std::nullopt;
}

// The style attribute of the first element named by `tags` whose style holds `pattern`;
// returns the pattern's first group.
std::optional<QString> firstStyleValue(const QString &html, const QString &tags, const QString &pattern)
{
    // `tags` goes into the expression as it is, so it may hold alternatives such as "table|div".
    // Excluding ">" keeps the search for the style attribute inside one tag.
    const QRegularExpression element(
        QStringLiteral("<(?:%1)\\b[^>]*\\bstyle\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')").arg(tags),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression value(pattern, QRegularExpression::CaseInsensitiveOption);
    auto matches = element.globalMatch(html);
    // An element whose style lacks the property is passed over, not taken as the answer: an outer
    // table without a background leaves the choice to the next table or div that has one.
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString style = match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
        const QRegularExpressionMatch found = value.match(style);
        if (found.hasMatch())
            return found.captured(1).trimmed();
    }
    return std::nullopt;
}

QString cssColor(const QColor &color)
{
    // Three decimals for the alpha: red with alpha 128 of 255 is written as rgba(255,0,0,0.502).
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

// A CSS colour value: #rgb, #rrggbb, #rrggbbaa, rgb() / rgba() or a colour name.
std::optional<QColor> parseCssColor(QString text)
{
    static const QRegularExpression important(QStringLiteral("\\s*!\\s*important\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Removed first because the patterns below are anchored at the end and a colour name must
    // stand alone.
    text = text.remove(important).trimmed();
    if (text.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint v = text.mid(1).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        // CSS puts alpha last, whereas parseColorText() reads it first; the two must not be
        // swapped for eight-digit values. In the short form each digit is doubled by multiplying
        // by 17: "#f80" gives 255, 136, 0.
        switch (text.size() - 1) {
        case 3:
            return QColor(int((v >> 8) & 0xF) * 17, int((v >> 4) & 0xF) * 17, int(v & 0xF) * 17);
        case 6:
            return QColor::fromRgb(QRgb(0xFF000000u | v));
        case 8:
            return QColor(int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
        default:
            return std::nullopt;
        }
    }
    static const QRegularExpression function(
        QStringLiteral("^rgba?\\(\\s*([\\d.]+)(%?)[\\s,]+([\\d.]+)(%?)[\\s,]+([\\d.]+)(%?)"
                       "(?:\\s*[,/]\\s*([\\d.]+)(%?))?\\s*\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = function.match(text); m.hasMatch()) {
        // Each number is followed by a group for its percent sign, so the channels are groups 1, 3
        // and 5. Without a sign the value is already on the 0 to 255 scale; with one, 50% becomes
        // 127.5. Larger values are cut to 255.
        const auto channel = [&m](int group) {
            const double value = m.captured(group).toDouble();
            return std::clamp(m.captured(group + 1).isEmpty() ? value : value * 2.55, 0.0, 255.0);
        };
        double alpha = 1;
        // Alpha is optional and defaults to opaque; "0.5" and "50%" mean the same.
        if (m.capturedStart(7) >= 0)
            alpha = std::clamp(m.captured(7).toDouble() / (m.captured(8).isEmpty() ? 1.0 : 100.0), 0.0, 1.0);
        return QColor::fromRgbF(float(channel(1) / 255), float(channel(3) / 255), float(channel(5) / 255), float(alpha));
    }
    // Words that name no colour, such as "inherit", are invalid here and give nothing.
    const QColor named = QColor::fromString(text);
    return named.isValid() ? std::optional<QColor>(named) : std::nullopt;
}

// `top` drawn over the opaque `bottom`.
QColor over(const QColor &top, const QColor &bottom)
{
    // Each channel is weighted by the top colour's alpha: black at 50% over white gives middle
    // grey. The result is opaque, as contrastRatio() requires.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// Contrast ratio of two opaque colours, 1 (equal) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b)
{
    // Goes from colour to lightness and from there to relative luminance, scaled to run from 0 for
    // black to 1 for white.
    const auto luminance = [](const QColor &c) {
        return ColorMath::yFromLstar(ColorMath::lstarFromArgb(c.rgb())) / 100.0;
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour is always on top, so the argument order does not matter. White against
    // black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast body text needs to be read comfortably.
constexpr double readableContrast = 4.5;

bool textReadableOn(const QColor &surface, const QString &html)
{
    // A single hard-to-read colour fails the whole surface. Translucent text is first blended with
    // the surface, since that is the colour the reader sees. HTML that states no text colour
    // passes.
    const QList<QColor> colors = mailTextColors(html);
    return std::all_of(colors.cbegin(), colors.cend(), [&surface](const QColor &text) {
        return contrastRatio(over(text, surface), surface) >= readableContrast;
    });
}

QString px(double value)
{
    // QString::number ignores the locale, so the decimal separator is the point CSS needs: 4
    // becomes "4.0px".
    return QString::number(value, 'f', 1) + QStringLiteral("px");
}

}

std::optional<QColor> parseMailColor(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Only these types are read as colours; a double or a bool gives nothing.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return parseColorInteger(value.toLongLong());
    case QMetaType::QColor:
        return value.value<QColor>();
    case QMetaType::QString:
        return parseColorText(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<QColor> parseMailColor(const OrderedJson &value)
{
    // A number written with a fraction or exponent is not an integer to the parser and gives
    // nothing, even when its value is whole.
    if (value.is_number_integer())
        return parseColorInteger(value.get<qint64>());
    if (value.is_string())
        return parseColorText(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

bool isTransparentMailColor(const QColor &color)
{
    // Compares in 8-bit steps: an alpha of 0.001 rounds to 0 and counts as transparent, while 1 of
    // 255 does not.
    return std::lround(color.alphaF() * 255) < 1;
}

std::optional<OrderedJson> PreviewCardGeometry::pagePropsOf(const std::optional<QString> &documentJson)
{
    if (!documentJson || documentJson->trimmed().isEmpty())
        return std::nullopt;
    // The last argument turns exceptions off, so broken JSON yields a discarded value, which the
    // object test below rejects.
    const OrderedJson document = OrderedJson::parse(documentJson->toStdString(), nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    const auto props = document.find("pageProps");
    if (props == document.end() || !props->is_object())
        return std::nullopt;
    return *props;
}

PreviewCardGeometry PreviewCardGeometry::compute(const QString &html, const std::optional<QString> &documentJson,
                                                 const std::optional<OrderedJson> &pageProps, bool isMobile)
{
    // Sources are tried in a fixed order and never mixed. Even an empty properties object wins:
    // the card then gets the defaults and the HTML is not examined.
    if (pageProps && pageProps->is_object())
        return fromPageProps(*pageProps, isMobile);
    if (const auto props = pagePropsOf(documentJson))
        return fromPageProps(*props, isMobile);
    return fromHtml(html, isMobile);
}

PreviewCardGeometry PreviewCardGeometry::fromPageProps(const OrderedJson &props, bool isMobile)
{
    PreviewCardGeometry g;
    if (isMobile) {
        g.width = mobileWidth;
    } else {
        // The fraction is dropped, so 1.9 counts as 1. Mode 1 is 650 wide, 2 leaves the width
        // unset, and any other value or a missing key gives 600.
        const int mode = int(std::trunc(numberOr(props, "canvasWidthMode", 0)));
        g.width = mode == 1 ? std::optional<double>(650) : mode == 2 ? std::nullopt : std::optional<double>(600);
    }
    g.radius = numberOr(props, "containerBorderRadius", 12);
    g.shadowDepth = numberOr(props, "containerShadowDepth", 10);
    // The default depth of 10 becomes 4 on a phone, and a negative depth becomes 0.
    if (isMobile)
        g.shadowDepth = std::clamp(g.shadowDepth, 0.0, 4.0);
    g.shadowColor = colorOr(colorOf(props, "containerShadowColor"), defaultShadowColor);
    g.background = colorOr(colorOf(props, "containerBgColor"), defaultBackground);
    g.borderColor = colorOr(colorOf(props, "containerBorderColor"), defaultBorderColor);
    // Transparent also stands for "not stated"; themed() looks for it and puts the theme's page
    // colour in its place.
    g.pageBackground = colorOf(props, "pageBackgroundColor").value_or(QColor(Qt::transparent));
    return g;
}

PreviewCardGeometry PreviewCardGeometry::fromHtml(const QString &html, bool isMobile)
{
    PreviewCardGeometry g;
    // The first source that applies decides, even if its value is unreadable: a data-width that is
    // no plain number gives 600 without trying the tests after it. Those are literal text searches
    // over the whole HTML, so an e-mail containing both a 650 and a 100% width gets 650.
    if (isMobile) {
        g.width = mobileWidth;
    } else if (const auto width = firstAttribute(html, QStringLiteral("data-width"))) {
        g.width = readNumber(*width).value_or(600);
    } else if (html.contains(QLatin1String("width=\"650\"")) || html.contains(QLatin1String("width: 650px"))) {
        g.width = 650;
    } else if (html.contains(QLatin1String("width=\"100%\"")) || html.contains(QLatin1String("width: 100%"))) {
        g.width = std::nullopt;
    } else {
        g.width = 600;
    }

    if (const auto radius = firstAttribute(html, QStringLiteral("data-radius"))) {
        g.radius = readNumber(*radius).value_or(12);
    } else {
        // Takes the first border-radius in the text that is given in px: "border-radius: 8px"
        // gives 8. With "0 8px" the captured "0 8" is no single number and the default of 12 is
        // used.
        static const QRegularExpression cssRadius(QStringLiteral("border-radius:\\s*([^;\"'>]*?)px"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = cssRadius.match(html);
        g.radius = match.hasMatch() ? readNumber(match.captured(1)).value_or(12) : 12;
    }

    // Matches a shadow without horizontal offset and captures its third length, the blur:
    // "box-shadow: 0 4px 10px rgba(0,0,0,0.1)" yields 10.
    static const QRegularExpression centredShadow(
        QStringLiteral("box-shadow:\\s*0(?:px)?\\s+[-\\d.]+(?:px)?\\s+([^\\s;\"']*?)(?:px)?[\\s;\"']"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto shadow = firstAttribute(html, QStringLiteral("data-shadow"))) {
        g.shadowDepth = readNumber(*shadow).value_or(10);
    } else if (const QRegularExpressionMatch match = centredShadow.match(html); match.hasMatch()) {
        g.shadowDepth = readNumber(match.captured(1)).value_or(10);
    } else {
        // A shadow written some other way still counts as one and gets the usual depth; without
        // any mention of a shadow the card has none.
        const bool anyShadow = html.contains(QLatin1String("box-shadow")) || html.contains(QLatin1String("data-shadow"));
        g.shadowDepth = anyShadow ? (isMobile ? 4 : 10) : 0;
    }
    // Also limits depths read from the HTML: a blur of 24 becomes 4 on a phone.
    if (isMobile)
        g.shadowDepth = std::clamp(g.shadowDepth, 0.0, 4.0);

    const QString boxes = QStringLiteral("table|div");
    // A blank data-bg falls through to the inline styles. The border and page attributes below are
    // read with firstAttribute() instead, so there a blank value ends the search and leads to the
    // default.
    std::optional<QString> background = firstNonEmptyAttribute(html, QStringLiteral("data-bg"));
    if (!background)
        background = firstStyleValue(html, boxes, QStringLiteral("background-color:\\s*([^;]+)"));
    // The text is read by parseColorText(), so anything but six or eight hex digits or
    // "transparent" ends up as the default colour.
    g.background = colorOr(background ? parseMailColor(QVariant(*background)) : std::nullopt, defaultBackground);

    std::optional<QString> border = firstAttribute(html, QStringLiteral("data-border"));
    if (!border)
        border = firstStyleValue(html, boxes, QStringLiteral("border:\\s*1px\\s+solid\\s+([^;]+)"));
    g.borderColor = colorOr(border ? parseMailColor(QVariant(*border)) : std::nullopt, defaultBorderColor);

    std::optional<QString> page = firstAttribute(html, QStringLiteral("data-page-bg"));
    if (!page)
        page = firstStyleValue(html, QStringLiteral("body"), QStringLiteral("background-color:\\s*([^;]+)"));
    g.pageBackground = (page ? parseMailColor(QVariant(*page)) : std::nullopt).value_or(QColor(Qt::transparent));
    // The HTML is not searched for a shadow colour; only its depth is taken from there.
    g.shadowColor = QColor::fromRgba(defaultShadowColor);
    return g;
}

QList<QColor> mailTextColors(const QString &html)
{
    static const QRegularExpression bodyStart(QStringLiteral("<body[\\s>]"), QRegularExpression::CaseInsensitiveOption);
    // `color` itself: not background-color, border-color or -webkit-text-fill-color.
    static const QRegularExpression declaration(QStringLiteral("(?<![\\w-])color\\s*:\\s*([^;\"'{}<>]+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Searching from the body tag on leaves out style rules in the head. Without a body tag the
    // whole text is searched.
    const QRegularExpressionMatch body = bodyStart.match(html);
    QList<QColor> colors;
    auto matches = declaration.globalMatch(html, body.hasMatch() ? body.capturedStart() : 0);
    while (matches.hasNext()) {
        const auto color = parseCssColor(matches.next().captured(1));
        // Values that cannot be read and invisible text are left out, so neither can make a
        // surface count as unreadable. Repeated colours stay in the list.
        if (color && !isTransparentMailColor(*color))
            colors.append(*color);
    }
    return colors;
}

PreviewCardGeometry PreviewCardGeometry::themed(bool dark, bool midnight, const QString &html) const
{
    PreviewCardGeometry g = *this;
    const auto inTheme = [dark, midnight](const ThemedColor &color) {
        // `midnight` only has an effect together with `dark`; a light theme ignores it.
        return !dark ? color.light : midnight ? color.midnight : color.dark;
    };
    if (isTransparentMailColor(g.pageBackground))
        g.pageBackground = QColor::fromRgba(inTheme(AppColors::previewPage));
    // The delivered colour is worked out from this object's own pageBackground, not from g's,
    // which may already hold the theme's page colour. In a dark theme, black text fails the
    // contrast test on the theme's surface, so an e-mail that states no page colour gets a white
    // card; light text that passes keeps the theme's surface.
    if (isTransparentMailColor(g.background)) {
        const QColor surface = QColor::fromRgba(inTheme(AppColors::cardBackground));
        // A transparent card shows what lies under it: the page colour, or the reader's white.
        const QColor delivered = isTransparentMailColor(pageBackground) ? QColor(Qt::white) : over(pageBackground, Qt::white);
        g.background = textReadableOn(surface, html) ? surface : delivered;
    }
    return g;
}

QString PreviewCardGeometry::styleSheet(const QMargins &padding) const
{
    // The e-mail's own card frame, the boxes around it and its page colour are switched off;
    // the body becomes the card. High specificity and !important beat the inline styles and
    // the e-mail's media query.
    QString css = QStringLiteral(
        "html body table[role=presentation], html body [data-type=email-card],"
        " html body .email-card-table, html body .email-card-wrapper,"
        " html body center > table, html body center > div {"
        " border: none !important; background-color: transparent !important;"
        " box-shadow: none !important; -webkit-box-shadow: none !important; border-radius: 0 !important; }\n"
        "html body [data-type=email-card], html body .email-card-wrapper {"
        " margin: 0 auto !important; max-width: none !important; width: 100% !important; }\n"
        "html body p { margin: 0 !important; padding: 0 !important; }\n"
        // The preview draws its own scroll bar.
        "::-webkit-scrollbar { display: none !important; }\n");
    css += QStringLiteral("html body hr { border: none !important; height: 1px !important;"
                          " background-color: %1 !important; margin: 8px 0 !important; }\n")
               .arg(QColor::fromRgba(AppColors::previewDivider).name());
    // The html element plays the page and its padding is the gap around the card. CSS lists the
    // sides from the top clockwise, unlike the QMargins constructor, which starts at the left.
    css += QStringLiteral("html { background-color: %1 !important; overflow-y: auto; padding: %2 %3 %4 %5 !important;"
                          " margin: 0 !important; pointer-events: none; }\n")
               .arg(cssColor(pageBackground), px(padding.top()), px(padding.right()), px(padding.bottom()),
                    px(padding.left()));
    // This rule is left open on purpose: the size, border and shadow are appended to it, and each
    // path below must add the closing brace.
    css += QStringLiteral("html body { margin: 0 auto !important; padding: 0 !important; background-color: %1 !important;"
                          " box-sizing: border-box !important; user-select: none; pointer-events: none; ")
               .arg(cssColor(background));
    // Returns before the width is dereferenced further down, which needs a value. A full-width
    // card has no border, corners or shadow.
    if (isFullWidth()) {
        css += QStringLiteral("width: auto !important; border: none !important; border-radius: 0 !important;"
                              " box-shadow: none !important; overflow: visible !important; }\n");
        return css;
    }
    css += QStringLiteral("width: %1 !important; border-radius: %2 !important; overflow: hidden !important; ")
               .arg(px(*width), px(radius));
    // A transparent border is dropped altogether; drawn, it would still take one pixel on each
    // side.
    css += isTransparentMailColor(borderColor)
        ? QStringLiteral("border: none !important; ")
        : QStringLiteral("border: 1px solid %1 !important; ").arg(cssColor(borderColor));
    if (shadowDepth > 0) {
        // A transparent shadow colour is replaced by black, because only the hue is used: the
        // alpha is set to 0.18 whatever it was. Depth 10 gives a downward offset of 4.0px and a
        // blur of 10.0px.
        const QColor shade = isTransparentMailColor(shadowColor) ? QColor(Qt::black) : shadowColor;
        QColor faded = shade;
        faded.setAlphaF(0.18);
        css += QStringLiteral("box-shadow: 0 %1 %2 0 %3 !important; ")
                   .arg(px(0.4 * shadowDepth), px(shadowDepth), cssColor(faded));
    } else {
        css += QStringLiteral("box-shadow: none !important; ");
    }
    css += QStringLiteral("}\n");
    return css;
}
