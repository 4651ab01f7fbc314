// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/theme/app_icons.h"

#include <QPainter>
#include <QSvgRenderer>

namespace AppIcons {

namespace {

// Shapes on a 24-unit grid. %1 is the colour; filled glyphs cut their mark out in white-free
// form by drawing it with the page colour left transparent (even-odd fill).
QString shape(Glyph glyph)
{
    switch (glyph) {
    case Glyph::checkCircle:
        return QStringLiteral("<circle cx='12' cy='12' r='10' fill='%1'/>"
                              "<path d='M7.5 12.3l3 3 6-6.3' fill='none' stroke='white' stroke-width='2.2' "
                              "stroke-linecap='round' stroke-linejoin='round'/>");
    case Glyph::errorCircle:
        return QStringLiteral("<circle cx='12' cy='12' r='10' fill='%1'/>"
                              "<path d='M12 7v6' stroke='white' stroke-width='2.4' stroke-linecap='round'/>"
                              "<circle cx='12' cy='16.6' r='1.4' fill='white'/>");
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
    case Glyph::close:
        return QStringLiteral("<path d='M6 6l12 12M18 6L6 18' stroke='%1' stroke-width='2.2' stroke-linecap='round'/>");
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
    case Glyph::openInNew:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>"
                              "<path d='M19 13.5V19a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1h5.5'/>"
                              "<path d='M14 4h6v6M20 4l-9 9'/></g>");
    case Glyph::trash:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>"
                              "<path d='M4 7h16M9 7V4.5h6V7M6.5 7l1 13h9l1-13M10 11v5M14 11v5'/></g>");
    case Glyph::palette:
        return QStringLiteral("<g fill='none' stroke='%1' stroke-width='1.8'>"
                              "<path d='M12 3a9 9 0 1 0 0 18c1.2 0 1.8-.8 1.8-1.7 0-1.3-1.1-1.6-1.1-2.7 0-1 .8-1.6 1.8-1.6H17a4 4 0 0 0 4-4c0-4.4-4-8-9-8z'/>"
                              "<circle cx='7.5' cy='11' r='1.2'/><circle cx='10.5' cy='7' r='1.2'/><circle cx='15' cy='7.5' r='1.2'/></g>");
    }
    return {};
}

}

QPixmap pixmap(Glyph glyph, const QColor &color, int size, qreal devicePixelRatio)
{
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>%1</svg>")
                            .arg(shape(glyph).arg(color.name(QColor::HexRgb)));
    QSvgRenderer renderer(svg.toUtf8());
    const int px = qRound(size * devicePixelRatio);
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(color.alphaF());
        renderer.render(&p);
    }
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QIcon icon(Glyph glyph, const QColor &color, int size)
{
    QIcon result;
    result.addPixmap(pixmap(glyph, color, size, 1.0));
    result.addPixmap(pixmap(glyph, color, size, 2.0));
    return result;
}

}
