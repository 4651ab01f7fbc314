// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/theme/app_icons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace AppIcons {

namespace {

// An outlined glyph: the thin, round-ended strokes of the dialogs' icons.
QString line(const QString &shapes)
{
    // The %1 stays in the text: shapes is joined with +, since an arg() call here would put the
    // shapes where the colour belongs. pixmap() fills the marker later, and because arg() replaces
    // each occurrence of the lowest marker, the group's %1 and one inside shapes get the same
    // colour. The group's attributes are inherited, so a shape overrides one just by naming it, as
    // bold does with its own stroke-width.
    return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'>")
           + shapes + QStringLiteral("</g>");
}

// Shapes on a 24-unit grid. %1 is the colour; filled glyphs draw their mark in white.
QString shape(Glyph glyph)
{
    // Two rules hold for the text returned here. The colour appears only as %1, with no other %
    // sign, because the text goes through arg(). White is kept for marks laid over a filled shape,
    // because pixmap() finds the marks by blanking %1 and seeing what is still drawn. There is no
    // default label, so a compiler that checks switches over enums can point out a glyph left
    // without a shape.
    switch (glyph) {
    // The tick needs its own fill='none'. SVG fills a path in black unless told otherwise, and the
    // three points of the tick enclose a triangle that would show as a black wedge.
    case Glyph::checkCircle:
        return QStringLiteral("<circle cx='12' cy='12' r='10' fill='%1'/>"
                              "<path d='M7.5 12.3l3 3 6-6.3' fill='none' stroke='white' stroke-width='2.2' "
                              "stroke-linecap='round' stroke-linejoin='round'/>");
    // The bar has no fill attribute because a single straight segment encloses no area, so the
    // default black fill has nothing to paint. A bent line put here would need fill='none', as the
    // tick of checkCircle does.
    case Glyph::errorCircle:
        return QStringLiteral("<circle cx='12' cy='12' r='10' fill='%1'/>"
                              "<path d='M12 7v6' stroke='white' stroke-width='2.4' stroke-linecap='round'/>"
                              "<circle cx='12' cy='16.6' r='1.4' fill='white'/>");
    // Outlined counterpart of errorCircle. Both the ring and its mark use %1, so nothing remains
    // once the colour is blanked, and the cutting step in pixmap() leaves this glyph as it is even
    // when it is light.
    case Glyph::errorOutline:
        return QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='%1' stroke-width='2'/>"
                              "<path d='M12 7.5v5.5' stroke='%1' stroke-width='2.2' stroke-linecap='round'/>"
                              "<circle cx='12' cy='16.4' r='1.3' fill='%1'/>");
    case Glyph::warningOutline:
        return QStringLiteral("<path d='M10.3 4.1a2 2 0 0 1 3.4 0l7.8 13.6A2 2 0 0 1 19.8 20.7H4.2a2 2 0 0 1-1.7-3z' "
                              "fill='none' stroke='%1' stroke-width='2' stroke-linejoin='round'/>"
                              "<path d='M12 9.3v4.3' stroke='%1' stroke-width='2.2' stroke-linecap='round'/>"
                              "<circle cx='12' cy='16.9' r='1.3' fill='%1'/>");
    // Unlike warningOutline, the triangle is filled here, so the bar and the dot are white and
    // become holes when the glyph is drawn in a light colour.
    case Glyph::warning:
        return QStringLiteral("<path d='M10.3 3.6a2 2 0 0 1 3.4 0l8.1 14.2A2 2 0 0 1 20.1 21H3.9a2 2 0 0 1-1.7-3.2z' "
                              "fill='%1'/>"
                              "<path d='M12 9v4.6' stroke='white' stroke-width='2.2' stroke-linecap='round'/>"
                              "<circle cx='12' cy='17.2' r='1.3' fill='white'/>");
    case Glyph::infoCircle:
        return QStringLiteral("<circle cx='12' cy='12' r='10' fill='%1'/>"
                              "<path d='M12 11v6' stroke='white' stroke-width='2.4' stroke-linecap='round'/>"
                              "<circle cx='12' cy='7.4' r='1.4' fill='white'/>");
    case Glyph::infoOutline:
        return QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='%1' stroke-width='2'/>"
                              "<path d='M12 11v5.5' stroke='%1' stroke-width='2' stroke-linecap='round'/>"
                              "<circle cx='12' cy='7.8' r='1.2' fill='%1'/>");
    // The two strokes of the cross are separate subpaths, each a straight line, so leaving out
    // fill='none' has no visible effect.
    case Glyph::close:
        return QStringLiteral("<path d='M6 6l12 12M18 6L6 18' stroke='%1' stroke-width='2.2' stroke-linecap='round'/>");
    // The two parallels are cut to stay inside the ring: at y 7.5 a circle of radius 9 around 12
    // reaches from about x 4.2 to 19.8, and the line runs from 4.5 to 19.5.
    case Glyph::globe:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8'><circle cx='12' cy='12' r='9'/>"
                              "<ellipse cx='12' cy='12' rx='4' ry='9'/><path d='M3 12h18M4.5 7.5h15M4.5 16.5h15'/></g>");
    case Glyph::building:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8' stroke-linejoin='round'>"
                              "<path d='M4 21V5a1 1 0 0 1 1-1h9a1 1 0 0 1 1 1v16M15 10h4a1 1 0 0 1 1 1v10M2.5 21h19'/>"
                              "<path d='M8 8h3M8 12h3M8 16h3' stroke-linecap='round'/></g>");
    case Glyph::document:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8' stroke-linejoin='round'>"
                              "<path d='M6 3h8l5 5v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z'/>"
                              "<path d='M14 3v5h5M8.5 13h7M8.5 17h7' stroke-linecap='round'/></g>");
    case Glyph::privacy:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8' stroke-linejoin='round'>"
                              "<path d='M12 2.8l7.5 3v5.6c0 4.6-3.1 8.4-7.5 9.8-4.4-1.4-7.5-5.2-7.5-9.8V5.8z'/>"
                              "<path d='M8.8 12l2.2 2.2 4.2-4.4' stroke-linecap='round'/></g>");
    // The frame is left open at its upper right corner. It starts at (19, 13.5), goes round by the
    // bottom and the left side and stops at (10.5, 5), which leaves room for the arrow that ends
    // at (20, 4).
    case Glyph::openInNew:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>"
                              "<path d='M19 13.5V19a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1h5.5'/>"
                              "<path d='M14 4h6v6M20 4l-9 9'/></g>");
    case Glyph::trash:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>"
                              "<path d='M4 7h16M9 7V4.5h6V7M6.5 7l1 13h9l1-13M10 11v5M14 11v5'/></g>");
    // A quadratic curve reaches only half way to its control point. The controls lie at y 2 and
    // 22, so the lids peak at y 7 and 17, and the pupil, which spans 8.8 to 15.2, fits between
    // them.
    case Glyph::eye:
        return line(QStringLiteral("<path d='M2 12Q12 2 22 12Q12 22 2 12Z'/><circle cx='12' cy='12' r='3.2'/>"));
    case Glyph::mail:
        return line(QStringLiteral("<rect x='3' y='5' width='18' height='14' rx='2'/><path d='M3.5 6.5L12 13l8.5-6.5'/>"));
    case Glyph::desktop:
        return line(QStringLiteral("<rect x='3' y='4' width='18' height='12' rx='1.5'/><path d='M12 16v4M8 20h8'/>"));
    case Glyph::smartphone:
        return line(QStringLiteral("<rect x='7' y='2.5' width='10' height='19' rx='2'/><path d='M11 18.5h2'/>"));
    case Glyph::search:
        return line(QStringLiteral("<circle cx='10.5' cy='10.5' r='6'/><path d='M15 15l5.5 5.5'/>"));
    // Same lens and handle as search, with a plus inside; zoomOut has the same again with only the
    // horizontal stroke. A change to the lens has to be made in the three of them for the icons to
    // match side by side.
    case Glyph::zoom:
        return line(QStringLiteral("<circle cx='10.5' cy='10.5' r='6'/><path d='M15 15l5.5 5.5M8 10.5h5M10.5 8v5'/>"));
    case Glyph::folderOpen:
        return line(QStringLiteral("<path d='M3 18V5h6l2 2h8v3'/><path d='M3 18l3-8h16l-3 8z'/>"));
    case Glyph::save:
        return line(QStringLiteral("<path d='M4 4h13l3 3v13H4z'/><path d='M8 4h7v5H8zM7 13h10v7H7z'/>"));
    case Glyph::pencil:
        return line(QStringLiteral("<path d='M4 20l1-4.5L16 4.5 19.5 8 8.5 19z'/><path d='M13.5 7l3.5 3.5'/>"));
    // The arc lies on a circle of radius 8 around the centre: it starts at 6.34, which is 12 - 8 *
    // 0.707, and covers about 300 degrees. The arrowhead has its tip at (6.3, 6.3), on the start
    // of the arc, so the arrow reads as turning anticlockwise although the path is drawn
    // clockwise.
    case Glyph::restore:
        return line(QStringLiteral("<path d='M6.34 6.34A8 8 0 1 1 4.27 14.07'/><path d='M4 4.5l2.3 1.8L8.5 3.5M12 8v4l3 2'/>"));
    case Glyph::check:
        return line(QStringLiteral("<path d='M4.5 12.5l5 5 10-11'/>"));
    // The dots are both filled and stroked, so half of the stroke adds to their size: 1.4 + 0.9
    // gives a visible radius of 2.3. With centres 6 units apart, 1.4 units remain free between two
    // dots.
    case Glyph::more:
        return QStringLiteral("<g fill='%1' stroke='%1' stroke-width='1.8'><circle cx='12' cy='6' r='1.4'/>"
                              "<circle cx='12' cy='12' r='1.4'/><circle cx='12' cy='18' r='1.4'/></g>");
    // The round caps inherited from line() lengthen each dash by half a stroke at both ends. A
    // dash of 3 shows as 4.8 and a gap of 2.4 as 0.6, so a much smaller gap value would close the
    // dashes into a solid line.
    case Glyph::borders:
        return line(QStringLiteral("<rect x='4' y='4' width='16' height='16' rx='1' stroke-dasharray='3 2.4'/>"));
    // Each track is broken where its knob sits, since the knobs are unfilled and a line running
    // through would show inside them. In the first row the track stops at 13 and resumes at 17,
    // the edges of a circle at 15 with radius 2. Moving a knob means moving both ends of its gap.
    case Glyph::tune:
        return line(QStringLiteral("<path d='M4 6h9M17 6h3M4 12h3M11 12h9M4 18h11M19 18h1'/>"
                                   "<circle cx='15' cy='6' r='2'/><circle cx='9' cy='12' r='2'/><circle cx='17' cy='18' r='2'/>"));
    case Glyph::newMessage:
        return line(QStringLiteral("<path d='M13 3H6a1 1 0 0 0-1 1v16a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1V9z'/>"
                                   "<path d='M12 11v6M9 14h6'/>"));
    case Glyph::brokenImage:
        return line(QStringLiteral("<path d='M3 11V6a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2v4l-3 2-3-2-3 2-3-2-3 2z'/>"
                                   "<path d='M3 15l3-2 3 2 3-2 3 2 3-2 3 2v3a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z'/>"));
    case Glyph::smartButton:
        return line(QStringLiteral("<rect x='2.5' y='7' width='19' height='9' rx='4.5'/><path d='M13 13l5 7 1-3 3-1z'/>"));
    case Glyph::spaceBar:
        return line(QStringLiteral("<path d='M4 10v5h16v-5'/>"));
    case Glyph::columns:
        return line(QStringLiteral("<rect x='3' y='4' width='7.5' height='16' rx='1.5'/>"
                                   "<rect x='13.5' y='4' width='7.5' height='16' rx='1.5'/>"));
    case Glyph::dragHandle:
        return QStringLiteral("<g fill='%1'><circle cx='9' cy='6' r='1.6'/><circle cx='15' cy='6' r='1.6'/>"
                              "<circle cx='9' cy='12' r='1.6'/><circle cx='15' cy='12' r='1.6'/>"
                              "<circle cx='9' cy='18' r='1.6'/><circle cx='15' cy='18' r='1.6'/></g>");
    case Glyph::emailNewsletter:
        return line(QStringLiteral("<rect x='3' y='5' width='18' height='14' rx='2'/><path d='M7 9h10M7 12h10M7 15h6'/>"));
    // Three squares fill three cells of the grid, and the plus takes the fourth, spanning 13.5 to
    // 20.5 both ways like the square that would stand there.
    case Glyph::grid:
        return line(QStringLiteral("<rect x='3.5' y='3.5' width='7' height='7' rx='1.5'/>"
                                   "<rect x='13.5' y='3.5' width='7' height='7' rx='1.5'/>"
                                   "<rect x='3.5' y='13.5' width='7' height='7' rx='1.5'/><path d='M17 13.5v7M13.5 17h7'/>"));
    case Glyph::bookmarkAdd:
        return line(QStringLiteral("<path d='M6 3h12v18l-6-4.5L6 21z'/><path d='M12 7v6M9 10h6'/>"));
    case Glyph::calendar:
        return line(QStringLiteral("<rect x='3.5' y='5' width='17' height='15.5' rx='2'/>"
                                   "<path d='M3.5 10h17M8 3v4M16 3v4M8 14h2M14 14h2M8 17.2h2'/>"));
    case Glyph::clock:
        return line(QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M12 7v5l3.2 2'/>"));
    case Glyph::flask:
        return line(QStringLiteral("<path d='M9.5 3h5M10 3v6.2L4.6 18.6A1.6 1.6 0 0 0 6 21h12a1.6 1.6 0 0 0 1.4-2.4L14 9.2V3'/>"
                                   "<path d='M7.2 15h9.6'/>"));
    case Glyph::send:
        return line(QStringLiteral("<path d='M21 3L10.5 13.5M21 3l-6.5 18-4-7.5L3 9.5z'/>"));
    case Glyph::manageAccounts:
        return line(QStringLiteral("<circle cx='9.5' cy='8' r='3.8'/><path d='M2.8 20c.4-3.8 3.2-6 6.7-6 1.2 0 2.2.2 3.1.7'/>"
                                   "<circle cx='17.5' cy='17.5' r='2.3'/>"
                                   "<path d='M17.5 13.2v1.6M17.5 20.2v1.6M21.8 17.5h-1.6M14.8 17.5h-1.6'/>"));
    case Glyph::schedule:
        return line(QStringLiteral("<path d='M11 20.5H5.5a2 2 0 0 1-2-2V7a2 2 0 0 1 2-2h13a2 2 0 0 1 2 2v3.5M3.5 10h17"
                                   "M8 3v4M16 3v4'/><circle cx='17' cy='17' r='4.5'/><path d='M17 14.8V17l1.5 1'/>"));
    // Two four-pointed stars, the large one around (10, 10) reaching 7 units and the small one
    // around (18, 17) reaching 3.5. They have no white mark, so they look the same in light and
    // dark colours.
    case Glyph::sparkle:
        return QStringLiteral("<path d='M10 3l1.9 5.1L17 10l-5.1 1.9L10 17l-1.9-5.1L3 10l5.1-1.9z' fill='%1'/>"
                              "<path d='M18 13.5l.95 2.55 2.55.95-2.55.95L18 20.5l-.95-2.55L14.5 17l2.55-.95z' fill='%1'/>");
    case Glyph::compress:
        return line(QStringLiteral("<path d='M4 12h16M12 3v5.5M9 5.5l3 3 3-3M12 21v-5.5M9 18.5l3-3 3 3'/>"));
    case Glyph::shield:
        return line(QStringLiteral("<path d='M12 2.8l7.5 3v5.6c0 4.6-3.1 8.4-7.5 9.8-4.4-1.4-7.5-5.2-7.5-9.8V5.8z'/>"));
    // The bullets set fill='%1' to override the fill='none' of the group in line(). This second %1
    // is coloured by the same arg() call as the stroke.
    case Glyph::list:
        return line(QStringLiteral("<path d='M9 6h11M9 12h11M9 18h11'/><circle cx='4.5' cy='6' r='.9' fill='%1'/>"
                                   "<circle cx='4.5' cy='12' r='.9' fill='%1'/><circle cx='4.5' cy='18' r='.9' fill='%1'/>"));
    case Glyph::lightbulb:
        return line(QStringLiteral("<path d='M9 18h6M10 21h4M8.5 14.5A6 6 0 1 1 15.5 14.5c-.9.8-1.3 1.7-1.5 2.5h-4"
                                   "c-.2-.8-.6-1.7-1.5-2.5z'/>"));
    // The outline is one path split over two literals, which the compiler joins with nothing
    // between them. Here the minus sign at the start of the second piece separates the numbers:
    // -1.8 is followed by -3.
    case Glyph::verified:
        return QStringLiteral("<path d='M12 2l2.4 1.8 3-.2.9 2.9 2.5 1.7-1 2.8 1 2.8-2.5 1.7-.9 2.9-3-.2L12 22l-2.4-1.8"
                              "-3 .2-.9-2.9-2.5-1.7 1-2.8-1-2.8 2.5-1.7.9-2.9 3 .2z' fill='%1'/>"
                              "<path d='M8.3 12.2l2.5 2.5 4.9-5' fill='none' stroke='white' stroke-width='2' "
                              "stroke-linecap='round' stroke-linejoin='round'/>");
    case Glyph::code:
        return line(QStringLiteral("<path d='M8.5 7L3.5 12l5 5M15.5 7l5 5-5 5M13.5 4.5l-3 15'/>"));
    case Glyph::image:
        return line(QStringLiteral("<rect x='3' y='4.5' width='18' height='15' rx='2'/><circle cx='8.5' cy='9.5' r='1.6'/>"
                                   "<path d='M3.5 17.5l5-5 4 4 3-3 5 5'/>"));
    case Glyph::link:
        return line(QStringLiteral("<path d='M10 14a4.5 4.5 0 0 0 6.4 0l3-3a4.5 4.5 0 0 0-6.4-6.4l-1.2 1.2'/>"
                                   "<path d='M14 10a4.5 4.5 0 0 0-6.4 0l-3 3a4.5 4.5 0 0 0 6.4 6.4l1.2-1.2'/>"));
    case Glyph::textSnippet:
        return line(QStringLiteral("<path d='M14 3H6.5a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h11a2 2 0 0 0 2-2V8.5z'/>"
                                   "<path d='M14 3v5.5h5.5M8 13h8M8 16.5h6'/>"));
    case Glyph::aspectRatio:
        return line(QStringLiteral("<rect x='2.5' y='5' width='19' height='14' rx='2'/>"
                                   "<path d='M6 11.5V8.5h3.5M18 12.5v3h-3.5'/>"));
    case Glyph::cloudOff:
        return line(QStringLiteral("<path d='M7 18.5h10.5a4 4 0 0 0 .6-7.95A6 6 0 0 0 7.2 9.1 4.7 4.7 0 0 0 7 18.5z'/>"
                                   "<path d='M3.5 3.5l17 17'/>"));
    case Glyph::hourglass:
        return line(QStringLiteral("<path d='M6.5 3h11M6.5 21h11M7.5 3c0 4.5 4.5 6 4.5 9s-4.5 4.5-4.5 9M16.5 3c0 4.5"
                                   "-4.5 6-4.5 9s4.5 4.5 4.5 9'/>"));
    case Glyph::settings:
        return line(QStringLiteral("<circle cx='12' cy='12' r='3'/>"
                                   "<path d='M12 2.8l1.6 2.3 2.8-.6.6 2.8 2.3 1.6-1.2 2.6 1.2 2.6-2.3 1.6-.6 2.8-2.8-.6L12 21.2"
                                   "l-1.6-2.3-2.8.6-.6-2.8-2.3-1.6 1.2-2.6-1.2-2.6 2.3-1.6.6-2.8 2.8.6z'/>"));
    case Glyph::chart:
        return line(QStringLiteral("<path d='M4 20h16M7 16v-4M11.5 16V8M16 16v-6M20 5l-4.5 3.5-4-2.5L7 9'/>"));
    case Glyph::history:
        return line(QStringLiteral("<path d='M4.5 12a7.5 7.5 0 1 0 2.2-5.3'/><path d='M4 4v4h4M12 8v4.5l3 1.8'/>"));
    case Glyph::newsletter:
        return line(QStringLiteral("<path d='M13 20H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v5'/>"
                                   "<path d='M8 7h6M8 11h4M14 20l.6-2.6 5-5 2 2-5 5z'/>"));
    case Glyph::video:
        return line(QStringLiteral("<rect x='3' y='6' width='13' height='12' rx='2'/><path d='M16 10.5l5-3v9l-5-3z'/>"));
    case Glyph::camera:
        return line(QStringLiteral("<path d='M3.5 8.5a1.5 1.5 0 0 1 1.5-1.5h2.5L9 4.5h6L16.5 7H19a1.5 1.5 0 0 1 1.5 1.5v9"
                                   "A1.5 1.5 0 0 1 19 19H5a1.5 1.5 0 0 1-1.5-1.5z'/><circle cx='12' cy='12.5' r='3.5'/>"));
    case Glyph::sun:
        return line(QStringLiteral("<circle cx='12' cy='12' r='4'/><path d='M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2"
                                   "M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4'/>"));
    case Glyph::moon:
        return line(QStringLiteral("<path d='M20 14.5A8.5 8.5 0 1 1 9.5 4a6.8 6.8 0 0 0 10.5 10.5z'/>"));
    case Glyph::stars:
        return line(QStringLiteral("<path d='M17 15.5A7.5 7.5 0 1 1 8.5 5a6 6 0 0 0 8.5 10.5z'/>"
                                   "<path d='M18 3v4M16 5h4M20.5 9.5v2.5M19.2 10.8h2.6'/>"));
    case Glyph::backup:
        return line(QStringLiteral("<path d='M7 19h10.5a4.5 4.5 0 0 0 .6-9A6 6 0 0 0 6.6 9.1 5 5 0 0 0 7 19z'/>"
                                   "<path d='M12 16v-6M9.5 12.5L12 10l2.5 2.5'/>"));
    case Glyph::mailBounce:
        return line(QStringLiteral("<path d='M20 11V6.5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1V17a1 1 0 0 0 1 1h6'/>"
                                   "<path d='M4.5 7l7.5 5.5L19.5 7M21 20.5h-4a2.5 2.5 0 0 1 0-5h3M18 13l-2.5 2.5L18 18'/>"));
    case Glyph::peopleSwap:
        return line(QStringLiteral("<circle cx='8' cy='8' r='3'/><path d='M2.5 19c.7-3 2.8-4.5 5.5-4.5s4.8 1.5 5.5 4.5'/>"
                                   "<path d='M15 6h6.5M19 3.5L21.5 6 19 8.5M21.5 13H15M17.5 10.5L15 13l2.5 2.5'/>"));
    // Same drum as server; only the finish differs, because line() gives this one rounded ends and
    // joins.
    case Glyph::database:
        return line(QStringLiteral("<ellipse cx='12' cy='5.5' rx='7.5' ry='2.5'/>"
                                   "<path d='M4.5 5.5v13c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5v-13M4.5 12c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5'/>"));
    case Glyph::palette:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8'>"
                              "<path d='M12 3a9 9 0 1 0 0 18c1.2 0 1.8-.8 1.8-1.7 0-1.3-1.1-1.6-1.1-2.7 0-1 .8-1.6 1.8-1.6H17a4 4 0 0 0 4-4c0-4.4-4-8-9-8z'/>"
                              "<circle cx='7.5' cy='11' r='1.2'/><circle cx='10.5' cy='7' r='1.2'/><circle cx='15' cy='7.5' r='1.2'/></g>");
    case Glyph::crop:
        return line(QStringLiteral("<path d='M7 3v14h14M3 7h14v14'/>"));
    // The space before the closing quote of the first piece matters. The two literals are joined
    // as they stand, and 4.6 followed directly by 1.5 would be read as 4.61 and .5, which shifts
    // the coordinates that follow.
    case Glyph::brush:
        return line(QStringLiteral("<path d='M20.5 3.5l-9 9M9.5 13.2c-2.2-.3-4 1.3-4 3.5 0 1.5-1 2.6-2.5 2.8 1.3 1.2 3 1.5 4.6 "
                                   "1.5 2.7 0 4.5-2.1 4.1-4.8z'/>"));
    // The two triangles mirror each other around the dashed axis at x 12: 9.5 on the left answers
    // to 14.5 on the right, and 3.5 to 20.5. Only the left one is filled, to tell the two sides
    // apart.
    case Glyph::flip:
        return line(QStringLiteral("<path d='M12 3v18' stroke-dasharray='2 2.5'/><path d='M9.5 6.5L3.5 18h6z' fill='%1'/>"
                                   "<path d='M14.5 6.5l6 11.5h-6z'/>"));
    case Glyph::rotateRight:
        return line(QStringLiteral("<rect x='4' y='10' width='10' height='10' rx='1.5'/>"
                                   "<path d='M9 6.5h5.5a5 5 0 0 1 5 5V14M17 11.6l2.5 2.6 2.5-2.6'/>"));
    case Glyph::restart:
        return line(QStringLiteral("<path d='M5.6 9.5A7.5 7.5 0 1 1 4.5 13'/><path d='M4.5 4.5v5h5'/>"));
    case Glyph::undo:
        return line(QStringLiteral("<path d='M9 14L4 9l5-5'/><path d='M4 9h10a6 6 0 0 1 0 12h-3'/>"));
    // The undo glyph mirrored by hand, each x replaced by 24 - x: the tip at 4 becomes 20 and the
    // bend at 14 becomes 10. The sweep flag of the arc changes from 1 to 0 as well, otherwise the
    // curve would bulge the wrong way.
    case Glyph::redo:
        return line(QStringLiteral("<path d='M15 14l5-5-5-5'/><path d='M20 9H10a6 6 0 0 0 0 12h3'/>"));
    case Glyph::zoomOut:
        return line(QStringLiteral("<circle cx='10.5' cy='10.5' r='6'/><path d='M15 15l5.5 5.5M8 10.5h5'/>"));
    case Glyph::pointer:
        return line(QStringLiteral("<path d='M5 3.5l14 6.2-6 1.8-2.6 6z' transform='rotate(-8 12 12)'/>"));
    case Glyph::squiggle:
        return line(QStringLiteral("<path d='M3 16c2-6 4.5-9 6.5-7s-1.5 7 1 8.5 4.5-6.5 7-6.5 2 4 3.5 4'/>"));
    case Glyph::horizontalRule:
        return line(QStringLiteral("<path d='M4 12h16'/>"));
    case Glyph::arrowRight:
        return line(QStringLiteral("<path d='M4 12h15M13.5 6.5L19 12l-5.5 5.5'/>"));
    case Glyph::square:
        return line(QStringLiteral("<rect x='5' y='5' width='14' height='14' rx='1.5'/>"));
    case Glyph::circle:
        return line(QStringLiteral("<circle cx='12' cy='12' r='7.5'/>"));
    case Glyph::textField:
        return line(QStringLiteral("<rect x='3' y='4' width='18' height='16' rx='2'/><path d='M8 9h8M12 9v7'/>"));
    // The stroke-width on the path overrides the 1.8 of the group, and that heavier stroke is what
    // makes the letter look bold.
    case Glyph::bold:
        return line(QStringLiteral("<path d='M7.5 5h5.2a3.3 3.3 0 0 1 0 6.6H7.5zM7.5 11.6h6a3.7 3.7 0 0 1 0 7.4h-6z' "
                                   "stroke-width='2.6'/>"));
    case Glyph::italic:
        return line(QStringLiteral("<path d='M10 5h7M7 19h7M14 5l-4 14'/>"));
    case Glyph::underline:
        return line(QStringLiteral("<path d='M7 4v7a5 5 0 0 0 10 0V4M5.5 20.5h13'/>"));
    // The three alignment glyphs share their rows and differ only in where the short lines, 10
    // units long, begin: x 4 here, 7 when centred and 10 at the right.
    case Glyph::alignLeft:
        return line(QStringLiteral("<path d='M4 6h16M4 10h10M4 14h16M4 18h10'/>"));
    case Glyph::alignCenter:
        return line(QStringLiteral("<path d='M4 6h16M7 10h10M4 14h16M7 18h10'/>"));
    case Glyph::alignRight:
        return line(QStringLiteral("<path d='M4 6h16M10 10h10M4 14h16M10 18h10'/>"));
    case Glyph::colorReset:
        return line(QStringLiteral("<path d='M12 3.5s6 6.3 6 10.5a6 6 0 0 1-12 0c0-4.2 6-10.5 6-10.5z'/><path d='M4 4l16 16'/>"));
    case Glyph::arrowUpward:
        return QStringLiteral("<path d='M12 20V5M5.5 11.5L12 5l6.5 6.5' fill='none' stroke='%1' stroke-width='2.2' "
                              "stroke-linecap='round' stroke-linejoin='round'/>");
    case Glyph::arrowDownward:
        return QStringLiteral("<path d='M12 4v15M5.5 12.5L12 19l6.5-6.5' fill='none' stroke='%1' stroke-width='2.2' "
                              "stroke-linecap='round' stroke-linejoin='round'/>");
    // The cloud's lower edge is left open from x 7 to 17, so that the arrow going down through x
    // 12 crosses no line.
    case Glyph::cloudDownload:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.9' stroke-linecap='round' stroke-linejoin='round'>"
                              "<path d='M7 18H6.5a4.5 4.5 0 0 1-.6-9 6 6 0 0 1 11.6 1.5h.5a3.75 3.75 0 0 1 0 7.5H17'/>"
                              "<path d='M12 11v9M9 17l3 3 3-3'/></g>");
    case Glyph::pause:
        return QStringLiteral("<rect x='6' y='5' width='4' height='14' rx='1' fill='%1'/>"
                              "<rect x='14' y='5' width='4' height='14' rx='1' fill='%1'/>");
    case Glyph::play:
        return QStringLiteral("<path d='M8 5.5v13a1 1 0 0 0 1.5.9l10-6.5a1 1 0 0 0 0-1.7l-10-6.5A1 1 0 0 0 8 5.5z' fill='%1'/>");
    // The arc of history mirrored: it starts at x 19.5 instead of 4.5 and has the opposite sweep
    // flag, so this arrow turns clockwise and that one anticlockwise.
    case Glyph::refresh:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>"
                              "<path d='M19.5 12a7.5 7.5 0 1 1-2.2-5.3'/><path d='M19.5 4.5v4.5H15'/></g>");
    case Glyph::folder:
        return QStringLiteral("<path d='M3 6.5A1.5 1.5 0 0 1 4.5 5h4.6l2 2.2h8.4A1.5 1.5 0 0 1 21 8.7v9.8a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5z' "
                              "fill='%1'/>");
    case Glyph::personAdd:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.9' stroke-linecap='round'>"
                              "<circle cx='9.5' cy='8' r='3.5'/><path d='M3 20c.6-3.6 3.2-5.5 6.5-5.5s5.9 1.9 6.5 5.5M19 8v6M16 11h6'/></g>");
    case Glyph::block:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='2'><circle cx='12' cy='12' r='9'/>"
                              "<path d='M5.8 5.8l12.4 12.4'/></g>");
    case Glyph::plus:
        return QStringLiteral("<path d='M12 5v14M5 12h14' stroke='%1' stroke-width='2.4' stroke-linecap='round'/>");
    case Glyph::sync:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>"
                              "<path d='M19.5 9A8 8 0 0 0 5 7.5M4.5 15A8 8 0 0 0 19 16.5'/>"
                              "<path d='M5 3.5v4h4M19 20.5v-4h-4'/></g>");
    case Glyph::eyeOff:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.9' stroke-linecap='round'>"
                              "<path d='M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z'/>"
                              "<circle cx='12' cy='12' r='3'/><path d='M4 4l16 16'/></g>");
    case Glyph::account:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.9'><circle cx='12' cy='12' r='9.5'/>"
                              "<circle cx='12' cy='10' r='3.3'/><path d='M5.8 18.6c1.4-2.3 3.6-3.4 6.2-3.4s4.8 1.1 6.2 3.4'/></g>");
    // The rear sheet is drawn only where the front one leaves it visible. Its path starts at (16,
    // 8) and ends at (8, 17), both on the edges of the front rectangle. The shapes are unfilled,
    // so a complete rear outline would show through the front sheet.
    case Glyph::copy:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.9' stroke-linejoin='round'>"
                              "<rect x='8' y='8' width='12' height='13' rx='1.5'/>"
                              "<path d='M16 8V4.5A1.5 1.5 0 0 0 14.5 3h-9A1.5 1.5 0 0 0 4 4.5v11A1.5 1.5 0 0 0 5.5 17H8'/></g>");
    case Glyph::hook:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.9' stroke-linecap='round'>"
                              "<circle cx='12' cy='6' r='2.6'/><circle cx='5.5' cy='17.5' r='2.6'/><circle cx='18.5' cy='17.5' r='2.6'/>"
                              "<path d='M10.7 8.3l-3.9 6.8M8.1 17.5h7.8M13.3 8.3l3.9 6.8'/></g>");
    // The two lamps stand after the group closes, so they get neither its stroke nor its
    // fill='none' and are plain filled dots.
    case Glyph::serverRack:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8'><rect x='3.5' y='4' width='17' height='7' rx='1.5'/>"
                              "<rect x='3.5' y='13' width='17' height='7' rx='1.5'/></g>"
                              "<circle cx='7' cy='7.5' r='1.1' fill='%1'/><circle cx='7' cy='16.5' r='1.1' fill='%1'/>");
    case Glyph::layers:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.9' stroke-linejoin='round'>"
                              "<path d='M12 3l9 5-9 5-9-5z'/><path d='M3 12.5l9 5 9-5M3 16.5l9 5 9-5'/></g>");
    case Glyph::server:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8'><ellipse cx='12' cy='5.5' rx='7.5' ry='2.5'/>"
                              "<path d='M4.5 5.5v13c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5v-13M4.5 12c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5'/></g>");
    case Glyph::speedometer:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.9' stroke-linecap='round'>"
                              "<path d='M4.2 17.5a9 9 0 1 1 15.6 0'/><path d='M12 14l4-5'/></g><circle cx='12' cy='14' r='1.6' fill='%1'/>");
    case Glyph::mailRead:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8' stroke-linejoin='round'>"
                              "<path d='M3.5 10l8.5-6 8.5 6v9a1 1 0 0 1-1 1h-15a1 1 0 0 1-1-1z'/><path d='M3.5 10l8.5 5.5 8.5-5.5'/></g>");
    case Glyph::rocket:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8' stroke-linejoin='round'>"
                              "<path d='M14.5 4.5c2.5-1 4.5-1 5-1 0 .5 0 2.5-1 5L12 15l-3-3z'/>"
                              "<path d='M9 12l-4.5-.5L7 9h4M12 15l.5 4.5L15 17v-4M6.5 15.5c-1.5 1-2 3-2 4 1 0 3-.5 4-2'/></g>");
    case Glyph::mailUnread:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8' stroke-linejoin='round'>"
                              "<rect x='3' y='6' width='15' height='13' rx='1.5'/><path d='M3 8l7.5 5L18 8'/></g>"
                              "<circle cx='19' cy='6' r='3' fill='%1'/>");
    case Glyph::mailOutgoing:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8' stroke-linejoin='round' stroke-linecap='round'>"
                              "<path d='M13 19H4.5a1 1 0 0 1-1-1V6.5a1 1 0 0 1 1-1h14a1 1 0 0 1 1 1V12'/><path d='M3.5 7l8 5.5 8-5.5'/>"
                              "<path d='M16 18h5M19 15.5l2.5 2.5-2.5 2.5'/></g>");
    // Same cloud outline as backup, without the arrow and with a slightly heavier stroke, 1.9
    // instead of 1.8.
    case Glyph::cloud:
        return QStringLiteral("<path d='M7 19h10.5a4.5 4.5 0 0 0 .6-9A6 6 0 0 0 6.6 9.1 5 5 0 0 0 7 19z' fill='none' "
                              "stroke='%1' stroke-width='1.9' stroke-linejoin='round'/>");

    case Glyph::label:
        return line(QStringLiteral("<path d='M3.5 12.5V4.5a1 1 0 0 1 1-1h8l8 8-9 9z'/><circle cx='8.5' cy='8.5' r='1.5'/>"));
    case Glyph::star:
        return line(QStringLiteral("<path d='M12 3l2.7 5.6 6.1.8-4.5 4.2 1.1 6.1L12 16.8l-5.4 2.9 1.1-6.1-4.5-4.2 6.1-.8z'/>"));
    case Glyph::heart:
        return line(QStringLiteral("<path d='M12 20s-8-4.9-8-10.4A4.3 4.3 0 0 1 12 7a4.3 4.3 0 0 1 8 2.6C20 15.1 12 20 12 20z'/>"));
    case Glyph::briefcase:
        return line(QStringLiteral("<rect x='3' y='7' width='18' height='13' rx='2'/><path d='M9 7V5a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v2M3 13h18'/>"));
    case Glyph::group:
        return line(QStringLiteral("<circle cx='9' cy='8' r='3.2'/><path d='M3 19.5c.5-3.3 2.9-5 6-5s5.5 1.7 6 5'/>"
                                   "<path d='M15.5 5a3.2 3.2 0 0 1 0 6.2M17.5 14.7c2 .6 3.2 2.2 3.5 4.8'/>"));
    case Glyph::flag:
        return line(QStringLiteral("<path d='M5 21V4M5 4h11l-2 4 2 4H5'/>"));
    case Glyph::bookmark:
        return line(QStringLiteral("<path d='M6.5 3.5h11v17L12 16.5l-5.5 4z'/>"));
    case Glyph::shoppingCart:
        return line(QStringLiteral("<path d='M2.5 3.5h2.7l2.4 11.5h10.2l2.2-8H6.5'/><circle cx='9' cy='19.5' r='1.5'/><circle cx='17' cy='19.5' r='1.5'/>"));
    case Glyph::person:
        return line(QStringLiteral("<circle cx='12' cy='8' r='3.8'/><path d='M4.5 20.5c.7-4 3.7-6.2 7.5-6.2s6.8 2.2 7.5 6.2'/>"));
    case Glyph::storefront:
        return line(QStringLiteral("<path d='M4 10v10h16V10M3 4.5h18l1 5H2zM9.5 20v-5.5h5V20'/>"));
    case Glyph::badge:
        return line(QStringLiteral("<rect x='3' y='6' width='18' height='14' rx='2'/><path d='M9.5 6V3.5h5V6'/><circle cx='9' cy='12' r='2'/>"
                                   "<path d='M6 17c.4-1.5 1.6-2.3 3-2.3s2.6.8 3 2.3M14.5 11.5h3.5M14.5 15h3.5'/>"));
    case Glyph::megaphone:
        return line(QStringLiteral("<path d='M3.5 10v4h3l8 4.5V5.5l-8 4.5z'/><path d='M6.5 14l1.5 6h2.5l-1-5.3M18 9a4 4 0 0 1 0 6'/>"));
    // Same figure as personAdd; only the vertical stroke of the plus is gone, which leaves a
    // minus. The pair has to be redrawn together.
    case Glyph::personRemove:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.9' stroke-linecap='round'>"
                              "<circle cx='9.5' cy='8' r='3.5'/><path d='M3 20c.6-3.6 3.2-5.5 6.5-5.5s5.9 1.9 6.5 5.5M16 11h6'/></g>");
    case Glyph::magicWand:
        return line(QStringLiteral("<path d='M4 20L15 9M13.5 7.5l3 3'/><path d='M17 2.5v3M15.5 4h3M20 7v2.5M18.75 8.25h2.5M9 3v2.5M7.75 4.25h2.5'/>"));
    case Glyph::forkArrow:
        return line(QStringLiteral("<path d='M12 21v-7L6 8M12 14l6-6M3.5 8.5V4h4.5M20.5 8.5V4H16M4 4.5l2 3.5M20 4.5L18 8'/>"));
    case Glyph::fileMove:
        return line(QStringLiteral("<path d='M13 3H6.5a1 1 0 0 0-1 1v16a1 1 0 0 0 1 1h11a1 1 0 0 0 1-1V8.5z'/><path d='M13 3v5.5h5.5M8.5 14.5h7M12.5 11.5l3 3-3 3'/>"));
    case Glyph::folderPerson:
        return line(QStringLiteral("<path d='M20.5 10V8.5a1 1 0 0 0-1-1h-8l-2-2.5h-5a1 1 0 0 0-1 1V19a1 1 0 0 0 1 1h7'/>"
                                   "<circle cx='17' cy='13.5' r='2'/><path d='M13.5 20.5c.4-2 1.7-3 3.5-3s3.1 1 3.5 3'/>"));
    case Glyph::folderDelete:
        return line(QStringLiteral("<path d='M20.5 11V8.5a1 1 0 0 0-1-1h-8l-2-2.5h-5a1 1 0 0 0-1 1V19a1 1 0 0 0 1 1h8'/><path d='M15.5 14.5l5 5M20.5 14.5l-5 5'/>"));
    case Glyph::home:
        return line(QStringLiteral("<path d='M3.5 11L12 4l8.5 7M6 9v11h4.5v-6h3v6H18V9'/>"));
    // The keys are strokes 0.01 long: the round caps from the group turn each one into a dot as
    // wide as the stroke. The stroke-width of 2 is there to make the dots visible, and it also
    // thickens the display, which belongs to the same path.
    case Glyph::calculator:
        return line(QStringLiteral("<rect x='5' y='2.5' width='14' height='19' rx='2'/><path d='M8 6.5h8v3H8zM8.5 13h.01M12 13h.01M15.5 13h.01M8.5 17h.01M12 17h.01M15.5 17h.01' stroke-width='2'/>"));
    case Glyph::numbers:
        return line(QStringLiteral("<rect x='2.5' y='5' width='19' height='14' rx='2'/><path d='M6 10l1.5-1v6M10.5 9.5a1.5 1.5 0 0 1 2.8.8c0 1.4-2.8 2.4-2.8 4.7h3M16 9h2.5l-1.3 2a1.8 1.8 0 1 1-1.4 3'/>"));
    case Glyph::chevronDown:
        return line(QStringLiteral("<path d='M6.5 9.5l5.5 5.5 5.5-5.5' stroke-width='2.2'/>"));
    case Glyph::chevronRight:
        return line(QStringLiteral("<path d='M9.5 6.5l5.5 5.5-5.5 5.5' stroke-width='2.2'/>"));
    case Glyph::dropDown:
        return QStringLiteral("<path d='M7 10l5 5 5-5z' fill='%1'/>");
    // The shield path is the same one that privacy and shield use, so a change of outline has to
    // be repeated in all three.
    case Glyph::shieldAt:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8' stroke-linejoin='round' stroke-linecap='round'>"
                              "<path d='M12 2.8l7.5 3v5.6c0 4.6-3.1 8.4-7.5 9.8-4.4-1.4-7.5-5.2-7.5-9.8V5.8z'/>"
                              "<circle cx='12' cy='11.5' r='1.9'/><path d='M13.9 11.5v1a1.3 1.3 0 0 0 2.6 0v-1a4.5 4.5 0 1 0-1.8 3.6'/></g>");
    case Glyph::spellCheck:
        return line(QStringLiteral("<path d='M3 13l3-8 3 8M4.1 10.5h3.8M11.5 5v8h2.6a2 2 0 0 0 0-4h-2.6M14.1 9a2 2 0 0 0 0-4h-2.6'/>"
                                   "<path d='M10 17l3 3 7-7'/>"));
    case Glyph::cursorClick:
        return line(QStringLiteral("<path d='M9 9l10 4-4 1.5L13.5 19z'/><path d='M5 5l1.5 1.5M9 3v2.2M3 9h2.2M5.2 12.8l1.5-1.5'/>"));
    case Glyph::cancelCircle:
        return QStringLiteral("<circle cx='12' cy='12' r='10' fill='%1'/>"
                              "<path d='M8.6 8.6l6.8 6.8M15.4 8.6l-6.8 6.8' stroke='white' stroke-width='2.2' stroke-linecap='round'/>");
    case Glyph::cancelOutline:
        return line(QStringLiteral("<circle cx='12' cy='12' r='9'/><path d='M9 9l6 6M15 9l-6 6'/>"));
    // The dashes are written out one by one, unlike the stroke-dasharray of borders, so that the
    // four rounded corners come out whole.
    case Glyph::deselect:
        return line(QStringLiteral("<path d='M4 7V5a1 1 0 0 1 1-1h2M10.5 4h3M17 4h2a1 1 0 0 1 1 1v2M20 10.5v3M20 17v2a1 1 0 0 1-1 1h-2"
                                   "M13.5 20h-3M7 20H5a1 1 0 0 1-1-1v-2M4 13.5v-3'/>"));
    case Glyph::viewColumn:
        return line(QStringLiteral("<rect x='3' y='5' width='18' height='14' rx='1.5'/><path d='M9 5v14M15 5v14'/>"));
    case Glyph::arrowLeft:
        return line(QStringLiteral("<path d='M14.5 6.5L9 12l5.5 5.5' stroke-width='2.2'/>"));
    case Glyph::doubleArrowLeft:
        return line(QStringLiteral("<path d='M12 6.5L6.5 12l5.5 5.5M18 6.5L12.5 12l5.5 5.5' stroke-width='2.2'/>"));
    case Glyph::filePresent:
        return line(QStringLiteral("<path d='M6 3h8l5 5v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z'/><path d='M14 3v5h5M8.5 14.5l2.5 2.5 4.5-4.5'/>"));
    case Glyph::shoppingBag:
        return line(QStringLiteral("<path d='M5 7.5h14l-1 13H6z'/><path d='M9 10V6.5a3 3 0 0 1 6 0V10'/>"));
    case Glyph::apartment:
        return line(QStringLiteral("<path d='M3 21V9h6V3h12v18zM2 21h20'/><path d='M12.5 7h1.5M16.5 7H18M12.5 11h1.5M16.5 11H18M12.5 15h1.5M16.5 15H18M5.5 13H7M5.5 17H7'/>"));
    case Glyph::shoppingBasket:
        return line(QStringLiteral("<path d='M2.5 10h19l-2 9.5h-15z'/><path d='M7 10l4-6.5M17 10l-4-6.5M9 13.5v3M12 13.5v3M15 13.5v3'/>"));
    // The spokes stop at the edge of the circles, which are unfilled and would show a line passing
    // inside. The upper one runs from y 5, which is 3.5 + 1.5, to y 9.4, which is 12 - 2.6.
    // Resizing a node means recomputing the end of its spoke.
    case Glyph::hub:
        return line(QStringLiteral("<circle cx='12' cy='12' r='2.6'/><circle cx='12' cy='3.5' r='1.5'/><circle cx='12' cy='20.5' r='1.5'/>"
                                   "<circle cx='4.5' cy='7.7' r='1.5'/><circle cx='19.5' cy='7.7' r='1.5'/><circle cx='4.5' cy='16.3' r='1.5'/>"
                                   "<circle cx='19.5' cy='16.3' r='1.5'/><path d='M12 5v4.4M12 14.6V19M5.8 8.5l3.9 2.2M18.2 8.5l-3.9 2.2M5.8 15.5l3.9-2.2M18.2 15.5l-3.9-2.2'/>"));
    case Glyph::trendingUp:
        return line(QStringLiteral("<path d='M3 17.5l6-6 4 4 7.5-7.5'/><path d='M15 7.5h5.5V13'/>"));
    case Glyph::receiptLong:
        return line(QStringLiteral("<path d='M6 2.5v19l2-1.5 2 1.5 2-1.5 2 1.5 2-1.5 2 1.5v-19l-2 1.5-2-1.5-2 1.5-2-1.5-2 1.5z'/><path d='M9 8h6M9 12h6M9 16h4'/>"));
    case Glyph::wallet:
        return line(QStringLiteral("<path d='M19 7V5.5a1.5 1.5 0 0 0-1.5-1.5H5a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h14a1 1 0 0 0 1-1V8a1 1 0 0 0-1-1H5'/>"
                                   "<path d='M20 11h-4a1.5 1.5 0 0 0 0 3h4z'/>"));
    case Glyph::settingsApps:
        return line(QStringLiteral("<rect x='3' y='3' width='18' height='18' rx='3'/><circle cx='12' cy='12' r='2.3'/>"
                                   "<path d='M12 6.5v1.7M12 15.8v1.7M6.5 12h1.7M15.8 12h1.7M8.1 8.1l1.2 1.2M14.7 14.7l1.2 1.2M8.1 15.9l1.2-1.2M14.7 9.3l1.2-1.2'/>"));
    }
    // Reached only for a value without a case above. The empty text gives pixmap() a drawing with
    // no shapes, so the caller gets a fully transparent pixmap of the size asked for.
    return {};
}

}

