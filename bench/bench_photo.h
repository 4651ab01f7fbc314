// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

// A 24-megapixel photo-like JPEG (6000 x 4000): sky and ground gradients, soft shapes and
// sensor-like noise, so it decodes and compresses like a real photo rather than a flat test card.
inline QByteArray benchPhotoJpeg(int width = 6000, int height = 4000)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height * 13 / 20);
    sky.setColorAt(0, QColor(70, 120, 190));
    sky.setColorAt(1, QColor(225, 200, 170));
    painter.fillRect(0, 0, width, height * 13 / 20, sky);
    QLinearGradient ground(0, height * 13 / 20, 0, height);
    ground.setColorAt(0, QColor(90, 120, 60));
    ground.setColorAt(1, QColor(40, 60, 30));
    painter.fillRect(0, height * 13 / 20, width, height * 7 / 20, ground);
    painter.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator random(26);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor(random.bounded(256), random.bounded(256), random.bounded(256), 140));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(random.bounded(width), random.bounded(height)), random.bounded(20, 260),
                            random.bounded(20, 260));
    }
    painter.end();
    // Sensor-like noise, so the JPEG holds as much detail as a real photo does.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(25)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return bytes;
}

