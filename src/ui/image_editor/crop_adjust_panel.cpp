// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_editor/crop_adjust_panel.h"

#include "core/image/color_matrix.h"
#include "core/l10n/i18n.h"
#include "ui/image_editor/image_editor_controls.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The zoom slider is continuous; it runs in hundredths.
constexpr int zoomSteps = 100;

}

// The tile can be checked but belongs to no exclusive group; CropAdjustPanel::render() decides
// which one is marked. Its size is fixed at the 74 by 70 of sizeHint(), which the coordinates in
// paintEvent() rely on.
FilterTile::FilterTile(QString key, const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_key(std::move(key))
{
    setObjectName(QStringLiteral("filter_") + m_key);
    setText(label);
    setToolTip(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

// The filter runs once per new thumbnail, so repaints such as a change of the check only draw the
// stored result. Tiles differ by key alone: the other two arguments stay 0 whatever the panel's
// sliders show.
void FilterTile::setThumbnail(const QImage &thumbnail)
{
    m_filtered = thumbnail;
    ColorMatrix::apply(m_filtered, ColorMatrix::build(m_key, 0, 0));
    update();
}

void FilterTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A box 64 wide starting at 5 sits in the middle of the 74 wide tile.
    const QRectF picture(5, 0, 64, 44);
    QPainterPath clip;
    clip.addRoundedRect(picture, 6, 6);
    if (!m_filtered.isNull()) {
        // Cover fit: the thumbnail fills the box and its middle is shown.
        const QSizeF size = QSizeF(m_filtered.size()).scaled(picture.size(), Qt::KeepAspectRatioByExpanding);
        // A 100 by 100 thumbnail scales to 64 by 64 and starts at 22 - 32 = -10, so the clip cuts
        // 10 units off both top and bottom.
        const QRectF target(picture.center() - QPointF(size.width() / 2, size.height() / 2), size);
        // Saved and restored around the picture so that the clip does not cut the border and the
        // label drawn afterwards.
        painter.save();
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_filtered);
        painter.restore();
    }
    const bool selected = isChecked();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(selected ? QPen(AppTheme::accentColor(), 2) : QPen(AppTheme::borderColor(this), 1));
    // The half-unit inset keeps the 1 wide border inside the picture box instead of straddling its
    // edge.
    painter.drawRoundedRect(picture.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QFont font = this->font();
    font.setPixelSize(11);
    font.setBold(selected);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRectF label(0, 48, width(), height() - 48);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, width()));
}

