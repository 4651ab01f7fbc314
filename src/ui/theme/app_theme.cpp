// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/theme/app_theme.h"
#include "ui/theme/memory_resources.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

#include "core/foundation/log.h"

namespace {

// Builds the light, dark and midnight themes and puts one of them on the whole application. A
// theme starts from a seed-generated colour scheme, and fixed colours are then written over parts
// of it. themeFor picks a theme. install stores it in a single static ThemeData, which current
// returns, and then hands Qt the style, font, palette and style sheet made from it. The sheet is a
// text template whose @ keys are replaced with colours and with the paths of small in-memory SVG
// pictures. Since install goes through QApplication and qApp, the application object must exist
// first.
QColor argb(Argb v)
{
    return QColor::fromRgba(v);
}

// A short name for AppTheme::css, so that the long key tables in ThemeData::styleSheet can call it
// unqualified.
QString css(const QColor &c)
{
    return AppTheme::css(c);
}

// Replaces the alpha and does not multiply it: a colour that was already translucent ends up at
// exactly `opacity`. The range is 0 to 1, so 0.08 becomes an alpha of about 20 out of 255. The
// colour is taken by value, so the caller's copy stays as it was.
QColor withAlpha(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

// The colour a state layer of `over` at `opacity` gives on `base`.
QColor blend(const QColor &base, const QColor &over, double opacity)
{
    // Each channel moves the fraction `opacity` of the way from base to over. With base
    // 0xFF3B82F6, white over it and 0.08, red goes from 59 to about 75 (59 + 196 * 0.08). With
    // black over it, each channel is simply scaled by 0.92. No alpha is passed on, so the result
    // is opaque even if an input was translucent.
    return QColor::fromRgbF(float(base.redF() + (over.redF() - base.redF()) * opacity),
                            float(base.greenF() + (over.greenF() - base.greenF()) * opacity),
                            float(base.blueF() + (over.blueF() - base.blueF()) * opacity));
}

// Fills in only the name and the generated scheme. The caller sets the remaining fields, and must
// change scheme colours after this call, because fromSeed supplies the whole scheme at once.
ThemeData baseTheme(const QString &name, Argb seed, bool dark)
{
    ThemeData t;
    t.name = name;
    t.scheme = ColorScheme::fromSeed(seed, dark);
    return t;
}

// Fusion underneath, with the few things a style sheet cannot say.
class AppStyle : public QProxyStyle
{
public:
    // The proxy style takes ownership of the Fusion style it wraps. Whatever is not overridden
    // below is passed on to Fusion.
    AppStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    // Returning without drawing is what suppresses the focus frame; all other primitives go on to
    // Fusion. The focus that the user sees therefore depends on the :focus rules in the style
    // sheet.
    void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p, const QWidget *w) const override
    {
        // Fields and buttons show focus with their own border colour, not a dotted frame.
        if (pe == PE_FrameFocusRect)
            return;
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }

    int styleHint(StyleHint hint, const QStyleOption *opt, const QWidget *w, QStyleHintReturn *ret) const override
    {
        // A hint answered with 0 means "no" here: no menu-style combo popup, no icons on dialog
        // box buttons and no underlined shortcut letters. Hints that are not named must reach the
        // base class, since a 0 for them would switch off unrelated behaviour.
        switch (hint) {
        case SH_ComboBox_Popup: // a drop-down list under the field, not a menu over it
            return 0;
        case SH_DialogButtonBox_ButtonsHaveIcons:
        case SH_UnderlineShortcut:
            return 0;
        default:
            return QProxyStyle::styleHint(hint, opt, w, ret);
        }
    }
};

// Small vector glyphs the style sheet names as files, drawn in the theme's colours. They are
// kept in memory; the content's hash in the name keeps each colouring apart.
QString glyph(const QString &name, const QString &svg)
{
    // One folder serves all themes and is created on the first call. It is static so that it
    // outlives this function, because the style sheet goes on naming its files after the call
    // returns.
    static MemoryResourceFolder folder(QStringLiteral("corvane-style"));
    const QByteArray content = svg.toUtf8();
    // Twelve hex digits of the SHA-1 are enough to tell a handful of pictures apart; the hash has
    // no security role. The same name and colour give the same file name again, while a new colour
    // gives a new one, so a picture cached under the old path is not shown in its place. The
    // result looks like "light-chevron-" plus 12 digits plus ".svg".
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().left(12));
    return folder.add(name + QLatin1Char('-') + hash + QStringLiteral(".svg"), content);
}

// The path is laid out on a 24-unit grid but shown at 12 px, so the 2.4 stroke comes out 1.2 px
// wide. QColor::name gives #rrggbb without alpha, so a translucent colour would be drawn solid.
QString chevronSvg(const QColor &c)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='12' height='12' viewBox='0 0 24 24'>"
                          "<path d='M6 9l6 6 6-6' fill='none' stroke='%1' stroke-width='2.4' "
                          "stroke-linecap='round' stroke-linejoin='round'/></svg>")
        .arg(c.name());
}

