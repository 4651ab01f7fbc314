// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/color/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = std::numbers::pi;

Vec3 mul(const Mat3 &m, const Vec3 &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

Mat3 inverse(const Mat3 &m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                       - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                       + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// Linear sRGB (0..100) to CIE XYZ under D65; the Y row is the sRGB luminance definition.
constexpr Mat3 kRgbToXyz{{{0.41233895, 0.35762064, 0.18051042},
                          {0.2126, 0.7152, 0.0722},
                          {0.01932141, 0.11916382, 0.95034478}}};
const Mat3 kXyzToRgb = inverse(kRgbToXyz);

// CAM16's sharpened cone space.
constexpr Mat3 kXyzToCone{{{0.401288, 0.650173, -0.051461},
                           {-0.250268, 1.204414, 0.045854},
                           {-0.002079, 0.048952, 0.953127}}};
const Mat3 kConeToXyz = inverse(kXyzToCone);

constexpr Vec3 kWhite{95.047, 100.0, 108.883};

double linearized(int channel)
{
    const double c = channel / 255.0;
    return 100.0 * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

int delinearized(double linear)
{
    const double c = linear / 100.0;
    const double v = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255);
}

Argb argbFromLinear(const Vec3 &rgb)
{
    return 0xFF000000u | (Argb(delinearized(rgb[0])) << 16) | (Argb(delinearized(rgb[1])) << 8)
           | Argb(delinearized(rgb[2]));
}

Vec3 linearFromArgb(Argb argb)
{
    return {linearized((argb >> 16) & 0xFF), linearized((argb >> 8) & 0xFF), linearized(argb & 0xFF)};
}

// The fixed viewing conditions every colour of the themes is judged under.
struct Viewing
{
    double n, aw, nbb, ncb, c, nc, fl, z;
    Vec3 d;

    Viewing()
    {
        const double adapting = 200.0 / kPi * ColorMath::yFromLstar(50.0) / 100.0;
        const double background = ColorMath::yFromLstar(50.0);
        const double f = 1.0; // average surround
        c = 0.69;
        nc = f;
        const Vec3 coneWhite = mul(kXyzToCone, kWhite);
        const double degree = std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adapting - 42.0) / 92.0)), 0.0, 1.0);
        for (int i = 0; i < 3; ++i)
            d[i] = degree * (100.0 / coneWhite[i]) + 1.0 - degree;
        const double k = 1.0 / (5.0 * adapting + 1.0);
        const double k4 = k * k * k * k;
        fl = k4 * adapting + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * adapting);
        n = background / kWhite[1];
        z = 1.48 + std::sqrt(n);
        nbb = 0.725 / std::pow(n, 0.2);
        ncb = nbb;
        Vec3 adaptedWhite{};
        for (int i = 0; i < 3; ++i)
            adaptedWhite[i] = compress(d[i] * coneWhite[i]);
        aw = (2.0 * adaptedWhite[0] + adaptedWhite[1] + 0.05 * adaptedWhite[2]) * nbb;
    }

    // Post-adaptation non-linear response, without the constant 0.1 offset: the offsets
    // cancel out in the achromatic signal and are added back where the model needs them.
    double compress(double v) const
    {
        const double p = std::pow(fl * std::abs(v) / 100.0, 0.42);
        return std::copysign(400.0 * p / (p + 27.13), v);
    }

    double expand(double v) const
    {
        const double a = std::abs(v);
        return std::copysign(100.0 / fl * std::pow(27.13 * a / (400.0 - a), 1.0 / 0.42), v);
    }

    double chromaFactor() const { return std::pow(1.64 - std::pow(0.29, n), 0.73); }
};

const Viewing &viewing()
{
    static const Viewing v;
    return v;
}

struct Appearance
{
    double j, chroma, hue;
};

Appearance appearanceFromXyz(const Vec3 &xyz)
{
    const Viewing &vc = viewing();
    const Vec3 cone = mul(kXyzToCone, xyz);
    Vec3 a{};
    for (int i = 0; i < 3; ++i)
        a[i] = vc.compress(vc.d[i] * cone[i]);
    const double redGreen = (11.0 * a[0] - 12.0 * a[1] + a[2]) / 11.0;
    const double yellowBlue = (a[0] + a[1] - 2.0 * a[2]) / 9.0;
    const double u = (20.0 * a[0] + 20.0 * a[1] + 21.0 * a[2]) / 20.0;
    const double achromatic = (2.0 * a[0] + a[1] + 0.05 * a[2]) * vc.nbb;
    double hue = std::atan2(yellowBlue, redGreen) * 180.0 / kPi;
    if (hue < 0)
        hue += 360.0;
    const double j = 100.0 * std::pow(std::max(achromatic, 0.0) / vc.aw, vc.c * vc.z);
    const double eccentricity = 0.25 * (std::cos(hue * kPi / 180.0 + 2.0) + 3.8);
    const double t = 50000.0 / 13.0 * vc.nc * vc.ncb * eccentricity * std::hypot(redGreen, yellowBlue)
                     / (u + 0.305);
    const double chroma = std::pow(t, 0.9) * vc.chromaFactor() * std::sqrt(j / 100.0);
    return {j, chroma, hue};
}