CropAdjustPanel::CropAdjustPanel(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("cropAdjustPanel"));
    QVBoxLayout *column = ImageEditorControls::panelColumn(this);

    column->addWidget(ImageEditorControls::sectionTitle(I18n::tr(QStringLiteral("Zoom"))));
    auto *zoomRow = new QHBoxLayout;
    auto *zoomOut = new QToolButton;
    zoomOut->setObjectName(QStringLiteral("zoomOut"));
    zoomOut->setText(QStringLiteral("−"));
    zoomOut->setToolTip(I18n::tr(QStringLiteral("Riduci")));
    m_zoom = new QSlider(Qt::Horizontal);
    m_zoom->setObjectName(QStringLiteral("zoomSlider"));
    // Runs from 100 to 800, which is zoom 1 to 8. The two buttons and render() clamp to the same
    // limits, so a change of range has to be made in each place.
    m_zoom->setRange(zoomSteps, 8 * zoomSteps);
    auto *zoomIn = new QToolButton;
    zoomIn->setObjectName(QStringLiteral("zoomIn"));
    zoomIn->setText(QStringLiteral("+"));
    zoomIn->setToolTip(I18n::tr(QStringLiteral("Ingrandisci")));
    m_zoomPercent = new QLabel(QStringLiteral("100%"));
    m_zoomPercent->setObjectName(QStringLiteral("zoomPercent"));
    m_zoomPercent->setMinimumWidth(40);
    zoomRow->addWidget(zoomOut);
    zoomRow->addWidget(m_zoom, 1);
    zoomRow->addWidget(zoomIn);
    zoomRow->addWidget(m_zoomPercent);
    column->addLayout(zoomRow);
    // The buttons step from the last zoom given to render(), not from the slider, and do not
    // change m_zoomValue themselves. From 1.1 a step down gives 0.85, which is clamped to 1.
    connect(zoomOut, &QToolButton::clicked, this,
            [this] { Q_EMIT zoomRequested(std::clamp(m_zoomValue - 0.25, 1.0, 8.0)); });
    connect(zoomIn, &QToolButton::clicked, this,
            [this] { Q_EMIT zoomRequested(std::clamp(m_zoomValue + 0.25, 1.0, 8.0)); });
    connect(m_zoom, &QSlider::valueChanged, this, [this](int value) { Q_EMIT zoomRequested(double(value) / zoomSteps); });

    column->addSpacing(6);
    column->addWidget(ImageEditorControls::sectionTitle(I18n::tr(QStringLiteral("Regolazioni"))));
    auto whole = [](int value) { return QString::number(value); };
    m_brightness = new LabeledSlider(I18n::tr(QStringLiteral("Luminosità")), -100, 100, whole);
    m_brightness->setObjectName(QStringLiteral("brightness"));
    m_contrast = new LabeledSlider(I18n::tr(QStringLiteral("Contrasto")), -100, 100, whole);
    m_contrast->setObjectName(QStringLiteral("contrast"));
    column->addWidget(m_brightness);
    column->addWidget(m_contrast);
    connect(m_brightness, &LabeledSlider::valueChanged, this, [this](int v) { Q_EMIT brightnessChanged(v); });
    connect(m_contrast, &LabeledSlider::valueChanged, this, [this](int v) { Q_EMIT contrastChanged(v); });

    column->addSpacing(6);
    column->addWidget(ImageEditorControls::sectionTitle(I18n::tr(QStringLiteral("Filtri"))));
    auto *tiles = new QWidget;
    auto *flow = new FlowLayout(tiles, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ImageFilterPreset &preset : imageFilterPresets()) {
        auto *tile = new FilterTile(preset.key, preset.label);
        flow->addWidget(tile);
        m_tiles << tile;
        // The key is copied into the handler, which outlives the loop variable. A click also flips
        // the tile's own check, so the marks are right again only after the next render().
        connect(tile, &FilterTile::clicked, this, [this, key = preset.key] { Q_EMIT filterChosen(key); });
    }
    column->addWidget(tiles);

    column->addSpacing(6);
    column->addWidget(ImageEditorControls::sectionTitle(I18n::tr(QStringLiteral("Dimensioni"))));
    m_size = new OutputWidthSection(true);
    column->addWidget(m_size);
    connect(m_size, &OutputWidthSection::widthTextChanged, this, &CropAdjustPanel::widthTextChanged);
    column->addWidget(ImageEditorControls::hint(
        I18n::tr(QStringLiteral("Passando a «Disegna e scrivi» ritaglio e regolazioni vengono uniti all'immagine."))));
    column->addStretch();
}

void CropAdjustPanel::render(const CropAdjustState &state)
{
    m_zoomValue = state.zoom;
    {
        // Blocked so that showing a zoom does not request one. A zoom of 1.234 puts the slider at
        // 123, which would otherwise come back as a request for 1.23.
        const QSignalBlocker blocker(m_zoom);
        m_zoom->setValue(int(std::lround(std::clamp(state.zoom, 1.0, 8.0) * zoomSteps)));
    }
    // Uses the zoom as given, without the slider's clamping.
    m_zoomPercent->setText(QString::number(std::lround(state.zoom * 100)) + QLatin1Char('%'));
    m_brightness->setValue(state.brightness);
    m_contrast->setValue(state.contrast);
    // Setting the check on each tile also clears the previous choice. A key that matches no preset
    // leaves no tile marked.
    for (FilterTile *tile : std::as_const(m_tiles))
        tile->setChecked(tile->key() == state.filterKey);
    m_size->render(state.pictureSize, state.widthText);
}

// Takes the unfiltered picture, since each tile applies its own preset. It must be called again
// when the base picture changes, because render() does not update the tiles' images.
void CropAdjustPanel::setThumbnail(const QImage &thumbnail)
{
    for (FilterTile *tile : std::as_const(m_tiles))
        tile->setThumbnail(thumbnail);
}