// Drawn on the same 24-unit grid at 14 px, which makes the 3-unit stroke 1.75 px wide. As in
// chevronSvg, the alpha of the colour is dropped.
QString checkSvg(const QColor &c)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='14' height='14' viewBox='0 0 24 24'>"
                          "<path d='M5 12.5l4.5 4.5L19 7.5' fill='none' stroke='%1' stroke-width='3' "
                          "stroke-linecap='round' stroke-linejoin='round'/></svg>")
        .arg(c.name());
}

// The one theme shared by current and install. It is built on first use, so a caller that asks
// before any install gets the light theme and not an empty one.
ThemeData &installedTheme()
{
    static ThemeData theme = AppTheme::lightTheme();
    return theme;
}

}

ThemeData AppTheme::lightTheme()
{
    ThemeData t = baseTheme(QStringLiteral("light"), 0xFF1E3A8A, false);
    // A reference, not a copy: the assignments through it land in the theme that is returned.
    ColorScheme &s = t.scheme;
    s.primary = 0xFF1E3A8A;
    s.secondary = 0xFF3B82F6;
    s.surface = 0xFFF8FAFC;
    s.surfaceContainer = 0xFFFFFFFF;
    s.error = 0xFFEF4444;
    t.pageBackground = argb(0xFFF8FAFC);
    // Reads the surface colour just set above. Moved ahead of that assignment, it would pick up
    // the seed's generated surface instead.
    t.canvasColor = argb(s.surface);
    t.cardColor = Qt::white;
    t.cardElevation = 2;
    t.dividerColor = argb(0xFFE2E8F0);
    t.appBarBackground = Qt::white;
    t.appBarForeground = argb(0xFF0F172A);
    t.appBarBottomLine = argb(0xFFE2E8F0);
    // surfaceContainerHigh is not overridden in this theme, so the dialog background comes from
    // the seed, as does the outline used for field borders. Changing the seed therefore changes
    // both, while the colours pinned above stay put.
    t.dialogBackground = argb(s.surfaceContainerHigh);
    t.dropdownBackground = argb(s.surfaceContainer);
    t.fieldBorder = argb(s.outline);
    t.fieldFocusBorder = argb(s.primary);
    return t;
}

ThemeData AppTheme::darkTheme()
{
    ThemeData t = baseTheme(QStringLiteral("dark"), 0xFF3B82F6, true);
    ColorScheme &s = t.scheme;
    s.primary = 0xFF3B82F6;
    s.secondary = 0xFF60A5FA;
    s.surface = 0xFF18181B;
    s.surfaceContainer = 0xFF1F1F23;
    s.surfaceContainerHigh = 0xFF27272A;
    s.error = 0xFFEF4444;
    // Pinned to white because it is used for text on primary buttons, for selected text and for
    // the tick inside a checked box. Primary is pinned too, so the pair has to be kept readable
    // together.
    s.onPrimary = 0xFFFFFFFF;
    t.pageBackground = argb(0xFF141416);
    t.canvasColor = argb(0xFF18181B);
    t.cardColor = argb(0xFF1F1F23);
    t.cardElevation = 1;
    t.dividerColor = argb(0xFF2E2E32);
    t.appBarBackground = argb(0xFF18181B);
    t.appBarForeground = Qt::white;
    t.appBarBottomLine = argb(0xFF2E2E32);
    t.dialogBackground = argb(0xFF1F1F23);
    t.dropdownBackground = argb(0xFF18181B);
    // Unlike the light theme, this one sets a fill. Input fields then get a solid background in
    // the style sheet, and the palette's Base role uses the same colour.
    t.fieldFill = argb(0xFF18181B);
    t.fieldBorder = argb(0xFF2E2E32);
    t.fieldFocusBorder = argb(0xFF3B82F6);
    return t;
}

ThemeData AppTheme::midnightTheme()
{
    ThemeData t = baseTheme(QStringLiteral("midnight"), 0xFF1E3A8A, true);
    ColorScheme &s = t.scheme;
    s.primary = 0xFF3B82F6;
    s.secondary = 0xFF3B82F6;
    s.surface = 0xFF0F172A;
    s.surfaceContainer = 0xFF1E293B;
    s.surfaceContainerHigh = 0xFF334155;
    s.error = 0xFFEF4444;
    s.onPrimary = 0xFFFFFFFF;
    // This value, together with the scheme surface above, is how isMidnight recognises the theme.
    // If both are changed without changing the constant there, the theme is treated as plain dark
    // and pick returns its dark colours.
    t.pageBackground = argb(0xFF0F172A);
    t.canvasColor = argb(0xFF1E293B);
    t.cardColor = argb(0xFF1E293B);
    t.cardElevation = 2;
    t.dividerColor = argb(0xFF334155);
    t.appBarBackground = argb(0xFF0F172A);
    t.appBarForeground = Qt::white;
    t.appBarBottomLine = argb(0xFF334155);
    t.dialogBackground = argb(0xFF1E293B);
    t.dropdownBackground = argb(0xFF1E293B);
    t.fieldFill = argb(0xFF0F172A);
    t.fieldBorder = argb(0xFF334155);
    t.fieldFocusBorder = argb(0xFF3B82F6);
    return t;
}

