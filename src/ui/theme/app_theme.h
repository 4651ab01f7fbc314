// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <array>
#include <optional>

#include "core/state/theme_notifier.h"
#include "core/color/color_scheme.h"

class QPainter;
class QWidget;

// One complete theme: the generated colour scheme with its fixed roles, and the component
// colours that Qt's palette and the application style sheet are built from.
struct ThemeData
{
    QString name; // "light", "dark" or "midnight"
    ColorScheme scheme{};
    QColor pageBackground;
    QColor canvasColor;
    QColor cardColor;
    int cardElevation = 1;
    QColor dividerColor;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor appBarBottomLine;
    QColor dialogBackground;
    QColor dropdownBackground;
    std::optional<QColor> fieldFill;
    QColor fieldBorder;
    QColor fieldFocusBorder;
    QString fontFamily = QStringLiteral("Outfit");

    bool isDark() const { return scheme.dark; }
    QPalette palette() const;
    QString styleSheet() const;
};

// A colour that differs by theme.
struct ThemedColor
{
    QRgb light;
    QRgb dark;
    QRgb midnight;
};

// The colours the screens draw beyond what the generated scheme gives, by role, in one table.
// No screen writes a colour of its own: it names one of these (through AppTheme::color) or a
// helper below.
namespace AppColors {
// The helpers of AppTheme, by name.
inline constexpr ThemedColor border{0xFFE2E8F0, 0xFF2E2E32, 0xFF334155};
inline constexpr ThemedColor subHeader{0xFFF8FAFC, 0xFF18181B, 0xFF1E293B};
inline constexpr ThemedColor cardBackground{0xFFFFFFFF, 0xFF1F1F23, 0xFF1E293B};
inline constexpr ThemedColor topbar{0xFFFFFFFF, 0xFF18181B, 0xFF0F172A};
inline constexpr ThemedColor dialogHeader{0xFF3B82F6, 0xFF18181B, 0xFF0F172A};
inline constexpr ThemedColor dropdownBackground{0xFFFFFFFF, 0xFF18181B, 0xFF1E293B};
inline constexpr ThemedColor tableRowOdd{0xFFFFFFFF, 0xFF141416, 0xFF090D16};
inline constexpr ThemedColor tableRowEven{0xFFF8FAFC, 0xFF18181B, 0xFF0E1624};
inline constexpr ThemedColor disabledButtonForeground{0xFF9E9E9E, 0xFF71717A, 0xFF64748B};
inline constexpr ThemedColor disabledButtonBackground{0xFFE0E0E0, 0xFF27272A, 0xFF334155};
inline constexpr ThemedColor sidebarSelected{0xFFE2E8F0, 0xFF27272A, 0xFF1E293B};
inline constexpr ThemedColor sidebarBackground{0xFFF1F5F9, 0xFF141416, 0xFF020617};

// The label of a disabled filled button: dimmed, still readable on disabledButtonBackground.
inline constexpr ThemedColor disabledFilledText{0xFF64748B, 0xFFA1A1AA, 0xFF94A3B8};
// Glyphs beside text on a surface: menu entries, list rows.
inline constexpr ThemedColor glyph{0xFF334155, 0xFFD4D4D8, 0xFFCBD5E1};
// Text on a surface where the palette's text colour is not used (painted rows, link tiles).
inline constexpr ThemedColor strongText{0xFF0F172A, 0xFFFFFFFF, 0xFFFFFFFF};
// Links and link icons.
inline constexpr ThemedColor link{0xFF2563EB, 0xFF60A5FA, 0xFF60A5FA};
// The dialog frame's action bar.
inline constexpr ThemedColor actionBar{0xFFFAFAFA, 0x1A000000, 0x1A000000};
// Small print under a dialog's body.
inline constexpr ThemedColor finePrint{0x79000000, 0x8CFFFFFF, 0x8CFFFFFF};
// Toasts: the card, its text and its close button.
inline constexpr ThemedColor toastSurface{0xFFFFFFFF, 0xFF1E293B, 0xFF1E293B};
inline constexpr ThemedColor toastText{0xFF0F172A, 0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedColor toastClose{0xFF757575, 0xFFBDBDBD, 0xFFBDBDBD};
// The neutral (cancel) button: fill, label, border, fill under the pointer.
inline constexpr ThemedColor neutralFill{0xFFFFFFFF, 0xFF27272A, 0xFF334155};
inline constexpr ThemedColor neutralText{0xFF1E293B, 0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedColor neutralBorder{0x4D9E9E9E, 0xFF3F3F46, 0x3DFFFFFF};
inline constexpr ThemedColor neutralHover{0xFFF1F5F9, 0xFF323236, 0xFF3D4B60};
// The frame round the e-mail preview.
inline constexpr ThemedColor previewFrame{0xFFE2E8F0, 0xFF334155, 0xFF334155};
// Glyphs inside a form field (the password's eye) and in a plain kind badge.
inline constexpr ThemedColor fieldGlyph{0xFF64748B, 0xB3FFFFFF, 0xB3FFFFFF};
inline constexpr ThemedColor badgeGlyph{0xFF000000, 0xB3FFFFFF, 0xB3FFFFFF};
// A dark bubble over a preview (the copy button's note).
inline constexpr ThemedColor bubble{0xFF1E293B, 0xFF0F172A, 0xFF0F172A};
// Tooltips of the midnight theme (the others take the scheme's inverse surface).
inline constexpr QRgb midnightTooltip = 0xFF334155;
inline constexpr QRgb midnightTooltipText = 0xFFF1F5F9;

// The dots of the theme chips: each theme's page.
inline constexpr QRgb themePreviewLight = 0xFFF8FAFC;
inline constexpr QRgb themePreviewDark = 0xFF141416;
inline constexpr QRgb themePreviewMidnight = 0xFF0F172A;
// State badges of the settings' service cards.
inline constexpr QRgb badgeRunning = 0xFFD97706;
inline constexpr QRgb badgeActive = 0xFF16A34A;
inline constexpr QRgb badgeOff = 0xFF94A3B8;

// The same in every theme.
inline constexpr QRgb accent = 0xFF3B82F6;      // selection, filled buttons, chips, focus
inline constexpr QRgb danger = 0xFFDC2626;      // destructive buttons, red headers, error text
inline constexpr QRgb dangerHover = 0xFFC81E1E;
inline constexpr QRgb confirm = 0xFF16A34A;     // a check that saves, a button that creates
inline constexpr QRgb secondary = 0xFF607D8B;   // a filled button beside the main one (blue-grey)
inline constexpr QRgb testPassed = 0xFF22C55E;  // an account whose connection test passed
inline constexpr QRgb testFailed = 0xFFF59E0B;  // an account whose connection test failed
inline constexpr QRgb swatchBorder = 0xFF9E9E9E; // a colour choice that is not chosen
inline constexpr QRgb caution = 0xFFEA580C;     // buttons that replace data (restore)
inline constexpr QRgb cautionHover = 0xFFC2410C;
inline constexpr QRgb hint = 0xFF94A3B8;        // hints, secondary lines, idle glyphs
inline constexpr QRgb mutedText = 0xFF808080;   // secondary lines of list rows, empty-state texts
inline constexpr QRgb quietGlyph = 0xFF64748B;  // small buttons that only show on demand
inline constexpr QRgb onHeader = 0xFFFFFFFF;    // text and glyphs on a dialog header
inline constexpr QRgb scrim = 0xAA0F172A;       // round buttons laid over a picture
inline constexpr QRgb frameLine = 0x339E9E9E;   // under the dialog header
inline constexpr QRgb frameLineSoft = 0x1A9E9E9E; // above the action bar
inline constexpr QRgb softShadow = 0x1E000000; // under a raised segment
// Flags without a picture: a neutral tile with the country code.
inline constexpr QRgb flagTile = 0xFFCBD5E1;
inline constexpr QRgb flagTileText = 0xFF334155;
// A divider line inside a previewed message, the colour the message itself gives it.
inline constexpr QRgb previewDivider = 0xFFCBD5E1;
// A segmented switch or badge laid on a dialog header: its track, and its disabled label.
inline constexpr QRgb onHeaderTrack = 0x26FFFFFF;
inline constexpr QRgb onHeaderDisabled = 0x78FFFFFF;
// The folder sidebar's counts: contacts in the folder, and of them the selected ones.
inline constexpr QRgb folderTotalCount = 0xFF3B82F6;
inline constexpr QRgb folderSelectedCount = 0xFFF59E0B;
// Icons of folders without a colour of their own.
inline constexpr QRgb folderDefaultIcon = 0xFF9E9E9E;
// The sidebar's system rows: trash, new subscriptions, new removals, block list.
inline constexpr QRgb trashRow = 0xFF8D6E63;
inline constexpr QRgb subscriptionsRow = 0xFF22C55E;
inline constexpr QRgb removalsRow = 0xFFF97316;
inline constexpr QRgb blockListRow = 0xFFEF4444;
// A dragged folder without a colour of its own, on its drag card.
inline constexpr QRgb draggedFolder = 0xFF2196F3;
// The folder tools: the duplicates, "20" fix and split entries and their dialogs.
inline constexpr QRgb duplicatesTool = 0xFFF97316;
inline constexpr QRgb fixTool = 0xFF9333EA;
inline constexpr QRgb splitTool = 0xFF0EA5E9;
inline constexpr QRgb moveTool = 0xFF16A34A;
// Strike-through and corrected addresses of the "20" fix preview.
inline constexpr QRgb addressBefore = 0xFFDC2626;
inline constexpr QRgb addressAfter = 0xFF16A34A;
// The icon chooser's chosen tile when the accent is too light: dark themes, light theme.
inline constexpr QRgb skyOnDark = 0xFF38BDF8;
inline constexpr QRgb skyOnLight = 0xFF0284C7;
// Marks on a light palette colour.
inline constexpr QRgb onLightColor = 0xFF111827;
// Hints of the image editor's side panels: black at 54 % on light, white at 60 % on dark.
inline constexpr ThemedColor editorHint{0x8A000000, 0x99FFFFFF, 0x99FFFFFF};
// What the image editor's new drawings start with, and the presets of its colour rows.
inline constexpr QRgb annotationStroke = 0xFFEF4444;
inline constexpr QRgb annotationFill = 0xFFFDE68A;
inline constexpr QRgb annotationTextBackground = 0xFFFFFFFF;
inline constexpr std::array<QRgb, 8> annotationPresets{0xFF000000, 0xFFFFFFFF, 0xFFEF4444, 0xFFF59E0B,
                                                       0xFFFACC15, 0xFF22C55E, 0xFF3B82F6, 0xFF8B5CF6};
// The colour picker's base colours, in the order it shows them (the last is near-white).
inline constexpr std::array<QRgb, 20> pickerBases{
    0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3, 0xFF03A9F4,
    0xFF00BCD4, 0xFF009688, 0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39, 0xFFFFEB3B, 0xFFFFC107,
    0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF607D8B, 0xFF000000, 0xFFFEFEFE};
// On a picked colour: the mark on a light swatch (black at 87 %), the badge text on a light
// colour, the hairline round the palest swatches, the ring of the chosen base.
inline constexpr QRgb onLightSwatch = 0xDE000000;
inline constexpr QRgb onLightBadge = 0xFF0F172A;
inline constexpr QRgb paleSwatchOutline = 0x1F000000;
inline constexpr QRgb chosenSwatchRing = 0xC8000000;
// The kinds of toast.
// The AI text assistant's three actions.
inline constexpr QRgb aiImprove = 0xFF2563EB;
inline constexpr QRgb aiShorten = 0xFF059669;
inline constexpr QRgb aiVariants = 0xFF7C3AED;
// The spam check's verdicts: passed / low risk, advice / medium risk, failed / high risk, pending.
inline constexpr QRgb verdictGood = 0xFF16A34A;
inline constexpr QRgb verdictAdvice = 0xFFF59E0B;
inline constexpr QRgb verdictBad = 0xFFDC2626;
inline constexpr QRgb verdictPending = 0xFF3B82F6;

inline constexpr QRgb toastSuccess = 0xFF059669;
inline constexpr QRgb toastError = 0xFFDC2626;
inline constexpr QRgb toastWarning = 0xFFD97706;
inline constexpr QRgb toastInfo = 0xFF2563EB;
// A long job held by the user: the pause button, the paused glyph and bar.
inline constexpr QRgb paused = 0xFFF97316;
// The campaigns screen: state glyphs, the count badges and the selected group's outline.
inline constexpr QRgb campaignWaiting = 0xFF3B82F6;
inline constexpr QRgb campaignRunning = 0xFFF97316;
inline constexpr QRgb campaignDone = 0xFF16A34A;
inline constexpr QRgb campaignHeld = 0xFFB45309;
inline constexpr QRgb campaignCancelled = 0xFFDC2626;
inline constexpr QRgb campaignIdle = 0xFF9E9E9E;
inline constexpr QRgb campaignOpens = 0xFF2563EB;
inline constexpr QRgb campaignClicks = 0xFFEA580C;
inline constexpr QRgb selectedGroup = 0xFF8B5CF6;
// The glyphs of the system folders: new subscriptions, and the block list with the removals.
inline constexpr QRgb subscriptionsFolder = 0xFFF59E0B;
inline constexpr QRgb blockedFolder = 0xFF8B5CF6;
// Contact details: the fixed tag chips and the read badge (the click badge is the accent).
inline constexpr QRgb tagGreen = 0xFF10B981;
inline constexpr ThemedColor inactiveBadge{0xFF9E9E9E, 0xFF616161, 0xFF616161};
inline constexpr ThemedColor neutralTint{0x0A000000, 0x1AFFFFFF, 0x1AFFFFFF};
// List verification: one colour per check and tag, the fix buttons and the clicked row.
inline constexpr QRgb checkDisposable = 0xFFFF5722;
inline constexpr QRgb checkPrefix20 = 0xFFA855F7;
inline constexpr QRgb checkDigits = 0xFFE11D48;
inline constexpr QRgb checkDuplicate = 0xFF64748B;
inline constexpr QRgb checkTypo = 0xFF06B6D4;
inline constexpr QRgb checkSyntax = 0xFFF44336;
inline constexpr QRgb checkNoReply = 0xFFD97706;
inline constexpr QRgb checkDns = 0xFF2563EB;
inline constexpr QRgb checkMx = 0xFF7C3AED;
inline constexpr QRgb checkDone = 0xFF10B981;
inline constexpr QRgb checkIdle = 0xFF9E9E9E;
inline constexpr QRgb fixTypos = 0xFF0891B2;
inline constexpr QRgb fixPrefix20 = 0xFF9333EA;
inline constexpr ThemedColor checkBoxFill{0xFFFFFFFF, 0xFF0F172A, 0xFF0F172A};
// The contacts screen's block-list cleaning: its raised button and the confirmation's header.
inline constexpr QRgb cleaningAccent = 0xFF00796B;
inline constexpr QRgb cleaningHeader = 0xFF0D9488;
inline constexpr ThemedColor highlightedRow{0xFFDBEAFE, 0x593B82F6, 0x593B82F6};
// The message designer: the selected block's outline and action strip, the floating editors'
// panel, an empty column slot, the advice levels and what the canvas draws for missing content.
inline constexpr ThemedColor designerAccent{0xFF2563EB, 0xFF1E3A8A, 0xFF1E3A8A};
inline constexpr ThemedColor floatingPanel{0xFF2563EB, 0xFF18181B, 0xFF1E3A8A};
inline constexpr ThemedColor emptySlotFill{0xFFF1F5F9, 0xFF334155, 0xFF334155};
inline constexpr QRgb designerOutline = 0xFF9E9E9E;  // hover and block borders, at reduced opacity
inline constexpr QRgb adviceNeutral = 0xFF9E9E9E;
inline constexpr QRgb adviceFault = 0xFFEF4444;
inline constexpr QRgb adviceWarning = 0xFFF97316;
inline constexpr QRgb adviceGood = 0xFF22C55E;
inline constexpr QRgb canvasRule = 0xFFCBD5E1;        // an hr inside a text block
inline constexpr QRgb picturePlaceholder = 0xFFE5E7EB;
inline constexpr QRgb picturePlaceholderGlyph = 0xFF9E9E9E;
inline constexpr QRgb closeMarkFill = 0x26000000;      // black at 15 %
// Recipient log: the steps of an e-mail's journey (sent, failed, delivered, read, clicked),
// the statuses of the grid and the idle step.
inline constexpr QRgb journeySent = 0xFF10B981;
inline constexpr QRgb journeyFailed = 0xFFEF4444;
inline constexpr QRgb journeyDelivered = 0xFF8B5CF6;
inline constexpr QRgb journeyRead = 0xFF0284C7;
inline constexpr QRgb journeyClicked = 0xFFF59E0B;
inline constexpr QRgb recipientSent = 0xFF16A34A;
inline constexpr QRgb recipientFailed = 0xFFDC2626;
inline constexpr QRgb recipientQueued = 0xFFEA580C;
inline constexpr QRgb recipientOther = 0xFF9E9E9E;
inline constexpr ThemedColor journeyIdle{0xFFCBD5E1, 0xFF3F3F46, 0xFF334155};
}

// The three themes and the colours every screen asks for that the themes do not carry. A
// helper given a widget reads the theme installed on the application (widgets share it).
class AppTheme
{
public:
    static ThemeData lightTheme();
    static ThemeData darkTheme();
    static ThemeData midnightTheme();

    // Which theme a mode shows, given whether the desktop is dark.
    static ThemeData themeFor(AppThemeMode mode, bool systemDark);

    // The theme on screen; the light theme until one is installed.
    static const ThemeData &current();
    // Palette, style sheet and style of the whole application; restyles open windows at once.
    static void install(const ThemeData &theme);
    // Registers the shipped Outfit files; false when none could be loaded.
    static bool loadFonts(const QString &fontsDir);

    static bool isMidnight(const ThemeData &theme);
    static bool isMidnight(const QWidget *context = nullptr) { return isMidnight(of(context)); }
    static bool isDark(const QWidget *context = nullptr) { return of(context).isDark(); }

    // A colour of the table for a theme, or for the theme installed.
    static QColor color(const ThemedColor &c, const ThemeData &t) { return pick(t, c); }
    static QColor color(const ThemedColor &c, const QWidget *context = nullptr) { return pick(of(context), c); }
    static QColor color(QRgb fixed) { return QColor::fromRgba(fixed); }

    static QColor borderColor(const ThemeData &t) { return pick(t, AppColors::border); }
    static QColor subHeaderColor(const ThemeData &t) { return pick(t, AppColors::subHeader); }
    static QColor cardBackgroundColor(const ThemeData &t) { return pick(t, AppColors::cardBackground); }
    static QColor topbarColor(const ThemeData &t) { return pick(t, AppColors::topbar); }
    static QColor dialogHeaderColor(const ThemeData &t) { return pick(t, AppColors::dialogHeader); }
    static QColor dropdownBackgroundColor(const ThemeData &t) { return pick(t, AppColors::dropdownBackground); }
    static QColor tableRowOddColor(const ThemeData &t) { return pick(t, AppColors::tableRowOdd); }
    static QColor tableRowEvenColor(const ThemeData &t) { return pick(t, AppColors::tableRowEven); }
    static QColor disabledButtonForeground(const ThemeData &t) { return pick(t, AppColors::disabledButtonForeground); }
    static QColor disabledButtonBackground(const ThemeData &t) { return pick(t, AppColors::disabledButtonBackground); }
    static QColor sidebarSelectedColor(const ThemeData &t) { return pick(t, AppColors::sidebarSelected); }
    static QColor sidebarBackgroundColor(const ThemeData &t) { return pick(t, AppColors::sidebarBackground); }

    static QColor borderColor(const QWidget *c = nullptr) { return borderColor(of(c)); }
    static QColor subHeaderColor(const QWidget *c = nullptr) { return subHeaderColor(of(c)); }
    static QColor cardBackgroundColor(const QWidget *c = nullptr) { return cardBackgroundColor(of(c)); }
    static QColor topbarColor(const QWidget *c = nullptr) { return topbarColor(of(c)); }
    static QColor dialogHeaderColor(const QWidget *c = nullptr) { return dialogHeaderColor(of(c)); }
    static QColor dropdownBackgroundColor(const QWidget *c = nullptr) { return dropdownBackgroundColor(of(c)); }
    static QColor tableRowOddColor(const QWidget *c = nullptr) { return tableRowOddColor(of(c)); }
    static QColor tableRowEvenColor(const QWidget *c = nullptr) { return tableRowEvenColor(of(c)); }
    static QColor disabledButtonForeground(const QWidget *c = nullptr) { return disabledButtonForeground(of(c)); }
    static QColor disabledButtonBackground(const QWidget *c = nullptr) { return disabledButtonBackground(of(c)); }
    static QColor sidebarSelectedColor(const QWidget *c = nullptr) { return sidebarSelectedColor(of(c)); }
    static QColor sidebarBackgroundColor(const QWidget *c = nullptr) { return sidebarBackgroundColor(of(c)); }
    static QColor onHeaderColor() { return color(AppColors::onHeader); }
    static QColor accentColor() { return color(AppColors::accent); }
    // A colour as style-sheet text: #rrggbb, or rgba(...) when it is see-through.
    static QString css(const QColor &c);

    // A soft drop shadow for a raised surface (cards, dialogs, toasts), by elevation level.
    static void applyElevation(QWidget *widget, int level);
    // The same shadow painted by hand, for widgets that already carry a graphics effect.
    static void paintShadow(QPainter &painter, const QRectF &surface, qreal radius, qreal strength);

private:
    static const ThemeData &of(const QWidget *) { return current(); }
    static QColor pick(const ThemeData &t, const ThemedColor &c);
};
