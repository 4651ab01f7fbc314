// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/flag_images.h"

#include "ui/theme/app_theme.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace FlagImages {

QString folder()
{
    return QStringLiteral("/usr/share/flags/countries/16x11");
}

QPixmap flag(const QString &countryCode, QSize size, qreal radius)
{
    static QHash<QString, QPixmap> cache;
    // The key holds every argument that shapes the picture, for example "IT/22x15/3". The code
    // goes in as written, so "it" and "IT" get separate entries.
    const QString key = QStringLiteral("%1/%2x%3/%4").arg(countryCode).arg(size.width()).arg(size.height()).arg(radius);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    // The file name is looked up in lower case. A missing or unreadable file leaves a null image,
    // which selects the tile below.
    const QImage source(folder() + QLatin1Char('/') + countryCode.toLower() + QStringLiteral(".png"));
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    // The clip is set before either branch draws, so the flag and the tile get the same rounded
    // corners.
    painter.setClipPath(clip);
    if (!source.isNull()) {
        painter.drawImage(QRect(QPoint(0, 0), size), source);
    } else {
        painter.fillRect(pixmap.rect(), AppTheme::color(AppColors::flagTile));
        QFont font = painter.font();
        // Three fifths of the height, in whole pixels: 15 gives 9. A height of 9 would give 5 and
        // is raised to the minimum of 6.
        font.setPixelSize(qMax(6, size.height() * 3 / 5));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(AppTheme::color(AppColors::flagTileText));
        painter.drawText(pixmap.rect(), Qt::AlignCenter, countryCode.toUpper());
    }
    // The painter must let go of the pixmap before it is copied into the cache and returned.
    painter.end();
    cache.insert(key, pixmap);
    return pixmap;
}

}