// systemDark matters only in system mode; an explicit choice ignores it. The system case breaks
// out of the switch to reach the last line, which can give dark or light but never midnight.
ThemeData AppTheme::themeFor(AppThemeMode mode, bool systemDark)
{
    switch (mode) {
    case AppThemeMode::light:
        return lightTheme();
    case AppThemeMode::dark:
        return darkTheme();
    case AppThemeMode::midnight:
        return midnightTheme();
    case AppThemeMode::system:
        break;
    }
    return systemDark ? darkTheme() : lightTheme();
}

QString AppTheme::css(const QColor &c)
{
    // An opaque colour is written as #rrggbb. The other form carries alpha as a whole number from
    // 0 to 255, which Qt style sheets accept, so 0.2 opacity appears as 51. The short form has no
    // place for alpha and would turn a tint into a solid colour.
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

bool AppTheme::isMidnight(const ThemeData &theme)
{
    // The light theme leaves here at once, so a light theme that happened to use the deep blue
    // would still not count as midnight.
    if (!theme.isDark())
        return false;
    const QColor midnight = argb(0xFF0F172A);
    // Goes by colour, not by the theme's name, and either match is enough. The dark theme has
    // 0xFF141416 as page and 0xFF18181B as surface, so it fails both tests.
    return theme.pageBackground == midnight || argb(theme.scheme.surface) == midnight;
}

// Chooses one of the three variants a ThemedColor carries. Midnight also counts as dark, so it has
// to be told apart inside the dark branch.
QColor AppTheme::pick(const ThemeData &t, const ThemedColor &c)
{
    if (!t.isDark())
        return argb(c.light);
    return argb(isMidnight(t) ? c.midnight : c.dark);
}

// Returns a reference to the shared theme. install assigns into the same object, so a kept
// reference shows the new theme afterwards, while a copied colour does not.
const ThemeData &AppTheme::current()
{
    return installedTheme();
}

void AppTheme::install(const ThemeData &theme)
{
    // Stored first, so that code which calls current while the style, palette or sheet is being
    // applied already sees the new theme.
    installedTheme() = theme;
    // QApplication takes ownership of the style passed to setStyle, so it is not deleted here.
    if (!qobject_cast<QProxyStyle *>(QApplication::style()))
        QApplication::setStyle(new AppStyle);
    QFont font(theme.fontFamily);
    // The size is in pixels, not points, which keeps it in step with the px sizes in the style
    // sheet and independent of the screen's font DPI.
    font.setPixelSize(14);
    QApplication::setFont(font);
    // Set after the style, since changing the style can reset the application palette to that
    // style's own colours.
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
}

bool AppTheme::loadFonts(const QString &fontsDir)
{
    // Success means that at least one font was registered. A file that fails is logged and
    // skipped, and a missing or empty folder gives an empty list and so false.
    bool any = false;
    const QStringList files = QDir(fontsDir).entryList({QStringLiteral("*.ttf")}, QDir::Files);
    for (const QString &file : files) {
        // addApplicationFont returns an id from 0 upwards, or -1 when the file cannot be loaded,
        // hence the comparison with 0.
        if (QFontDatabase::addApplicationFont(QDir(fontsDir).filePath(file)) >= 0)
            any = true;
        else
            Log::dev(QStringLiteral("AppTheme: font not loaded: %1").arg(file));
    }
    return any;
}

// A widget holds one graphics effect and owns it, so a second call replaces the earlier shadow,
// and any other effect the widget had. The theme is read at the time of the call: after a switch
// between light and dark, the shadow keeps its old strength until this is called again.
void AppTheme::applyElevation(QWidget *widget, int level)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    // Blur, offset and, in light themes, alpha grow with the level. Level 2 gives a blur of 26, an
    // offset of 3 and an alpha of 52. Dark themes use 110 at every level, as a faint shadow would
    // vanish on a dark page.
    shadow->setBlurRadius(10.0 + 8.0 * level);
    shadow->setOffset(0, 1.0 + level);
    shadow->setColor(QColor(0, 0, 0, current().isDark() ? 110 : 36 + 8 * level));
    widget->setGraphicsEffect(shadow);
}

