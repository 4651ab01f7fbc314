// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/designer/designer_page_props.h"
#include "core/foundation/json.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QVariant>
#include <optional>

// Colours as the message document and its HTML carry them: a 32-bit ARGB integer (0 is
// transparent), a QColor, or text "#RRGGBB", "#AARRGGBB", "transparent". Anything else
// gives nothing.
std::optional<QColor> parseMailColor(const QVariant &value);
std::optional<QColor> parseMailColor(const OrderedJson &value);

// The card an e-mail is shown in: its width, corners, shadow and colours, taken from the
// page properties or, without them, read back from the HTML's data- attributes and styles.
struct PreviewCardGeometry
{
    static constexpr double mobileWidth = 375;
    // Where the page properties and the HTML give none: the designer's card.
    static constexpr QRgb defaultShadowColor = DesignerPageProps().containerShadowColor;
    static constexpr QRgb defaultBackground = DesignerPageProps().containerBgColor;
    static constexpr QRgb defaultBorderColor = DesignerPageProps().containerBorderColor;

    std::optional<double> width; // none: as wide as the space
    double radius = 12;
    double shadowDepth = 10;
    QColor shadowColor = QColor::fromRgba(defaultShadowColor);
    QColor background = QColor::fromRgba(defaultBackground);
    QColor borderColor = QColor::fromRgba(defaultBorderColor);
    QColor pageBackground = Qt::transparent;

    bool isFullWidth() const { return !width.has_value(); }

    // pageProps wins; otherwise the "pageProps" object of documentJson; otherwise the HTML.
    static PreviewCardGeometry compute(const QString &html, const std::optional<QString> &documentJson,
                                       const std::optional<OrderedJson> &pageProps, bool isMobile);
    static PreviewCardGeometry fromPageProps(const OrderedJson &pageProps, bool isMobile);
    static PreviewCardGeometry fromHtml(const QString &html, bool isMobile);
    // The "pageProps" object of a stored document; nothing when it does not decode to one.
    static std::optional<OrderedJson> pagePropsOf(const std::optional<QString> &documentJson);

    // Transparent page and card backgrounds take the theme's surfaces. On a dark theme the card
    // takes the dark surface only when every text colour of `html` stays readable on it;
    // otherwise it is drawn as the message arrives: the page colour, or white.
    PreviewCardGeometry themed(bool dark, bool midnight, const QString &html) const;

    // A style sheet that draws this card around the e-mail's body and switches off the
    // e-mail's own card frame, so that no frame is drawn twice.
    QString styleSheet(const QMargins &padding) const;
};

// True when the colour is fully transparent (alpha below 1 of 255).
bool isTransparentMailColor(const QColor &color);

// The text colours (CSS `color`) written in the body of e-mail HTML, in order of appearance.
QList<QColor> mailTextColors(const QString &html);