// Builds the SVG text for the glyph, renders it at the real pixel size and keeps the result.
// QPixmap belongs to the GUI thread and the cache has no lock, so this function and both icon()
// overloads are to be called from that thread. The size is in logical pixels and has to be
// positive, as there is nothing to paint on otherwise.
QPixmap pixmap(Glyph glyph, const QColor &color, int size, qreal devicePixelRatio)
{
    // Rows and cells ask for the same few glyphs at every paint.
    static QHash<QString, QPixmap> cache;
    // The key holds everything that changes the pixels, so a new parameter that affects the
    // drawing must be added to it. rgba() includes the alpha, which keeps a faded glyph apart from
    // the solid one. Opaque white at size 24 and ratio 2 ends in /4294967295/24/2. The entries are
    // not removed, so the cache grows with the number of different combinations asked for.
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(int(glyph)).arg(color.rgba()).arg(size).arg(devicePixelRatio);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // The view box maps the 24-unit grid onto the whole pixmap, so strokes scale with the size:
    // 1.8 units are 1.2 pixels at size 16 and 3.6 pixels at size 24 with ratio 2.
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>%1</svg>");
    // The shape gets its colour first, then goes into the frame's own %1. HexRgb leaves out the
    // alpha, which is applied through the painter below. toUtf8() also selects the right
    // constructor: QSvgRenderer takes a QByteArray as the SVG content, but a QString as the name
    // of a file to open.
    QSvgRenderer renderer(svg.arg(shape(glyph).arg(color.name(QColor::HexRgb))).toUtf8());
    // Fractional ratios are rounded to whole pixels: size 18 at 1.25 gives 22.5, so 23 pixels.
    const int px = qRound(size * devicePixelRatio);
    QPixmap pm(px, px);
    // A new pixmap has undefined content. Filling it with transparent clears it and gives it the
    // alpha channel that the area around the glyph and the cut-out marks depend on.
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed, copied into the cache and
        // returned. A pixmap should not be handed on while a painter is still active on it.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Fades the whole glyph, white marks included, by the alpha that the colour text left out:
        // an alpha of 128 gives an opacity of about 0.5.
        p.setOpacity(color.alphaF());
        // Without a target rectangle the drawing is stretched over the whole pixmap, which is
        // square like the view box, so the proportions are kept.
        renderer.render(&p);
        // A filled glyph carries a white mark, lost on a light glyph (the white of a dialog's
        // header or of a button's label): there the mark is cut out, and what lies under the
        // glyph shows through it. The shapes without their colour leave only the marks.
        if (color.lightness() > 200) {
            // The lightness is the HSL one, halfway between the strongest and the weakest channel.
            // White has 255 and the grey #d0d0d0 has 208, so both are cut, while pure yellow has
            // only about 128 and keeps its white mark. With none as the colour the body of the
            // glyph disappears and the marks stay; for a glyph without marks this second drawing
            // is empty and removes nothing.
            QSvgRenderer marks(svg.arg(shape(glyph).arg(QStringLiteral("none"))).toUtf8());
            // Back to full opacity, because the mode set next removes as much as the source
            // covers. At the 0.5 of a faded glyph, half of the mark would be left behind.
            p.setOpacity(1);
            // DestinationOut multiplies what is already painted by one minus the alpha of the
            // source and ignores the source's colour. The white marks therefore act as a stencil,
            // and their smoothed edges give the hole smooth edges too.
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            marks.render(&p);
        }
    }
    // Set after painting, so that the drawing above worked in real pixels. From here on a pixmap
    // of 48 pixels with ratio 2 takes up 24 logical pixels. It comes before the insertion so that
    // the cached copy carries the ratio as well.
    pm.setDevicePixelRatio(devicePixelRatio);
    // QPixmap is implicitly shared, so the cache and the caller hold the same pixels at little
    // cost. A caller that paints on its copy detaches it, and the cached one stays unchanged.
    cache.insert(key, pm);
    return pm;
}