// Paints filled shapes that also cover the surface area itself, so the caller has to draw the
// surface after this call, not before. The painter's pen, brush and hints are restored at the end.
void AppTheme::paintShadow(QPainter &painter, const QRectF &surface, qreal radius, qreal strength)
{
    // Rings growing outwards with fading alpha approximate a blurred shadow, offset downwards.
    constexpr int spread = 10;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Goes from the largest shape to the smallest. Each is filled, not hollow, so the layers pile
    // up towards the surface and the darkness there is the sum of several faint fills.
    for (int i = spread; i >= 1; --i) {
        // Fade runs from 1/11 for the outermost shape to 10/11 for the innermost. Squaring it
        // makes the edge die away softly: at strength 1 the alpha is 52 for i = 1, 2 for i = 9 and
        // 0 for i = 10.
        const qreal fade = 1.0 - qreal(i) / (spread + 1);
        painter.setBrush(QColor(0, 0, 0, int(255 * strength * fade * fade / 4)));
        // Grows by i on each side and then shifts down by 3. For i = 10 the shape reaches 7 above
        // the surface and 13 below it; for i = 1 its top edge lies 2 inside the surface. The
        // corner radius grows by the same i, so the curves stay parallel.
        const QRectF ring = surface.adjusted(-i, -i + 3, i, i + 3);
        painter.drawRoundedRect(ring, radius + i, radius + i);
    }
    painter.restore();
}

// Colours for whatever Qt paints from the palette and not from the style sheet. Calls that name no
// colour group set the role for all groups, so the disabled colours have to come last or they
// would be overwritten.
QPalette ThemeData::palette() const
{
    const ColorScheme &s = scheme;
    const QColor text = argb(s.onSurface);
    const QColor muted = argb(s.onSurfaceVariant);
    QPalette p;
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, text);
    // Without a field fill the card colour stands in, because Base needs a real colour. styleSheet
    // handles the same case differently and makes the field transparent.
    p.setColor(QPalette::Base, fieldFill.value_or(cardColor));
    p.setColor(QPalette::AlternateBase, AppTheme::tableRowEvenColor(*this));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, withAlpha(argb(0xFF9E9E9E), 0.8));
    p.setColor(QPalette::Button, cardColor);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, argb(s.primary));
    p.setColor(QPalette::HighlightedText, argb(s.onPrimary));
    const bool midnight = AppTheme::isMidnight(*this);
    p.setColor(QPalette::ToolTipBase, argb(midnight ? AppColors::midnightTooltip : s.inverseSurface));
    p.setColor(QPalette::ToolTipText, argb(midnight ? AppColors::midnightTooltipText : s.onInverseSurface));
    p.setColor(QPalette::Link, argb(isDark() ? 0xFF60A5FA : 0xFF2563EB));
    p.setColor(QPalette::Light, cardColor.lighter(120));
    p.setColor(QPalette::Midlight, dividerColor);
    p.setColor(QPalette::Mid, dividerColor);
    p.setColor(QPalette::Dark, argb(s.outline));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 80));
    // Disabled text is the normal text colour at 38% opacity, so it follows the theme without a
    // colour of its own.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, withAlpha(text, 0.38));
    p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(muted, 0.3));
    return p;
}

