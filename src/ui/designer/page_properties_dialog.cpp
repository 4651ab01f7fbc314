// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/page_properties_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/editor_colors.h"
#include "ui/widgets/user_action.h"

#include <algorithm>
#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Edits a working copy of the page properties and reports changes through a callback. Sliders
// write into m_values through a field pointer, swatches through pickColor() and colourField(), and
// the two mode buttons through toggleContainer(). notify() then sends the whole set, while
// render() copies m_values back into the controls without reporting. The m_cached members hold the
// card's last visible look while the card is off, and the small helpers here choose a fallback for
// a fully transparent colour or a measure that is not positive.
QRgb visibleOr(QRgb colour, QRgb fallback)
{
    return qAlpha(colour) > 0 ? colour : fallback;
}

// Zero counts as "no value", since that is what toggleContainer() writes when the card goes off:
// positiveOr(0, 12) gives 12, positiveOr(8, 12) gives 8.
double positiveOr(double value, double fallback)
{
    return value > 0 ? value : fallback;
}

QFrame *separator()
{
    auto *line = new QFrame;
    line->setProperty("divider", true);
    line->setFrameShape(QFrame::HLine);
    return line;
}

QLabel *sectionLabel(const QString &italian)
{
    auto *label = new QLabel(I18n::tr(italian).toUpper());
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(11);
    label->setFont(font);
    return label;
}

}

