// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/designer/designer_page_props.h"

#include "core/document/mail_block.h"

namespace {

// Carries the page look between the struct's fields and the "pageProps" JSON object, and switches
// the card on or off. Stored text enters through applyDocument, which parses it and hands the
// object to applyMap. There each value passes a kind check, and a wrong one throws
// MailDocumentError. applyDocument turns that exception into a null result, while a direct caller
// of applyMap has to handle it. Fields are written as they are read and nothing is rolled back, so
// a failure halfway leaves a mix of new and previous values.
QRgb colourValue(const OrderedJson &value, const char *key)
{
    if (!value.is_number_integer())
        throw MailDocumentError(std::string("pageProps.") + key + " is not an ARGB integer");
    // The mask keeps the low 32 bits, so a colour stored as a signed number reads the same as its
    // unsigned form: -1 becomes 0xFFFFFFFF, opaque white.
    return QRgb(value.get<std::int64_t>() & 0xFFFFFFFF);
}

double numberValue(const OrderedJson &value, const char *key)
{
    if (!value.is_number())
        throw MailDocumentError(std::string("pageProps.") + key + " is not a number");
    return value.get<double>();
}

}

OrderedJson DesignerPageProps::toMap() const
{
    OrderedJson map = OrderedJson::object();
    map["pageBackgroundColor"] = pageBackgroundColor;
    map["pagePadding"] = pagePadding;
    map["containerBgColor"] = containerBgColor;
    map["containerTextColor"] = containerTextColor;
    map["containerBorderColor"] = containerBorderColor;
    map["containerBorderRadius"] = containerBorderRadius;
    map["containerShadowColor"] = containerShadowColor;
    map["containerShadowDepth"] = containerShadowDepth;
    map["canvasWidthMode"] = canvasWidthMode;
    return map;
}

void DesignerPageProps::applyMap(const OrderedJson &map)
{
    if (!map.is_object())
        return;
    // Only an absent key is skipped. A key that is present with null still reaches its reader, and
    // of these readers only the one for pagePadding accepts null.
    const auto take = [&](const char *key, auto apply) {
        if (const auto it = map.find(key); it != map.end())
            apply(*it, key);
    };
    const auto colour = [](QRgb &field) {
        return [&field](const OrderedJson &value, const char *key) { field = colourValue(value, key); };
    };
    const auto number = [](double &field) {
        return [&field](const OrderedJson &value, const char *key) { field = numberValue(value, key); };
    };
    take("pageBackgroundColor", colour(pageBackgroundColor));
    take("containerBgColor", colour(containerBgColor));
    take("containerTextColor", colour(containerTextColor));
    take("containerBorderColor", colour(containerBorderColor));
    take("containerShadowColor", colour(containerShadowColor));
    take("pagePadding", [this](const OrderedJson &value, const char *key) {
        pagePadding = value.is_null() ? 20 : numberValue(value, key);
    });
    take("containerBorderRadius", number(containerBorderRadius));
    take("containerShadowDepth", number(containerShadowDepth));
    take("canvasWidthMode", [this](const OrderedJson &value, const char *key) {
        // Truncated; a value beyond an int's range is no width mode at all.
        const double mode = numberValue(value, key);
        // Converting a double outside int's range is undefined behaviour, hence the test before
        // the cast: 1.9 gives 1, 1e12 gives 0.
        canvasWidthMode = mode > -1e9 && mode < 1e9 ? int(mode) : 0;
    });
    // This has to follow the colours above, since it judges them as they stand after the map was
    // taken. A width mode named in the map wins even when both colours are transparent.
    if (!map.contains("canvasWidthMode") && isTransparent(containerBgColor) && isTransparent(containerBorderColor))
        canvasWidthMode = 2;
}

OrderedJson DesignerPageProps::applyDocument(const QString &json)
{
    if (json.isEmpty())
        return nullptr;
    try {
        const OrderedJson document = Json::parse(json.toUtf8());
        if (!document.is_object())
            return nullptr;
        const auto it = document.find("pageProps");
        if (it == document.end())
            return nullptr;
        // Thrown inside the try, so it ends as a null result like a parse error does.
        if (!it->is_object())
            throw MailDocumentError("pageProps is not an object");
        applyMap(*it);
        return *it;
    } catch (const std::exception &) {
        // The stored look is advisory: what could be read stays applied, the rest keeps its value.
        return nullptr;
    }
}

void DesignerPageProps::applyContainerMode(bool hasContainer)
{
    if (hasContainer) {
        // A fresh instance supplies the values, so the member initialisers in the header remain
        // the one place that defines the default card.
        const DesignerPageProps defaults;
        containerBgColor = defaults.containerBgColor;
        containerTextColor = defaults.containerTextColor;
        containerBorderColor = defaults.containerBorderColor;
        containerBorderRadius = defaults.containerBorderRadius;
        containerShadowColor = defaults.containerShadowColor;
        containerShadowDepth = defaults.containerShadowDepth;
        canvasWidthMode = 0;
    } else {
        // Zero has alpha 0, so hasContainer answers false after this branch. The text colour is
        // left alone here, and both branches leave the page's own colour and padding.
        containerBgColor = 0;
        containerBorderColor = 0;
        containerShadowColor = 0;
        containerBorderRadius = 0;
        containerShadowDepth = 0;
        canvasWidthMode = 2;
    }
}

bool DesignerPageProps::hasContainer() const
{
    // One visible trait is enough: with both colours transparent, a radius of 12 still counts as a
    // card. The shadow counts by its depth, not its colour.
    return !(isTransparent(containerBgColor) && isTransparent(containerBorderColor) && containerBorderRadius <= 0
             && containerShadowDepth <= 0);
}