// Returns the complete sheet for this theme. It reads only this object and the fixed AppColors,
// not the installed theme, so it can be called on a theme that is not in use. As a side effect it
// registers the chevron and check pictures with glyph.
QString ThemeData::styleSheet() const
{
    const ColorScheme &s = scheme;
    const QColor primary = argb(s.primary);
    const QColor onPrimary = argb(s.onPrimary);
    const QColor text = argb(s.onSurface);
    const QColor muted = argb(s.onSurfaceVariant);
    const QColor border = AppTheme::borderColor(*this);
    const QColor dropdown = AppTheme::dropdownBackgroundColor(*this);
    // Kept translucent so that one hover colour works over bars, menus, lists and tabs alike. Dark
    // themes get twice the opacity, because a faint tint hardly shows on a dark background.
    const QColor hoverLayer = withAlpha(primary, isDark() ? 0.16 : 0.08);
    const QColor fieldBg = fieldFill.value_or(QColor(Qt::transparent));
    const QString chevron = glyph(name + QStringLiteral("-chevron"), chevronSvg(muted));
    // Drawn in the onPrimary colour because it sits on a check box filled with primary. Menu ticks
    // have no such fill, so they use the separate @checkAccent picture.
    const QString check = glyph(name + QStringLiteral("-check"), checkSvg(onPrimary));

    // Some sizes depend on each other. A focused field has a 2px border with 8px 11px padding in
    // place of 1px with 9px 12px, so border plus padding stays 10 and 13 and the text does not
    // jump. A radio button is 16 + 2 * 2 = 20px across unchecked and 10 + 2 * 5 = 20px checked.
    // Selectors such as [variant="accent"] read widget properties, and a property changed after
    // the widget is polished needs a repolish to show.
    QString q = QStringLiteral(R"(
QMainWindow, QDialog { background: @page; }
QToolTip { background: @tipBg; color: @tipFg; border: none; border-radius: 4px; padding: 6px 10px; }
QLabel { background: transparent; }
QLabel[role="muted"] { color: @muted; }

QPushButton { background: @primary; color: @onPrimary; border: none; border-radius: 8px;
  padding: 12px 24px; font-weight: 500; }
QPushButton:hover { background: @primaryHover; }
QPushButton:pressed { background: @primaryPressed; }
QPushButton:disabled { background: @disabledBg; color: @disabledFg; }
QPushButton[variant="accent"] { background: @accentFill; color: @onHeader; border: 1px solid @accentFill;
  padding: 10px 22px; font-weight: 700; }
QPushButton[variant="accent"]:hover { background: @accentHover; border-color: @accentHover; }
QPushButton[variant="accent"]:disabled, QPushButton[variant="danger"]:disabled,
QPushButton[variant="confirm"]:disabled, QPushButton[variant="secondary"]:disabled {
  background: @disabledBg; border-color: @disabledBg; color: @disabledFilledText; }
QPushButton[variant="secondary"] { background: @secondaryFill; color: @onHeader; border: 1px solid @secondaryFill;
  padding: 10px 22px; font-weight: 700; }
QPushButton[variant="secondary"]:hover { background: @secondaryHover; border-color: @secondaryHover; }
QPushButton[variant="caution"] { background: @caution; color: @onHeader; border: 1px solid @caution;
  padding: 10px 22px; font-weight: 700; }
QPushButton[variant="caution"]:hover { background: @cautionHover; border-color: @cautionHover; }
QPushButton[variant="caution"]:disabled { background: @disabledBg; border-color: @disabledBg; color: @disabledFilledText; }
QPushButton[variant="danger"] { background: @danger; color: @onHeader; border: 1px solid @danger;
  padding: 10px 22px; font-weight: 700; }
QPushButton[variant="danger"]:hover { background: @dangerHover; border-color: @dangerHover; }
QPushButton[variant="neutral"] { background: @neutralFill; color: @neutralText; border: 1px solid @neutralBorder;
  padding: 10px 22px; font-weight: 600; }
QPushButton[variant="neutral"]:hover { background: @neutralHover; }
QPushButton[variant="neutralLight"] { background: @lightNeutralFill; color: @lightNeutralText;
  border: 1px solid @lightNeutralBorder; padding: 10px 22px; font-weight: 600; }
QPushButton[variant="neutralLight"]:hover { background: @lightNeutralHover; }
QPushButton[variant="paused"] { background: @paused; color: @onHeader; border: 1px solid @paused;
  padding: 10px 22px; font-weight: 700; }
QPushButton[variant="paused"]:hover { background: @pausedHover; border-color: @pausedHover; }
QPushButton[variant="confirm"] { background: @confirm; color: @onHeader; border: 1px solid @confirm;
  padding: 10px 22px; font-weight: 700; }
QPushButton[variant="confirm"]:hover { background: @confirmHover; border-color: @confirmHover; }
QPushButton[variant="dangerOutlined"] { background: transparent; color: @danger; border: 1px solid @danger;
  padding: 10px 22px; font-weight: 600; }
QPushButton[variant="dangerOutlined"]:hover { background: @dangerTint; }
QPushButton[variant="outlined"] { background: transparent; color: @accentFill; border: 1px solid @accentFill;
  padding: 10px 20px; font-weight: 600; }
QPushButton[variant="outlined"]:hover { background: @accentTint; }
QPushButton[variant="outlined"]:disabled { color: @disabledFilledText; border-color: @border; }
QPushButton[variant="outlined"][withMenu="true"] { padding-right: 36px; }
QPushButton::menu-indicator { image: url(@chevron); width: 10px; height: 10px;
  subcontrol-origin: padding; subcontrol-position: center right; right: 14px; }
QPushButton[variant="text"] { background: transparent; color: @accentFill; border: none; padding: 8px; font-weight: 600; }
QPushButton[variant="text"]:hover { background: @accentTint; }
QPushButton[variant="tonal"] { background: @tonalBg; color: @tonalFg; }
QPushButton[variant="tonal"]:hover { background: @tonalHover; }
QPushButton[variant="chip"] { background: transparent; color: @text; border: 1px solid @border;
  border-radius: 15px; padding: 5px 14px; font-weight: 400; }
QPushButton[variant="chip"]:hover { background: @accentTint; }
QPushButton[variant="chip"]:checked { background: @accentFill; color: @onHeader; border-color: @accentFill; font-weight: 600; }

#dialogCard { background: @dialogCard; border-radius: 16px; }
#dialogHeader { background: @dialogHeader; border-top-left-radius: 16px; border-top-right-radius: 16px;
  border-bottom: 1px solid @frameLine; }
#dialogTitle { color: @onHeader; font-weight: 700; }
#dialogSubtitle { color: @onHeaderMuted; font-size: 13px; }
#dialogIconBox { background: @onHeaderTint; border-radius: 10px; }
#dialogCloseButton { background: transparent; border: none; border-radius: 17px; padding: 0; }
#dialogCloseButton:hover { background: @onHeaderHover; }
#dialogBody, #dialogBodyHolder { background: transparent; }
#dialogActionBar { background: @actionBar; border-top: 1px solid @frameLineSoft;
  border-bottom-left-radius: 16px; border-bottom-right-radius: 16px; }