// The caches are seeded here so that switching the card on has a look to restore even if the
// dialog opens with the card off. In that case a radius of 0 is cached as 12, a depth of 0 as 10,
// a transparent colour as the default one, and width mode 2 as 0.
PagePropertiesDialog::PagePropertiesDialog(const DesignerPageProps &current, bool hasContainer,
                                           std::function<void(const OrderedJson &)> onChanged, ColorPicker picker,
                                           QWidget *parent)
    : CustomAlertDialog({AppIcons::icon(AppIcons::Glyph::tune, Qt::white), I18n::tr(QStringLiteral("Proprietà Pagina")),
                         std::nullopt, 400},
                        parent)
    , m_values(current)
    , m_hasContainer(hasContainer)
    , m_onChanged(std::move(onChanged))
    , m_pickColor(std::move(picker))
    , m_cachedBg(visibleOr(current.containerBgColor, DesignerPageProps().containerBgColor))
    , m_cachedText(visibleOr(current.containerTextColor, DesignerPageProps().containerTextColor))
    , m_cachedBorder(visibleOr(current.containerBorderColor, DesignerPageProps().containerBorderColor))
    , m_cachedShadow(visibleOr(current.containerShadowColor, DesignerPageProps().containerShadowColor))
    , m_cachedRadius(positiveOr(current.containerBorderRadius, 12))
    , m_cachedDepth(positiveOr(current.containerShadowDepth, 10))
    , m_cachedWidthMode(current.canvasWidthMode == 2 ? 0 : current.canvasWidthMode)
{
    setObjectName(QStringLiteral("pagePropertiesDialog"));
    // The rules select on the dynamic properties cardSwitch and pageSwatch, set on the widgets
    // below, so the dialog's other buttons are not matched.
    setStyleSheet(QStringLiteral(
        "QPushButton[cardSwitch=\"true\"] { border: 1px solid %1; padding: 8px 10px; }"
        "QPushButton[cardSwitch=\"true\"]:checked { background: %2; border-color: %3; font-weight: bold; }"
        "QToolButton[pageSwatch=\"true\"] { border: 1px solid %4; border-radius: 6px; }")
                      .arg(AppTheme::css(AppTheme::color(AppColors::hintBorder)),
                           AppTheme::css(AppTheme::color(AppColors::pickerChosenCard)), AppTheme::css(AppTheme::accentColor()),
                           AppTheme::css(AppTheme::color(AppColors::swatchFrame))));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The key serves as object name, as index in m_swatches and as the name colourField() looks
    // up. It must be one that colourField() knows, because render() dereferences the result.
    const auto colourRow = [this](QVBoxLayout *into, const QString &label, const QString &key) {
        auto *row = new QHBoxLayout;
        auto *text = new QLabel(I18n::tr(label));
        text->setTextFormat(Qt::PlainText);
        row->addWidget(text, 1);
        auto *swatch = new QToolButton;
        swatch->setObjectName(key);
        swatch->setProperty("pageSwatch", true);
        swatch->setFixedSize(36, 36);
        swatch->setIconSize(QSize(30, 30));
        connect(swatch, &QToolButton::clicked, this, [this, key] {
            QCoro::Task<> picking = pickColor(key);
            runUserAction(std::move(picking));
        });
        row->addWidget(swatch);
        m_swatches.insert(key, swatch);
        into->addLayout(row);
    };
    // The field pointer must stay valid as long as the slider's handler does. The callers pass
    // members of m_values, which lives inside the dialog.
    const auto sliderRow = [this](QVBoxLayout *into, const QString &label, const QString &key, int maximum, double *field) {
        auto *row = new QHBoxLayout;
        auto *text = new QLabel(I18n::tr(label));
        text->setTextFormat(Qt::PlainText);
        row->addWidget(text, 1);
        auto *value = new QLabel;
        value->setObjectName(key + QStringLiteral("Value"));
        row->addWidget(value);
        into->addLayout(row);
        auto *bar = new QSlider(Qt::Horizontal);
        bar->setObjectName(key);
        bar->setRange(0, maximum);
        bar->setSingleStep(1);
        // Writes whole pixels, so a fractional value survives until its slider is first moved.
        // render() blocks this signal while it positions the slider.
        connect(bar, &QSlider::valueChanged, this, [this, field, value](int moved) {
            *field = moved;
            value->setText(QStringLiteral("%1 px").arg(moved));
            notify();
        });
        into->addWidget(bar);
        m_sliders.insert(key, bar);
        m_valueLabels.insert(key, value);
    };

    column->addWidget(sectionLabel(QStringLiteral("Stile Messaggio")));
    auto *switchRow = new QHBoxLayout;
    switchRow->setSpacing(0);
    m_with = new QPushButton(AppIcons::icon(AppIcons::Glyph::square, AppTheme::accentColor(), 18), I18n::tr(QStringLiteral("Con Contenitore")));
    m_without = new QPushButton(AppIcons::icon(AppIcons::Glyph::aspectRatio, AppTheme::accentColor(), 18), I18n::tr(QStringLiteral("Senza Contenitore")));
    for (QPushButton *part : {m_with, m_without}) {
        part->setProperty("cardSwitch", true);
        part->setCheckable(true);
        // Push buttons in a QDialog are auto-default otherwise, and Enter could then switch the
        // card on or off.
        part->setAutoDefault(false);
        switchRow->addWidget(part, 1);
    }
    // Uses clicked because setChecked() does not emit it, so render() can set the checks without
    // coming back into toggleContainer().
    connect(m_with, &QPushButton::clicked, this, [this] { toggleContainer(true); });
    connect(m_without, &QPushButton::clicked, this, [this] { toggleContainer(false); });
    column->addLayout(switchRow);

    column->addWidget(separator());
    column->addWidget(sectionLabel(QStringLiteral("Pagina")));
    colourRow(column, QStringLiteral("Colore sfondo pagina"), QStringLiteral("pageBackgroundColor"));
    sliderRow(column, QStringLiteral("Padding pagina"), QStringLiteral("pagePadding"), 60, &m_values.pagePadding);

    // The card's rows share one parent widget so that render() can show or hide them together.
    m_cardSection = new QWidget;
    auto *card = new QVBoxLayout(m_cardSection);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(10);
    card->addWidget(separator());
    card->addWidget(sectionLabel(QStringLiteral("Contenitore")));
    colourRow(card, QStringLiteral("Colore sfondo"), QStringLiteral("containerBgColor"));
    colourRow(card, QStringLiteral("Colore testo"), QStringLiteral("containerTextColor"));
    colourRow(card, QStringLiteral("Colore bordo"), QStringLiteral("containerBorderColor"));
    sliderRow(card, QStringLiteral("Raggio angoli"), QStringLiteral("containerBorderRadius"), 40, &m_values.containerBorderRadius);
    card->addWidget(separator());
    card->addWidget(sectionLabel(QStringLiteral("Ombra contenitore")));
    colourRow(card, QStringLiteral("Colore ombra"), QStringLiteral("containerShadowColor"));
    sliderRow(card, QStringLiteral("Profondità ombra"), QStringLiteral("containerShadowDepth"), 40, &m_values.containerShadowDepth);
    column->addWidget(m_cardSection);
    column->addStretch(1);
    setContent(body);
    addAction(cancelButton([this] { reject(); }, this, I18n::tr(QStringLiteral("Chiudi"))));
    // Has to come after the rows are built: it looks up sliders, labels and swatches by key and
    // uses them directly.
    render();
}

