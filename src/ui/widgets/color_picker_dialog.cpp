// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/color_picker_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/flow_layout.h"

#include <QAbstractButton>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

struct Hsl
{
    double hue = 0; // degrees
    double saturation = 0;
    double lightness = 0;
};

Hsl toHsl(const QColor &c)
{
    const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    Hsl hsl;
    hsl.lightness = (max + min) / 2;
    const double chroma = max - min;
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
    hsl.hue = std::fmod(hue * 60 + 360, 360.0);
    return hsl;
}

// Each channel rounded to the nearest integer (QColor's HSL keeps 16 bits and truncates).
QColor fromHsl(const Hsl &hsl)
{
    const double chroma = (1 - std::abs(2 * hsl.lightness - 1)) * hsl.saturation;
    const double h = hsl.hue / 60;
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
    const double m = hsl.lightness - chroma / 2;
    auto channel = [m](double v) { return int(std::lround(std::clamp((v + m) * 255, 0.0, 255.0))); };
    return QColor(channel(r), channel(g), channel(b));
}

QString hexText(const QColor &c)
{
    return QStringLiteral("#%1").arg(c.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// Near-black text on light colours, white on dark ones.
QColor contrastOn(const QColor &c)
{
    return ColorPickerDialog::luminance(c) > 0.55 ? QColor(0, 0, 0, 222) : QColor(Qt::white);
}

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
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        AppTheme::paintShadow(p, box, 6, m_selected ? 0.5 : 0.2);
        p.setBrush(m_color);
        if (m_base && m_selected) {
            p.setPen(QPen(QColor(0, 0, 0, 200), 3));
        } else if (!m_base && m_selected) {
            p.setPen(QPen(contrastOn(m_color), 2.5));
        } else if (ColorPickerDialog::luminance(m_color) > 0.92) {
            p.setPen(QPen(QColor(0, 0, 0, 31), 1)); // the palest shades stay visible on a white card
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

namespace ColorPickerDialog {

const QList<QColor> &baseColors()
{
    static const QList<QColor> colors = {
        QColor(0xFFF44336), QColor(0xFFE91E63), QColor(0xFF9C27B0), QColor(0xFF673AB7), QColor(0xFF3F51B5),
        QColor(0xFF2196F3), QColor(0xFF03A9F4), QColor(0xFF00BCD4), QColor(0xFF009688), QColor(0xFF4CAF50),
        QColor(0xFF8BC34A), QColor(0xFFCDDC39), QColor(0xFFFFEB3B), QColor(0xFFFFC107), QColor(0xFFFF9800),
        QColor(0xFFFF5722), QColor(0xFF795548), QColor(0xFF607D8B), QColor(0xFF000000), QColor(0xFFFEFEFE),
    };
    return colors;
}

QList<QColor> _generateShades(const QColor &base)
{
    const Hsl hsl = toHsl(base);
    QList<QColor> shades;
    shades.reserve(100);
    for (int k = 0; k < 100; ++k) {
        const double lightness = std::clamp(0.996 - k * (0.976 / 99), 0.002, 0.996);
        const double saturation = hsl.saturation < 0.05 ? 0 : std::clamp(hsl.saturation, 0.0, 1.0);
        shades << fromHsl({hsl.hue, saturation, lightness});
    }
    return shades;
}

QColor _matchInitialBaseColor(const QColor &selected)
{
    const QList<QColor> &bases = baseColors();
    for (const QColor &base : bases) {
        for (const QColor &shade : _generateShades(base)) {
            if (shade.rgba() == selected.rgba())
                return base;
        }
    }
    const Hsl hsl = toHsl(selected);
    if (hsl.saturation < 0.08) {
        if (hsl.lightness < 0.2)
            return bases[18];
        if (hsl.lightness > 0.8)
            return bases[19];
        return bases[17];
    }
    QColor best = bases[5];
    double bestDistance = 360;
    for (const QColor &base : bases) {
        const Hsl baseHsl = toHsl(base);
        if (baseHsl.saturation < 0.08)
            continue;
        double distance = std::abs(baseHsl.hue - hsl.hue);
        if (distance > 180)
            distance = 360 - distance;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = base;
        }
    }
    return best;
}

double luminance(const QColor &c)
{
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

QCoro::Task<std::optional<QColor>> pick(QWidget *context, std::optional<QColor> initialColor)
{
    std::optional<QColor> selected;
    QColor selectedBase = baseColors()[5];
    if (initialColor && initialColor->alpha() > 0) {
        QColor opaque = *initialColor;
        opaque.setAlpha(255);
        selected = opaque;
        selectedBase = _matchInitialBaseColor(opaque);
    }

    auto *badge = new QLabel;
    badge->setObjectName(QStringLiteral("colorBadge"));
    if (selected) {
        badge->setText(hexText(*selected));
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 3px 8px;"
                                            " font-family: monospace; }")
                                 .arg(selected->name(), luminance(*selected) > 0.55 ? QStringLiteral("#0F172A")
                                                                                     : QStringLiteral("white")));
    } else {
        badge->setText(I18n::tr(QStringLiteral("Nessuno")));
        badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,46); color: white; border-radius: 6px;"
                                            " padding: 3px 8px; }"));
    }

    auto *body = new QWidget;
    body->setFixedHeight(390);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    auto *baseScroll = new QScrollArea;
    baseScroll->setObjectName(QStringLiteral("baseColors"));
    baseScroll->setFrameShape(QFrame::NoFrame);
    baseScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    baseScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *baseColumnHolder = new QWidget;
    auto *baseColumn = new QVBoxLayout(baseColumnHolder);
    baseColumn->setContentsMargins(4, 4, 4, 4);
    baseColumn->setSpacing(4);
    baseScroll->setWidget(baseColumnHolder);
    baseScroll->setFixedWidth(40 + 8 + 16);
    row->addWidget(baseScroll);
    auto *shadeScroll = new QScrollArea;
    shadeScroll->setObjectName(QStringLiteral("shades"));
    shadeScroll->setFrameShape(QFrame::NoFrame);
    shadeScroll->setWidgetResizable(true);
    shadeScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(shadeScroll, 1);

    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(AppIcons::Glyph::palette, Qt::white);
    inputs.title = I18n::tr(QStringLiteral("Scegli Tonalità"));
    inputs.titleTrailing = badge;
    inputs.content = body;
    inputs.maxWidth = 500;
    inputs.contentPadding = QMargins(16, 16, 16, 16);
    auto *reset = new QPushButton(AppIcons::icon(AppIcons::Glyph::colorReset, AppTheme::isDark() ? Qt::white : Qt::black, 18),
                                  I18n::tr(QStringLiteral("Azzera colore")));
    reset->setObjectName(QStringLiteral("resetColor"));
    reset->setProperty("variant", QStringLiteral("text"));
    reset->setCursor(Qt::PointingHandCursor);
    inputs.actionsLeading = reset;
    QPointer<CustomAlertDialog> dialog;
    std::optional<QColor> answer;
    inputs.actions << CustomAlertDialog::cancelButton([&dialog] { if (dialog) dialog->reject(); }, context,
                                                      I18n::tr(QStringLiteral("Chiudi")));
    dialog = new CustomAlertDialog(std::move(inputs), context ? context->window() : nullptr);
    QObject::connect(reset, &QPushButton::clicked, dialog, [&answer, &dialog] {
        answer = QColor(Qt::transparent);
        dialog->accept();
    });

    // The shades of one base; rebuilt whenever another base is chosen.
    auto showShades = [&, shadeScroll](const QColor &base) {
        auto *grid = new QWidget;
        grid->setObjectName(QStringLiteral("shadeGrid"));
        auto *flow = new FlowLayout(grid, 8);
        for (const QColor &shade : _generateShades(base)) {
            auto *swatch = new Swatch(shade, selected && selected->rgba() == shade.rgba(), false);
            flow->addWidget(swatch);
            QObject::connect(swatch, &QAbstractButton::clicked, dialog, [&answer, &dialog, shade] {
                answer = shade;
                dialog->accept();
            });
        }
        delete shadeScroll->takeWidget();
        shadeScroll->setWidget(grid);
    };
    QList<Swatch *> baseSwatches;
    for (const QColor &base : baseColors()) {
        auto *swatch = new Swatch(base, base.rgba() == selectedBase.rgba(), true);
        swatch->setObjectName(QStringLiteral("base_") + hexText(base).mid(1));
        baseColumn->addWidget(swatch);
        baseSwatches << swatch;
    }
    for (Swatch *swatch : std::as_const(baseSwatches)) {
        QObject::connect(swatch, &QAbstractButton::clicked, dialog, [&baseSwatches, &showShades, swatch] {
            for (Swatch *other : std::as_const(baseSwatches))
                other->setSelected(other == swatch);
            showShades(swatch->color());
        });
    }
    showShades(selectedBase);

    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return answer;
}

}
