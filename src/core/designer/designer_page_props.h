// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"

#include <QRgb>
#include <QString>

// The page around a message as the designer shows and stores it: the page colour and margin
// and the card's look. Colours are 32-bit ARGB; alpha 0 means the colour is not drawn.
struct DesignerPageProps
{
    QRgb pageBackgroundColor = 0x00000000;
    double pagePadding = 20;
    QRgb containerBgColor = 0xFFFEFEFE;
    QRgb containerTextColor = 0xFF1E1E1E;
    QRgb containerBorderColor = 0xFFE7E7E7;
    double containerBorderRadius = 12;
    QRgb containerShadowColor = 0xFFB5B5B5;
    double containerShadowDepth = 10;
    int canvasWidthMode = 0; // 0 = card 600 px, 1 = 650 px, 2 = full width

    bool operator==(const DesignerPageProps &) const = default;

    // The stored "pageProps" object, keys in the document's order.
    OrderedJson toMap() const;

    // Takes every key the map holds, one after another; a missing key keeps its value. A value
    // of the wrong kind throws MailDocumentError: the keys taken before it stay taken. A map
    // without "canvasWidthMode" whose card colours are both transparent opens at full width
    // (documents older than the width modes). A null map changes nothing.
    void applyMap(const OrderedJson &map);
    // A stored document: its "pageProps" object when it has one (then returned, as stored, for
    // the designer's notifier), else nothing changes. Never throws; a faulty value stops the
    // application there and returns nothing.
    OrderedJson applyDocument(const QString &json);

    // The card's default look (with a container) or none at all (full width).
    void applyContainerMode(bool hasContainer);
    // Whether the card is drawn at all, as the page-properties dialog shows it.
    bool hasContainer() const;

    static bool isTransparent(QRgb colour) { return qAlpha(colour) == 0; }
};