// Gives null for an unknown key, the default of a hash of pointers; valueLabel() and swatch()
// behave the same way.
QSlider *PagePropertiesDialog::slider(const QString &key) const
{
    return m_sliders.value(key);
}

QLabel *PagePropertiesDialog::valueLabel(const QString &key) const
{
    return m_valueLabels.value(key);
}

QToolButton *PagePropertiesDialog::swatch(const QString &key) const
{
    return m_swatches.value(key);
}

// Maps a swatch key to the colour it edits, or null for an unknown key. The pointer leads into
// m_values, so writing through it changes the working copy, but nothing is drawn or sent until
// render() and notify() run.
QRgb *PagePropertiesDialog::colourField(const QString &key)
{
    if (key == QLatin1String("pageBackgroundColor"))
        return &m_values.pageBackgroundColor;
    if (key == QLatin1String("containerBgColor"))
        return &m_values.containerBgColor;
    if (key == QLatin1String("containerTextColor"))
        return &m_values.containerTextColor;
    if (key == QLatin1String("containerBorderColor"))
        return &m_values.containerBorderColor;
    if (key == QLatin1String("containerShadowColor"))
        return &m_values.containerShadowColor;
    return nullptr;
}

void PagePropertiesDialog::render()
{
    m_with->setChecked(m_hasContainer);
    m_without->setChecked(!m_hasContainer);
    m_cardSection->setVisible(m_hasContainer);
    const std::pair<QString, double> sliders[] = {{QStringLiteral("pagePadding"), m_values.pagePadding},
                                                  {QStringLiteral("containerBorderRadius"), m_values.containerBorderRadius},
                                                  {QStringLiteral("containerShadowDepth"), m_values.containerShadowDepth}};
    for (const auto &[key, value] : sliders) {
        QSlider *bar = m_sliders.value(key);
        // Without the block, setValue() would run the row's handler, which would write the rounded
        // and clamped number back into m_values and report a change the user never made.
        const QSignalBlocker quiet(bar);
        // Only the handle is limited to the slider's range. A padding of 80 puts it at the maximum
        // of 60, while the label reads "80 px" and m_values keeps 80.
        bar->setValue(int(std::lround(std::clamp(value, 0.0, double(bar->maximum())))));
        m_valueLabels.value(key)->setText(QStringLiteral("%1 px").arg(std::llround(value)));
    }
    for (auto it = m_swatches.cbegin(); it != m_swatches.cend(); ++it) {
        const QRgb colour = *colourField(it.key());
        QPixmap face(60, 60);
        // At ratio 2 the 60 by 60 pixels cover 30 by 30 logical units, which matches the swatch's
        // icon size and the rectangle drawn below.
        face.setDevicePixelRatio(2);
        face.fill(Qt::transparent);
        if (qAlpha(colour) > 0) {
            QPainter painter(&face);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(colour));
            painter.drawRoundedRect(QRectF(0, 0, 30, 30), 5, 5);
            it.value()->setIcon(QIcon(face));
        } else {
            it.value()->setIcon(AppIcons::icon(AppIcons::Glyph::block, AppTheme::color(AppColors::hint), 22));
        }
        it.value()->setProperty("transparent", qAlpha(colour) == 0);
    }
}

// Sends the full set of values whichever one changed. The width mode is included only when
// toggleContainer() passes it, so slider and colour edits leave that key out.
void PagePropertiesDialog::notify(std::optional<int> widthMode)
{
    OrderedJson change = OrderedJson::object();
    change["hasContainer"] = m_hasContainer;
    if (widthMode)
        change["canvasWidthMode"] = *widthMode;
    // QRgb is an unsigned 32-bit number. Widening it keeps opaque colours positive: opaque white
    // goes out as 4294967295, not -1.
    change["pageBackgroundColor"] = std::int64_t(m_values.pageBackgroundColor);
    // The page padding goes out under a different name from its field and its slider key, so a
    // rename on one side must not be carried over to the other blindly.
    change["containerPadding"] = m_values.pagePadding;
    change["containerBgColor"] = std::int64_t(m_values.containerBgColor);
    change["containerTextColor"] = std::int64_t(m_values.containerTextColor);
    change["containerBorderColor"] = std::int64_t(m_values.containerBorderColor);
    change["containerBorderRadius"] = m_values.containerBorderRadius;
    change["containerShadowColor"] = std::int64_t(m_values.containerShadowColor);
    change["containerShadowDepth"] = m_values.containerShadowDepth;
    if (m_onChanged)
        m_onChanged(change);
}

