// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/color_picker_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/flow_layout.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Offers colours in two levels: a column of bases and a grid of shades computed from the chosen
// base through HSL. The constructor matches the initial colour to a base, fills the column once
// and calls showShades, which rebuilds the grid at each click on a base. A click on a shade or on
// the reset button goes through choose, which stores the answer and accepts the dialog, and pick
// hands that answer to its caller. m_selected keeps the opening colour and only decides the badge
// and the marked shade, so browsing the bases leaves it alone.
struct Hsl
{
    double hue = 0; // degrees
    double saturation = 0;
    double lightness = 0;
};

// Pure blue (0, 0, 255) has max 1 and min 0: lightness 0.5, chroma 1, saturation 1, and hue (0 -
// 0) / 1 + 4 = 4 sextants, or 240 degrees.
Hsl toHsl(const QColor &c)
{
    const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    Hsl hsl;
    hsl.lightness = (max + min) / 2;
    const double chroma = max - min;
    // A grey has no hue. Leaving here also avoids dividing by zero, in the hue and, for black and
    // white, in the saturation.
    if (chroma == 0)
        return hsl;
    hsl.saturation = chroma / (1 - std::abs(2 * hsl.lightness - 1));
    double hue;
    if (max == r)
        hue = std::fmod((g - b) / chroma, 6.0);
    else if (max == g)
        hue = (b - r) / chroma + 2;
    else
        hue = (r - g) / chroma + 4;
    // Where red leads and blue exceeds green the sextant is negative, so a full turn is added:
    // (255, 0, 128) gives about -30 degrees, which becomes 330.
    hsl.hue = std::fmod(hue * 60 + 360, 360.0);
    return hsl;
}

// Each channel rounded to the nearest integer (QColor's HSL keeps 16 bits and truncates).
QColor fromHsl(const Hsl &hsl)
{
    const double chroma = (1 - std::abs(2 * hsl.lightness - 1)) * hsl.saturation;
    const double h = hsl.hue / 60;
    // The middle channel rises and falls between neighbouring sextants: hue 30 gives h = 0.5 and x
    // = half the chroma, an orange between red and yellow.
    const double x = chroma * (1 - std::abs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1) {
        r = chroma, g = x;
    } else if (h < 2) {
        r = x, g = chroma;
    } else if (h < 3) {
        g = chroma, b = x;
    } else if (h < 4) {
        g = x, b = chroma;
    } else if (h < 5) {
        r = x, b = chroma;
    } else {
        r = chroma, b = x;
    }
    // Raises the three channels equally, so that the mean of the largest and the smallest is the
    // lightness again.
    const double m = hsl.lightness - chroma / 2;
    auto channel = [m](double v) { return int(std::lround(std::clamp((v + m) * 255, 0.0, 255.0))); };
    return QColor(channel(r), channel(g), channel(b));
}

