// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/color_matrix.h"

#include "core/l10n/i18n.h"

#include <QImage>
#include <algorithm>
#include <cmath>

// Builds the 4 x 5 matrices behind the image filters and the brightness and contrast sliders, and
// runs them over pixels. The presets come from filter(), made with rgb() or saturation(); build()
// chains one with the two slider matrices through compose(). apply() walks a picture and hands
// each visible pixel to applyToPixel() with straight colour values, skipping the walk when
// isIdentity() finds nothing to change.
ColorMatrix::Values ColorMatrix::identity()
{
    return {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
}

ColorMatrix::Values ColorMatrix::rgb(const std::array<double, 9> &m3, double offset)
{
    return {m3[0], m3[1], m3[2], 0, offset, //
            m3[3], m3[4], m3[5], 0, offset, //
            m3[6], m3[7], m3[8], 0, offset, //
            0,     0,     0,     1, 0};
}

// Blends the grey matrix with the identity. The weights add up to 1, so each row does too for any
// s, and greys stay as they are. At s = 1.45 the red row is about 1.354, -0.322, -0.032: above 1
// the other channels are subtracted.
ColorMatrix::Values ColorMatrix::saturation(double s)
{
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    std::array<double, 9> m3{};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            m3[row * 3 + col] = weights[col] * (1 - s) + (row == col ? s : 0);
    }
    return rgb(m3);
}

ColorMatrix::Values ColorMatrix::filter(const QString &key)
{
    if (key == QLatin1String("bw"))
        return saturation(0);
    if (key == QLatin1String("sepia"))
        return rgb({0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131});
    // The offset lifts the dark end: black comes out as 18, 18, 18.
    if (key == QLatin1String("vintage"))
        return rgb({0.62, 0.32, 0.08, 0.17, 0.75, 0.08, 0.14, 0.27, 0.52}, 18.0);
    if (key == QLatin1String("vivid"))
        return saturation(1.45);
    if (key == QLatin1String("warm"))
        return rgb({1.1, 0, 0, 0, 1.0, 0, 0, 0, 0.85}, 6.0);
    if (key == QLatin1String("cool"))
        return rgb({0.88, 0, 0, 0, 1.0, 0, 0, 0, 1.15});
    return identity();
}

// A matrix product in which both operands have an unwritten fifth row 0, 0, 0, 0, 1. The order of
// the arguments matters, as offsets of b are scaled by a.
ColorMatrix::Values ColorMatrix::compose(const Values &a, const Values &b)
{
    Values out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 5; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[i * 5 + k] * b[k * 5 + j];
            // That unwritten row adds a's own offset, and only in the offset column.
            if (j == 4)
                sum += a[i * 5 + 4];
            out[i * 5 + j] = sum;
        }
    }
    return out;
}

ColorMatrix::Values ColorMatrix::build(const QString &filterKey, double brightness, double contrast)
{
    const std::array<double, 9> unit{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The slider's 100 becomes an offset of 128, so 50 adds 64 to each channel.
    const Values brightnessMatrix = rgb(unit, brightness / 100 * 128);
    const double k = contrast / 100 + 1;
    std::array<double, 9> scaled{};
    std::transform(unit.begin(), unit.end(), scaled.begin(), [k](double v) { return v * k; });
    // The offset keeps 128 fixed while values spread around it. Contrast 50 gives k = 1.5 and
    // offset -64: 128 stays 128 and 100 becomes 86. With brightness 50 before it, 100 becomes 164
    // and then 182.
    const Values contrastMatrix = rgb(scaled, (1 - k) * 128);
    return compose(contrastMatrix, compose(brightnessMatrix, filter(filterKey)));
}

bool ColorMatrix::isIdentity(const Values &m)
{
    const Values unit = identity();
    for (size_t i = 0; i < m.size(); ++i) {
        // The tolerance absorbs rounding left by compose(), so neutral sliders with no filter
        // still count as the identity.
        if (std::abs(m[i] - unit[i]) > 1e-9)
            return false;
    }
    return true;
}

void ColorMatrix::applyToPixel(const Values &m, unsigned char &r, unsigned char &g, unsigned char &b,
                               unsigned char a)
{
    // Same order of additions as the edit job's pass, so both truncate the same sums.
    const double in[4] = {double(r), double(g), double(b), double(a)};
    unsigned char *out[3] = {&r, &g, &b};
    double results[3];
    for (int row = 0; row < 3; ++row) {
        const double *k = &m[row * 5];
        results[row] = k[0] * in[0] + k[1] * in[1] + k[2] * in[2] + k[3] * in[3] + k[4];
    }
    for (int row = 0; row < 3; ++row)
        *out[row] = static_cast<unsigned char>(std::clamp(results[row], 0.0, 255.0));
}

void ColorMatrix::apply(QImage &image, const Values &m)
{
    if (isIdentity(m) || image.isNull())
        return;
    // Both accepted formats hold one 32-bit QRgb per pixel, which the cast of scanLine() below
    // relies on.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QRgb pixel = line[x];
            // RGB32 has no meaningful alpha, so its pixels count as opaque.
            const int alpha = premultiplied ? qAlpha(pixel) : 255;
            if (alpha == 0)
                continue; // nothing to see, whatever the offsets do to its colour
            // The offsets are meant for straight colours; added to premultiplied ones they would
            // weigh more the more transparent the pixel is.
            if (alpha < 255)
                pixel = qUnpremultiply(pixel);
            auto r = static_cast<unsigned char>(qRed(pixel));
            auto g = static_cast<unsigned char>(qGreen(pixel));
            auto b = static_cast<unsigned char>(qBlue(pixel));
            applyToPixel(m, r, g, b, static_cast<unsigned char>(alpha));
            const QRgb straight = qRgba(r, g, b, alpha);
            line[x] = alpha < 255 ? qPremultiply(straight) : straight;
        }
    }
}

// The keys must match those tested in filter(). "none" has no branch there and gets the identity
// like any unknown key.
QList<ImageFilterPreset> imageFilterPresets()
{
    return {
        {QStringLiteral("none"), I18n::tr(QStringLiteral("Nessuno"))},
        {QStringLiteral("bw"), I18n::tr(QStringLiteral("Bianco e nero"))},
        {QStringLiteral("sepia"), I18n::tr(QStringLiteral("Seppia"))},
        {QStringLiteral("vintage"), I18n::tr(QStringLiteral("Vintage"))},
        {QStringLiteral("vivid"), I18n::tr(QStringLiteral("Vivace"))},
        {QStringLiteral("warm"), I18n::tr(QStringLiteral("Caldo"))},
        {QStringLiteral("cool"), I18n::tr(QStringLiteral("Freddo"))},
    };
}