void PagePropertiesDialog::toggleContainer(bool value)
{
    // A click on a checkable button flips its own check, so pressing the active one unchecks it.
    // Rendering again restores the pair, and nothing is reported.
    if (value == m_hasContainer) {
        render();
        return;
    }
    m_hasContainer = value;
    int widthMode;
    if (!value) {
        // The look is saved before it is cleared below. A colour that is transparent at this
        // moment, or a measure of 0, leaves the earlier cached value in place, so the last visible
        // look is what comes back.
        m_cachedBg = visibleOr(m_values.containerBgColor, m_cachedBg);
        m_cachedText = visibleOr(m_values.containerTextColor, m_cachedText);
        m_cachedBorder = visibleOr(m_values.containerBorderColor, m_cachedBorder);
        m_cachedShadow = visibleOr(m_values.containerShadowColor, m_cachedShadow);
        m_cachedRadius = positiveOr(m_values.containerBorderRadius, m_cachedRadius);
        m_cachedDepth = positiveOr(m_values.containerShadowDepth, m_cachedDepth);
        // The text colour is cached above but not cleared here, so the reported map still carries
        // it while the card is off.
        m_values.containerBgColor = 0;
        m_values.containerBorderColor = 0;
        m_values.containerShadowColor = 0;
        m_values.containerBorderRadius = 0;
        m_values.containerShadowDepth = 0;
        widthMode = 2;
    } else {
        m_values.containerBgColor = m_cachedBg;
        m_values.containerTextColor = m_cachedText;
        m_values.containerBorderColor = m_cachedBorder;
        m_values.containerBorderRadius = m_cachedRadius;
        m_values.containerShadowColor = m_cachedShadow;
        m_values.containerShadowDepth = m_cachedDepth;
        // Set once by the constructor and not updated afterwards. A dialog opened with mode 1
        // sends 2 on switching off and 1 on switching on; one opened with mode 2 sends 0 on
        // switching on.
        widthMode = m_cachedWidthMode;
    }
    render();
    notify(widthMode);
}

// The key is taken by value because the coroutine still needs it after the wait, when a caller's
// string could be gone. A chosen colour with alpha 0 is stored as plain 0, the same value
// toggleContainer() uses for a cleared colour.
QCoro::Task<> PagePropertiesDialog::pickColor(QString key)
{
    // The dialog can be destroyed while the picker is open. The guarded pointer then turns null,
    // and the check after the wait returns before a member is touched.
    QPointer<PagePropertiesDialog> self(this);
    QRgb *field = colourField(key);
    if (!field || !m_pickColor)
        co_return;
    // A fully transparent colour counts as none, so the picker is given no starting colour.
    const std::optional<QColor> initial = qAlpha(*field) > 0 ? std::optional<QColor>(QColor::fromRgba(*field)) : std::nullopt;
    QCoro::Task<std::optional<QColor>> picking = m_pickColor(initial, this);
    const std::optional<QColor> chosen = co_await std::move(picking);
    if (!self || !chosen)
        co_return;
    *colourField(key) = chosen->alpha() == 0 ? QRgb(0) : chosen->rgba();
    render();
    notify();
}

// The arguments are taken by value so that the coroutine owns them. The dialog is attached to the
// parent's top-level window, or to nothing when no parent is given.
QCoro::Task<> PagePropertiesDialog::edit(DesignerPageProps current, bool hasContainer,
                                         std::function<void(const OrderedJson &)> onChanged, ColorPicker picker,
                                         QWidget *parent)
{
    DialogHandle dialog(new PagePropertiesDialog(current, hasContainer, std::move(onChanged), std::move(picker),
                                                 parent ? parent->window() : nullptr));
    // The result is not looked at, because changes have already gone out through the callback
    // while the dialog was open.
    co_await dialog->run();
}