QIcon icon(Glyph glyph, const QColor &color, int size)
{
    // One pixmap for normal screens and one for double density; QIcon picks the more suitable one
    // when it paints. Both have the same logical size, and both come from the cache of pixmap()
    // after the first request.
    QIcon result;
    result.addPixmap(pixmap(glyph, color, size, 1.0));
    result.addPixmap(pixmap(glyph, color, size, 2.0));
    return result;
}

QIcon icon(Glyph glyph, const QColor &color, int size, Qt::LayoutDirection direction)
{
    // Only an explicit right-to-left direction mirrors the glyph; LayoutDirectionAuto is handled
    // like left-to-right. The choice is made once, when the icon is built, so a later change of
    // direction needs a new icon.
    if (direction != Qt::RightToLeft)
        return icon(glyph, color, size);
    QIcon result;
    // The same two ratios as in the overload above, to be kept equal to them. Each image is
    // flipped left to right only, so the tip of arrowRight moves from x 19 to x 5 on the grid. The
    // flip works on a separate image, so the cached pixmap keeps its direction, and the mirrored
    // one is made again at each call because the cache key knows nothing of direction.
    for (const qreal ratio : {1.0, 2.0})
        result.addPixmap(QPixmap::fromImage(pixmap(glyph, color, size, ratio).toImage().mirrored(true, false)));
    return result;
}

}
