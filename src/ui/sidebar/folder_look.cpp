// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/folder_look.h"

#include "ui/theme/app_theme.h"

#include <QHash>
#include <cmath>

namespace FolderLook {

using AppIcons::Glyph;

// Turns a folder's stored icon key and colour text into what gets drawn, and holds the choices
// offered for both. The lookup table and the key list are separate, so a key added to the list
// alone would still draw as the open folder. "folder" itself works this way: it is not in the
// table and reaches its glyph through the fallback. The list entry icon joins both lookups and
// falls back to the default grey. The tables are function-local statics, filled on the first call
// and unchanged afterwards.
AppIcons::Glyph glyphFor(const QString &iconKey)
{
    static const QHash<QString, Glyph> glyphs{
        {QStringLiteral("label"), Glyph::label},       {QStringLiteral("star"), Glyph::star},
        {QStringLiteral("favorite"), Glyph::heart},    {QStringLiteral("work"), Glyph::briefcase},
        {QStringLiteral("group"), Glyph::group},       {QStringLiteral("email"), Glyph::mail},
        {QStringLiteral("flag"), Glyph::flag},         {QStringLiteral("bookmark"), Glyph::bookmark},
        {QStringLiteral("shopping_cart"), Glyph::shoppingCart}, {QStringLiteral("person"), Glyph::person},
        {QStringLiteral("storefront"), Glyph::storefront}, {QStringLiteral("business"), Glyph::building},
        {QStringLiteral("badge"), Glyph::badge},       {QStringLiteral("campaign"), Glyph::megaphone},
        {QStringLiteral("rocket"), Glyph::rocket},
    };
    return glyphs.value(iconKey, Glyph::folderOpen);
}

// The returned reference points to a static list, so it stays valid after the call; the order here
// is the order callers get.
const QStringList &iconKeys()
{
    static const QStringList keys{
        QStringLiteral("folder"),   QStringLiteral("label"),         QStringLiteral("star"),
        QStringLiteral("favorite"), QStringLiteral("work"),          QStringLiteral("group"),
        QStringLiteral("email"),    QStringLiteral("flag"),          QStringLiteral("bookmark"),
        QStringLiteral("shopping_cart"), QStringLiteral("person"),   QStringLiteral("storefront"),
        QStringLiteral("business"), QStringLiteral("badge"),         QStringLiteral("campaign"),
        QStringLiteral("rocket"),
    };
    return keys;
}

const QStringList &palette()
{
    static const QStringList colours = [] {
        QStringList texts;
        for (const char *text : {"#3B82F6", "#1D4ED8", "#0284C7", "#0EA5E9", "#6366F1", "#4F46E5", "#8B5CF6",
                                 "#A855F7", "#C084FC", "#D946EF", "#EC4899", "#EF4444", "#DC2626", "#F97316",
                                 "#FB923C", "#F59E0B", "#EAB308", "#84CC16", "#22C55E", "#10B981", "#059669",
                                 "#14B8A6", "#5D4037", "#8D6E63", "#BCAAA4", "#64748B", "#334155", "#000000",
                                 "#94A3B8", "#FFFFFF"})
            texts << QString::fromLatin1(text);
        return texts;
    }();
    return colours;
}

std::optional<QColor> color(const std::optional<QString> &text)
{
    const std::optional<QRgb> rgb = FolderModel::parseColor(text);
    // fromRgba keeps the alpha held in the value, where the plain QColor(QRgb) constructor would
    // make the colour opaque.
    return rgb ? std::optional<QColor>(QColor::fromRgba(*rgb)) : std::nullopt;
}

QIcon icon(const FolderModel &folder, int size)
{
    return AppIcons::icon(glyphFor(folder.icona),
                          color(folder.colore).value_or(AppTheme::color(AppColors::folderDefaultIcon)), size);
}

bool isLight(const QColor &c)
{
    // Undoes the sRGB gamma per channel, since the weights below apply to linear light. Yellow
    // #FFFF00 gives 0.2126 + 0.7152 = 0.9278 and is light, while #EAB308 comes to about 0.50 and
    // is not.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double luminance = 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    return luminance > 0.65;
}

}