QString hexText(const QColor &c)
{
    // The mask drops the alpha byte, and zero padding keeps six digits: (0, 10, 255) reads
    // #000AFF.
    return QStringLiteral("#%1").arg(c.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// Near-black marks on light colours, white on dark ones.
QColor contrastOn(const QColor &c)
{
    return ColorPickerDialog::luminance(c) > 0.55 ? AppTheme::color(AppColors::onLightSwatch) : AppTheme::onHeaderColor();
}

// One button class serves both levels: a base shows its selection with a ring, a shade with an
// outline and a check mark, and only a shade has its hex code as a tooltip. The selection is plain
// state set from outside; a click does not change it here.
class Swatch : public QAbstractButton
{
public:
    Swatch(QColor color, bool selected, bool base, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_color(std::move(color)), m_selected(selected), m_base(base)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(base ? QSize(40, 40) : QSize(32, 32));
        if (!base)
            setToolTip(hexText(m_color));
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    const QColor &color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room inside the widget for the shadow and for the outer half of the
        // selection pen.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        AppTheme::paintShadow(p, box, 6, m_selected ? 0.5 : 0.2);
        p.setBrush(m_color);
        if (m_base && m_selected) {
            p.setPen(QPen(AppTheme::color(AppColors::chosenSwatchRing), 3));
        } else if (!m_base && m_selected) {
            p.setPen(QPen(contrastOn(m_color), 2.5));
        } else if (ColorPickerDialog::luminance(m_color) > 0.92) {
            p.setPen(QPen(AppTheme::color(AppColors::paleSwatchOutline), 1)); // the palest stay visible on a white card
        } else {
            p.setPen(Qt::NoPen);
        }
        p.drawRoundedRect(box, 6, 6);
        if (!m_base && m_selected) {
            const QPixmap check = AppIcons::pixmap(AppIcons::Glyph::check, contrastOn(m_color), 18);
            p.drawPixmap(QRectF(box.center() - QPointF(9, 9), QSizeF(18, 18)), check, QRectF(check.rect()));
        }
    }

private:
    QColor m_color;
    bool m_selected;
    bool m_base;
};

}

// The order matters: other methods take entries 5, 17, 18 and 19 by index, so a shorter or
// reordered table would break the default base and the grey matching.
QList<QColor> ColorPickerDialog::baseColors()
{
    QList<QColor> colors;
    for (QRgb base : AppColors::pickerBases)
        colors << QColor::fromRgba(base);
    return colors;
}

QList<QColor> ColorPickerDialog::_generateShades(const QColor &base)
{
    const Hsl hsl = toHsl(base);
    QList<QColor> shades;
    shades.reserve(100);
    for (int k = 0; k < 100; ++k) {
        // Even steps from 0.996 at k = 0 down to 0.996 - 0.976 = 0.02 at k = 99, so the scale
        // stops short of pure white and pure black.
        const double lightness = std::clamp(0.996 - k * (0.976 / 99), 0.002, 0.996);
        // A nearly grey base yields pure greys instead of carrying its faint tint through the
        // scale.
        const double saturation = hsl.saturation < 0.05 ? 0 : std::clamp(hsl.saturation, 0.0, 1.0);
        shades << fromHsl({hsl.hue, saturation, lightness});
    }
    return shades;
}

QColor ColorPickerDialog::_matchInitialBaseColor(const QColor &selected)
{
    const QList<QColor> bases = baseColors();
    for (const QColor &base : bases) {
        // An exact shade is looked for first, because only then can the grid mark the colour.
        // Equality includes alpha, and the shades are opaque, so the caller must pass an opaque
        // colour.
        if (_generateShades(base).contains(selected))
            return base;
    }
    const Hsl hsl = toHsl(selected);
    // Close to grey the hue says little, so lightness alone picks one of the neutral bases.
    if (hsl.saturation < 0.08) {
        if (hsl.lightness < 0.2)
            return bases[18]; // black
        if (hsl.lightness > 0.8)
            return bases[19]; // near-white
        return bases[17];     // blue grey
    }
    QColor best = bases[5];
    double bestDistance = 360;
    for (const QColor &base : bases) {
        const Hsl baseHsl = toHsl(base);
        // Grey bases are left out of the hue contest: toHsl reports hue 0 for a pure grey, which
        // would make it look like a red.
        if (baseHsl.saturation < 0.08)
            continue;
        // Hue is a circle: 350 and 10 differ by 340 here, which the next step turns into the true
        // distance of 20.
        double distance = std::abs(baseHsl.hue - hsl.hue);
        if (distance > 180)
            distance = 360 - distance;
        if (distance < bestDistance) { // strictly: the earlier base wins a tie
            bestDistance = distance;
            best = base;
        }
    }
    return best;
}

double ColorPickerDialog::luminance(const QColor &c)
{
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white 1. The scale is linear light: a mid grey
    // of 128 gives only about 0.22 and so gets white marks.
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

namespace {

CustomAlertDialog::Inputs frameInputs()
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(AppIcons::Glyph::palette, AppTheme::onHeaderColor());
    inputs.title = I18n::tr(QStringLiteral("Scegli Tonalità"));
    inputs.maxWidth = 500;
    inputs.contentPadding = QMargins(16, 16, 16, 16);
    return inputs;
}

}

ColorPickerDialog::ColorPickerDialog(std::optional<QColor> initialColor, QWidget *parent)
    : CustomAlertDialog(frameInputs(), parent), m_selectedBase(baseColors()[5])
{
    setObjectName(QStringLiteral("colorPickerDialog"));
    // A fully transparent colour counts as none. That is also what the reset button answers, so a
    // stored reset reopens the picker with nothing selected.
    if (initialColor && initialColor->alpha() > 0) {
        QColor opaque = *initialColor; // a half-transparent colour is shown and matched opaque
        opaque.setAlpha(255);
        m_selected = opaque;
        m_selectedBase = _matchInitialBaseColor(opaque);
    }

    m_badge = setTitleTrailing(new QLabel);
    m_badge->setObjectName(QStringLiteral("colorBadge"));
    if (m_selected) {
        const QColor text = luminance(*m_selected) > 0.55 ? AppTheme::color(AppColors::onLightBadge)
                                                          : AppTheme::onHeaderColor();
        m_badge->setText(hexText(*m_selected));
        m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 3px 8px;"
                                              " font-family: monospace; }")
                                   .arg(m_selected->name(), text.name()));
    } else {
        m_badge->setText(I18n::tr(QStringLiteral("Nessuno")));
        m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 3px 8px; }")
                                   .arg(AppTheme::css(AppTheme::color(AppColors::onHeaderTrack)),
                                        AppTheme::onHeaderColor().name()));
    }

    auto *body = setContent(new QWidget);
    body->setFixedHeight(390);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    auto *baseScroll = new QScrollArea;
    baseScroll->setObjectName(QStringLiteral("baseColors"));
    baseScroll->setFrameShape(QFrame::NoFrame);
    baseScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    baseScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *baseHolder = new QWidget;
    auto *baseColumn = new QVBoxLayout(baseHolder);
    baseColumn->setContentsMargins(4, 4, 4, 4);
    baseColumn->setSpacing(4);
    for (const QColor &base : baseColors()) {
        auto *swatch = new Swatch(base, base == m_selectedBase, true);
        swatch->setObjectName(QStringLiteral("base_") + hexText(base).mid(1));
        baseColumn->addWidget(swatch);
        m_bases << swatch;
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch] {
            // Exclusive selection is kept by hand: each base is told whether it is the clicked
            // one. The cast holds because only Swatch objects are put into m_bases.
            for (QAbstractButton *other : std::as_const(m_bases))
                static_cast<Swatch *>(other)->setSelected(other == swatch);
            showShades(swatch->color());
        });
    }
    // The holder is not resizable by the scroll area, so its column is filled before it is handed
    // over.
    baseScroll->setWidget(baseHolder);
    // The swatch width, the two 4 pixel side margins and 16 pixels for the scroll bar.
    baseScroll->setFixedWidth(40 + 8 + 16);
    row->addWidget(baseScroll);
    m_shadeArea = new QScrollArea;
    m_shadeArea->setObjectName(QStringLiteral("shades"));
    m_shadeArea->setFrameShape(QFrame::NoFrame);
    m_shadeArea->setWidgetResizable(true);
    m_shadeArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(m_shadeArea, 1);

    m_reset = setActionsLeading(AppButtons::text(I18n::tr(QStringLiteral("Azzera colore")),
                                                 AppIcons::icon(AppIcons::Glyph::colorReset, AppTheme::accentColor(), 18)));
    m_reset->setObjectName(QStringLiteral("resetColor"));
    // Resetting accepts with a real value, which lets the caller tell it from closing the picker
    // without a choice.
    connect(m_reset, &QPushButton::clicked, this, [this] { choose(Qt::transparent); });
    addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this, I18n::tr(QStringLiteral("Chiudi"))));
    // Comes after the shade area has been created, since showShades puts its grid there.
    showShades(m_selectedBase);
}

