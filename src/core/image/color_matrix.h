// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <array>

class QImage;

// A 4 x 5 colour matrix, row by row: the rows give R, G, B and A; the first four columns
// multiply the input R, G, B, A (0..255), the fifth is an offset in the same units. The image
// editor's live preview, its filter thumbnails and the edit job all use these same numbers,
// so what the preview shows is what the job computes.
class ColorMatrix
{
public:
    using Values = std::array<double, 20>;

    static Values identity();
    // From a 3 x 3 colour matrix (row by row) and an offset for R, G and B; alpha passes through.
    static Values rgb(const std::array<double, 9> &m3, double offset = 0);
    // Saturation around the Rec. 709 luminance: 0 grey, 1 unchanged.
    static Values saturation(double s);
    // The preset of a filter key; an unknown key gives the identity.
    static Values filter(const QString &key);
    // b first, then a.
    static Values compose(const Values &a, const Values &b);
    // The editor's matrix: the filter first, then brightness, then contrast (sliders -100..100).
    static Values build(const QString &filterKey, double brightness, double contrast);
    static bool isIdentity(const Values &m);

    // The colour pass on one pixel with straight (not premultiplied) alpha: R, G and B from
    // the first three rows, clamped to 0..255 and truncated; alpha is never changed.
    static void applyToPixel(const Values &m, unsigned char &r, unsigned char &g, unsigned char &b,
                             unsigned char a);
    // The same pass over a whole picture (any format; converted to premultiplied ARGB32 when
    // needed). Semi-transparent pixels are worked on their straight values.
    static void apply(QImage &image, const Values &m);
};

// The filter presets in the order the editor shows them; labels are translated.
struct ImageFilterPreset
{
    QString key;
    QString label;
};
QList<ImageFilterPreset> imageFilterPresets();