// Inverse of appearanceFromXyz: the XYZ colour (possibly outside sRGB) seen as j, chroma, hue.
Vec3 xyzFromAppearance(double j, double chroma, double hue)
{
    const Viewing &vc = viewing();
    const double h = hue * kPi / 180.0;
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / vc.chromaFactor(), 1.0 / 0.9);
    const double eccentricity = 0.25 * (std::cos(h + 2.0) + 3.8);
    const double achromatic = vc.aw * std::pow(j / 100.0, 1.0 / (vc.c * vc.z));
    const double p1 = eccentricity * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = achromatic / vc.nbb;
    // Solving the opponent signals back for the colourfulness magnitude gives these weights
    // (23 * 671 / 1403 = 11, 23 * 6588 / 1403 = 108).
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * std::cos(h) + 108.0 * t * std::sin(h));
    const double a = gamma * std::cos(h);
    const double b = gamma * std::sin(h);
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                       (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone{};
    for (int i = 0; i < 3; ++i)
        cone[i] = vc.expand(adapted[i]) / vc.d[i];
    return mul(kConeToXyz, cone);
}

// For one hue and chroma, the linear RGB colour whose luminance is targetY, found by
// bisecting lightness J (luminance grows with J).
Vec3 rgbAtLuminance(double hue, double chroma, double targetY)
{
    double low = 0.0;
    double high = 200.0;
    Vec3 xyz{};
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2.0;
        xyz = xyzFromAppearance(mid, chroma, hue);
        if (xyz[1] < targetY)
            low = mid;
        else
            high = mid;
    }
    return mul(kXyzToRgb, xyz);
}

bool inGamut(const Vec3 &rgb)
{
    constexpr double eps = 1e-7;
    return std::all_of(rgb.begin(), rgb.end(), [](double v) { return std::isfinite(v) && v >= -eps && v <= 100.0 + eps; });
}

Vec3 clampedKeepingLuminance(Vec3 rgb, double targetY)
{
    const Vec3 weights = kRgbToXyz[1];
    for (int round = 0; round < 4; ++round) {
        double y = 0.0;
        double freeWeight = 0.0;
        for (int i = 0; i < 3; ++i) {
            rgb[i] = std::clamp(rgb[i], 0.0, 100.0);
            y += weights[i] * rgb[i];
        }
        const bool raise = y < targetY;
        for (int i = 0; i < 3; ++i)
            if (raise ? rgb[i] < 100.0 : rgb[i] > 0.0)
                freeWeight += weights[i];
        if (std::abs(y - targetY) < 1e-9 || freeWeight == 0.0)
            break;
        const double delta = (targetY - y) / freeWeight;
        for (int i = 0; i < 3; ++i)
            if (raise ? rgb[i] < 100.0 : rgb[i] > 0.0)
                rgb[i] += delta;
    }
    return rgb;
}

}

namespace ColorMath {

double yFromLstar(double lstar)
{
    const double ft = (lstar + 16.0) / 116.0;
    const double ft3 = ft * ft * ft;
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return 100.0 * (ft3 > epsilon ? ft3 : (116.0 * ft - 16.0) / kappa);
}

double lstarFromY(double y)
{
    const double yn = y / 100.0;
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double f = yn > epsilon ? std::cbrt(yn) : (kappa * yn + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

double lstarFromArgb(Argb argb)
{
    return lstarFromY(mul(kRgbToXyz, linearFromArgb(argb))[1]);
}

Argb argbFromLstar(double lstar)
{
    const double y = yFromLstar(lstar);
    return argbFromLinear({y, y, y});
}

}

Hct Hct::fromArgb(Argb argb)
{
    const Vec3 xyz = mul(kRgbToXyz, linearFromArgb(argb));
    const Appearance a = appearanceFromXyz(xyz);
    return {a.hue, a.chroma, ColorMath::lstarFromY(xyz[1])};
}

Argb Hct::toArgb(double hue, double chroma, double tone)
{
    if (tone <= 0.0001 || tone >= 99.9999 || chroma <= 0.0001)
        return ColorMath::argbFromLstar(std::clamp(tone, 0.0, 100.0));
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    const double targetY = ColorMath::yFromLstar(tone);

    const Vec3 wanted = rgbAtLuminance(hue, chroma, targetY);
    if (inGamut(wanted))
        return argbFromLinear(wanted);

    // Out of gamut. Along the chroma axis, at this hue and luminance, the colours sRGB can
    // show form one stretch; it need not reach chroma 0, since the model's neutral is not
    // exactly sRGB grey (near white it leaves the cube). Walk down from the chroma asked for
    // to the first colour that fits, then narrow in on the edge between it and the step above.
    constexpr int steps = 64;
    const double step = chroma / steps;
    for (int k = steps - 1; k >= 0; --k) {
        Vec3 best = rgbAtLuminance(hue, k * step, targetY);
        if (!inGamut(best))
            continue;
        double low = k * step;
        double high = low + step;
        for (int i = 0; i < 30; ++i) {
            const double mid = (low + high) / 2.0;
            const Vec3 rgb = rgbAtLuminance(hue, mid, targetY);
            if (inGamut(rgb)) {
                best = rgb;
                low = mid;
            } else {
                high = mid;
            }
        }
        return argbFromLinear(best);
    }
    // Nothing of this hue fits at or below that chroma (only near white or black): pull the
    // colour into the cube and restore its luminance on the channels still free.
    return argbFromLinear(clampedKeepingLuminance(wanted, targetY));
}