void ColorPickerDialog::showShades(const QColor &base)
{
    m_selectedBase = base;
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("shadeGrid"));
    auto *flow = new FlowLayout(grid, 8);
    // Emptied before the old grid is deleted below, so that the list keeps no pointers to
    // destroyed buttons.
    m_shades.clear();
    for (const QColor &shade : _generateShades(base)) {
        auto *swatch = new Swatch(shade, m_selected && *m_selected == shade, false);
        flow->addWidget(swatch);
        m_shades << swatch;
        connect(swatch, &QAbstractButton::clicked, this, [this, shade] { choose(shade); });
    }
    // Deleting the old grid at once is fine during a click on a base, as the sender sits in the
    // other column. On the first call there is no widget to take, and deleting null does nothing.
    delete m_shadeArea->takeWidget();
    m_shadeArea->setWidget(grid);
}

void ColorPickerDialog::choose(const QColor &answer)
{
    // Stored before accept, which ends the wait in pick, where the answer is read.
    m_answer = answer;
    accept();
}

QCoro::Task<std::optional<QColor>> ColorPickerDialog::pick(std::optional<QColor> initialColor, QWidget *parent)
{
    DialogHandle dialog(new ColorPickerDialog(initialColor, parent ? parent->window() : nullptr));
    const int result = co_await dialog->run();
    // The dialog may be gone once the wait ends, so the handle is tested before the answer is read
    // through it.
    if (!dialog.get() || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->answer();
}