QToolButton { background: transparent; border: none; border-radius: 8px; padding: 6px; color: @text; }
QToolButton:hover { background: @hover; }
QToolButton[popupMode="1"], QToolButton[popupMode="2"] { padding-right: 20px; }
QToolButton::menu-indicator { image: url(@chevron); width: 10px; height: 10px;
  subcontrol-origin: padding; subcontrol-position: center right; right: 4px; }
QToolBar { background: @barBg; color: @barFg; border: none; border-bottom: 1px solid @barLine; padding: 4px 12px; spacing: 8px; }
QToolBar::separator { background: @barLine; width: 1px; margin: 6px 4px; }

QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QDateTimeEdit, QComboBox {
  background: @fieldBg; color: @text; border: 1px solid @fieldBorder; border-radius: 6px;
  padding: 9px 12px; selection-background-color: @primary; selection-color: @onPrimary; }
QLineEdit:hover, QPlainTextEdit:hover, QTextEdit:hover, QSpinBox:hover, QDoubleSpinBox:hover, QComboBox:hover { border-color: @fieldHover; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QDateEdit:focus,
QTimeEdit:focus, QDateTimeEdit:focus, QComboBox:focus, QComboBox:on { border: 2px solid @focus; padding: 8px 11px; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled, QSpinBox:disabled { color: @disabledFg; border-color: @disabledBg; }
QComboBox { padding-right: 32px; }
QComboBox::drop-down { border: none; width: 30px; subcontrol-origin: padding; subcontrol-position: center right; }
QComboBox::down-arrow { image: url(@chevron); width: 12px; height: 12px; }
QComboBox QAbstractItemView { background: @dropdown; color: @text; border: 1px solid @border; border-radius: 8px;
  padding: 4px; outline: 0; selection-background-color: @hover; selection-color: @text; }
QComboBox QAbstractItemView::item { min-height: 32px; padding: 0 10px; border-radius: 6px; }
QSpinBox::up-button, QSpinBox::down-button, QDoubleSpinBox::up-button, QDoubleSpinBox::down-button { width: 0; border: none; }

QCheckBox, QRadioButton { spacing: 10px; color: @text; background: transparent; }
QCheckBox::indicator, QRadioButton::indicator { width: 16px; height: 16px; border: 2px solid @muted; background: transparent; }
QCheckBox::indicator { border-radius: 4px; }
QRadioButton::indicator { border-radius: 10px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: @accent; }
QCheckBox::indicator:checked { background: @primary; border-color: @primary; image: url(@check); }
QRadioButton::indicator:checked { border: 5px solid @primary; width: 10px; height: 10px; background: @onPrimary; }

QMenuBar { background: @barBg; color: @barFg; border-bottom: 1px solid @barLine; padding: 2px 8px; }
QMenuBar::item { background: transparent; padding: 6px 12px; border-radius: 6px; }
QMenuBar::item:selected, QMenuBar::item:pressed { background: @hover; }
QMenu { background: @dropdown; color: @text; border: 1px solid @border; border-radius: 8px; padding: 6px; }
QMenu::item { padding: 8px 28px 8px 14px; border-radius: 6px; background: transparent; }
QMenu::item:selected { background: @hover; }
QMenu::item:disabled { color: @disabledFg; }
QMenu::separator { height: 1px; background: @border; margin: 6px 8px; }
QMenu::indicator { width: 14px; height: 14px; left: 6px; }
QMenu::indicator:checked { image: url(@checkAccent); }

QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; }
QScrollBar::handle { background: @scroll; border-radius: 4px; }
QScrollBar::handle:vertical { min-height: 32px; margin: 0 2px; }
QScrollBar::handle:horizontal { min-width: 32px; margin: 2px 0; }
QScrollBar::handle:hover { background: @scrollHover; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QFrame[card="true"] { background: @card; border-radius: 12px; }
#toolbar { background: @topbar; border: none; border-bottom: 1px solid @border; }
#toolbarContent { background: transparent; }
#toolbarDivider { background: @border; border: none; }
#sidebar { background: @sidebarBg; border: none; border-right: 1px solid @border; }
#sidebarTitle { color: @muted; font-weight: 600; padding: 0 8px; }
#sidebar QListView { background: transparent; border: none; }
#sidebar QListView::item { min-height: 34px; padding: 0 8px; border-radius: 8px; color: @text; }
#sidebar QListView::item:hover { background: @hover; }
#sidebar QListView::item:selected { background: @sidebarSelected; color: @text; font-weight: 600; }
#emptyScreenTitle { font-size: 20px; font-weight: 700; color: @text; }
QFrame[settingsCard="true"] { background: @card; border: 1px solid @border; border-radius: 12px; }
QFrame[settingsCard="true"][active="true"] { border: 1px solid @accentBorder; }
#settingsTabTitle { font-size: 18px; font-weight: 700; }
#settingsCardTitle { font-size: 15px; font-weight: 700; }
#settingsCards { background: transparent; }
QLabel[badge="true"] { border-radius: 9px; padding: 2px 8px; font-size: 11px; font-weight: 700; }
QFrame[divider="true"] { background: @border; border: none; max-height: 1px; min-height: 1px; }

QTabBar::tab { background: transparent; color: @muted; padding: 10px 18px; border: none; border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: @accent; border-bottom: 2px solid @accent; }
QTabBar::tab:hover { background: @hover; }
QTabWidget::pane { border: none; }
QHeaderView::section { background: @subHeader; color: @muted; border: none; border-bottom: 1px solid @border;
  padding: 8px 12px; font-weight: 600; }
QTableView, QTreeView, QListView { background: @rowOdd; alternate-background-color: @rowEven; color: @text;
  border: 1px solid @border; border-radius: 8px; gridline-color: @border; selection-background-color: @hover;
  selection-color: @text; outline: 0; }
QProgressBar { background: @track; border: none; border-radius: 3px; max-height: 6px; text-align: center; color: transparent; }
QProgressBar::chunk { background: @primary; border-radius: 3px; }
QGroupBox { border: 1px solid @border; border-radius: 12px; margin-top: 14px; padding: 12px; }
QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 4px; color: @muted; }
)");

    // For lines, text and ticks, such as the selected tab: dark themes take a lighter blue that
    // stands out from the background. accentFill is the same in all themes, because it lies behind
    // @onHeader text.
    const QColor accent = isDark() ? argb(0xFF60A5FA) : primary;
    const QColor accentFill = argb(AppColors::accent);
    const QColor onHeader = argb(AppColors::onHeader);
    const bool midnight = AppTheme::isMidnight(*this);
    // The longest keys first: "@accent" must not eat the start of "@accentFill".
    QList<QPair<QString, QString>> values = {
        {QStringLiteral("@accentFill"), css(accentFill)},
        {QStringLiteral("@accentHover"), css(blend(accentFill, Qt::black, 0.08))},
        {QStringLiteral("@accentTint"), css(withAlpha(accentFill, 0.08))},
        {QStringLiteral("@accentBorder"), css(withAlpha(accentFill, 0.55))},
        {QStringLiteral("@onHeaderMuted"), css(withAlpha(onHeader, 0.7))},
        {QStringLiteral("@onHeaderTint"), css(withAlpha(onHeader, 0.2))},
        {QStringLiteral("@onHeaderHover"), css(withAlpha(onHeader, 0.15))},
        {QStringLiteral("@onHeader"), css(onHeader)},
        {QStringLiteral("@secondaryFill"), css(argb(AppColors::secondary))},
        {QStringLiteral("@secondaryHover"), css(blend(argb(AppColors::secondary), Qt::black, 0.08))},
        {QStringLiteral("@dangerHover"), css(argb(AppColors::dangerHover))},
        {QStringLiteral("@dangerTint"), css(withAlpha(argb(AppColors::danger), 0.08))},
        {QStringLiteral("@pausedHover"), css(blend(argb(AppColors::paused), Qt::black, 0.08))},
        {QStringLiteral("@paused"), css(argb(AppColors::paused))},
        {QStringLiteral("@confirmHover"), css(blend(argb(AppColors::confirm), Qt::black, 0.08))},
        {QStringLiteral("@confirm"), css(argb(AppColors::confirm))},
        {QStringLiteral("@cautionHover"), css(argb(AppColors::cautionHover))},
        {QStringLiteral("@caution"), css(argb(AppColors::caution))},
        {QStringLiteral("@danger"), css(argb(AppColors::danger))},
        {QStringLiteral("@disabledFilledText"), css(AppTheme::color(AppColors::disabledFilledText, *this))},
        {QStringLiteral("@lightNeutralFill"), css(argb(AppColors::neutralFill.light))},
        {QStringLiteral("@lightNeutralText"), css(argb(AppColors::neutralText.light))},
        {QStringLiteral("@lightNeutralBorder"), css(argb(AppColors::neutralBorder.light))},
        {QStringLiteral("@lightNeutralHover"), css(argb(AppColors::neutralHover.light))},
        {QStringLiteral("@neutralFill"), css(AppTheme::color(AppColors::neutralFill, *this))},
        {QStringLiteral("@neutralText"), css(AppTheme::color(AppColors::neutralText, *this))},
        {QStringLiteral("@neutralBorder"), css(AppTheme::color(AppColors::neutralBorder, *this))},
        {QStringLiteral("@neutralHover"), css(AppTheme::color(AppColors::neutralHover, *this))},
        {QStringLiteral("@dialogCard"), css(AppTheme::cardBackgroundColor(*this))},
        {QStringLiteral("@dialogHeader"), css(AppTheme::dialogHeaderColor(*this))},
        {QStringLiteral("@frameLineSoft"), css(argb(AppColors::frameLineSoft))},
        {QStringLiteral("@frameLine"), css(argb(AppColors::frameLine))},
        {QStringLiteral("@actionBar"), css(AppTheme::color(AppColors::actionBar, *this))},
    };
    // Appended, so these keys run after the ones above. Within the list the longer key again comes
    // first: @primaryHover before @primary, @checkAccent before @check, @scrollHover before
    // @scroll. @onPrimary is not at risk from @primary, since the @ is part of the key. A new key
    // such as "@cardLine" would have to go above "@card".
    values += {
        {QStringLiteral("@primaryHover"), css(blend(primary, onPrimary, 0.08))},
        {QStringLiteral("@primaryPressed"), css(blend(primary, onPrimary, 0.14))},
        {QStringLiteral("@primary"), css(primary)},
        {QStringLiteral("@onPrimary"), css(onPrimary)},
        {QStringLiteral("@page"), css(pageBackground)},
        // A light bubble over the midnight theme's deep blue reads as a hole in the window.
        {QStringLiteral("@tipBg"), css(argb(midnight ? AppColors::midnightTooltip : s.inverseSurface))},
        {QStringLiteral("@tipFg"), css(argb(midnight ? AppColors::midnightTooltipText : s.onInverseSurface))},
        {QStringLiteral("@muted"), css(muted)},
        {QStringLiteral("@text"), css(text)},
        {QStringLiteral("@accent"), css(accent)},
        {QStringLiteral("@hover"), css(hoverLayer)},
        {QStringLiteral("@outlineVariant"), css(argb(s.outlineVariant))},
        {QStringLiteral("@outline"), css(argb(s.outline))},
        {QStringLiteral("@tonalBg"), css(argb(s.secondaryContainer))},
        {QStringLiteral("@tonalFg"), css(argb(s.onSecondaryContainer))},
        {QStringLiteral("@tonalHover"), css(blend(argb(s.secondaryContainer), argb(s.onSecondaryContainer), 0.08))},
        {QStringLiteral("@disabledBg"), css(AppTheme::disabledButtonBackground(*this))},
        {QStringLiteral("@disabledFg"), css(AppTheme::disabledButtonForeground(*this))},
        {QStringLiteral("@fieldBg"), css(fieldBg)},
        {QStringLiteral("@fieldBorder"), css(fieldBorder)},
        {QStringLiteral("@fieldHover"), css(isDark() ? fieldBorder.lighter(150) : text)},
        {QStringLiteral("@focus"), css(fieldFocusBorder)},
        {QStringLiteral("@chevron"), chevron},
        {QStringLiteral("@checkAccent"), glyph(name + QStringLiteral("-check-accent"), checkSvg(accent))},
        {QStringLiteral("@check"), check},
        {QStringLiteral("@dropdown"), css(dropdown)},
        {QStringLiteral("@border"), css(border)},
        {QStringLiteral("@barBg"), css(appBarBackground)},
        {QStringLiteral("@barFg"), css(appBarForeground)},
        {QStringLiteral("@barLine"), css(appBarBottomLine)},
        {QStringLiteral("@scrollHover"), css(withAlpha(text, 0.45))},
        {QStringLiteral("@scroll"), css(withAlpha(text, 0.25))},
        {QStringLiteral("@card"), css(cardColor)},
        {QStringLiteral("@topbar"), css(AppTheme::topbarColor(*this))},
        {QStringLiteral("@sidebarBg"), css(AppTheme::sidebarBackgroundColor(*this))},
        {QStringLiteral("@sidebarSelected"), css(AppTheme::sidebarSelectedColor(*this))},
        {QStringLiteral("@subHeader"), css(AppTheme::subHeaderColor(*this))},
        {QStringLiteral("@rowOdd"), css(AppTheme::tableRowOddColor(*this))},
        {QStringLiteral("@rowEven"), css(AppTheme::tableRowEvenColor(*this))},
        {QStringLiteral("@track"), css(withAlpha(primary, 0.2))},
    };
    // Each pass searches the whole text, including values already put in, so a value must not
    // itself contain one of the later keys. A key that the template does not use changes nothing,
    // while a placeholder with no entry here would stay in the sheet as plain text.
    for (const auto &[key, value] : values)
        q.replace(key, value);
    return q;
}
