// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's widgets: the mode switch, the footer tools, the body, and how state shows in them.
#include "ui/image_editor/image_cropper_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/image_editor/crop_adjust_panel.h"
#include "ui/image_editor/crop_editor_view.h"
#include "ui/image_editor/draw_canvas.h"
#include "ui/image_editor/draw_panel.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/dialog_prompts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <cmath>

namespace {

// Gives the icon two pixmaps of the same glyph: full ink for Normal and the same ink at 30 % alpha
// for Disabled. With both supplied, Qt does not have to derive its own disabled look, and the
// vertical mirror button can copy either one out of a finished icon.
QToolButton *footerButton(AppIcons::Glyph glyph, const QString &tooltip, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    const QColor ink = AppTheme::color(AppColors::strongText);
    QIcon icon;
    icon.addPixmap(AppIcons::pixmap(glyph, ink, 22), QIcon::Normal);
    QColor faded = ink;
    faded.setAlphaF(0.3);
    icon.addPixmap(AppIcons::pixmap(glyph, faded, 22), QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    return button;
}

// Rounds to whole degrees, halves away from zero: 12.4 gives "12°" and -12.5 gives "-13°". The
// rounding goes through an integer, so -0.4 shows as "0°" without a minus sign.
QString degrees(double value)
{
    return QString::number(std::lround(value)) + QStringLiteral("°");
}

// The body asks for the editor's working size; the frame caps it on a short screen.
class EditorBody : public QWidget
{
public:
    QSize sizeHint() const override { return {1040, 520}; }
};

}

// Only builds and connects the two segments. Which one is checked or enabled is left to render(),
// which reads _drawMode and _busy, so the switch has no state of its own to keep in step.
QWidget *ImageCropperDialog::buildModeSwitch()
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("modeSwitch"));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    const QColor onHeader = AppTheme::onHeaderColor();
    const QColor header = AppTheme::dialogHeaderColor();
    frame->setStyleSheet(QStringLiteral(
        "#modeSwitch { background: %1; border-radius: 10px; }"
        "#modeSwitch QPushButton { background: transparent; color: %2; border: none; border-radius: 8px;"
        " padding: 6px 12px; font-weight: 600; }"
        "#modeSwitch QPushButton:checked { background: %2; color: %3; }"
        "#modeSwitch QPushButton:disabled { color: %4; }")
                             .arg(AppTheme::css(AppTheme::color(AppColors::onHeaderTrack)), AppTheme::css(onHeader),
                                  AppTheme::css(header), AppTheme::css(AppTheme::color(AppColors::onHeaderDisabled))));
    // Captures by reference because it runs only while this method does. The click handler inside
    // it lives as long as the button, so it copies `draw` instead.
    auto segment = [&](AppIcons::Glyph glyph, const QString &text, const QString &name, bool draw) {
        auto *button = new QPushButton(text);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        QIcon icon;
        // A checked segment is filled with the colour its glyph otherwise has. The On pixmap
        // therefore uses the header colour, or the glyph would vanish into its background.
        icon.addPixmap(AppIcons::pixmap(glyph, onHeader, 18), QIcon::Normal, QIcon::Off);
        icon.addPixmap(AppIcons::pixmap(glyph, header, 18), QIcon::Normal, QIcon::On);
        button->setIcon(icon);
        row->addWidget(button);
        // Exactly one segment is on: a refused switch is shown back by render().
        connect(button, &QPushButton::clicked, this, [this, draw] {
            // The click has already toggled this checkable button, so pressing the lit segment
            // turns it off. The render() that follows sets both segments from _drawMode again,
            // whether or not the switch went ahead.
            runDetached(_switchMode(draw));
            render();
        });
        return button;
    };
    m_cropSegment = segment(AppIcons::Glyph::crop, I18n::tr(QStringLiteral("Ritaglia e regola")),
                            QStringLiteral("cropModeSegment"), false);
    m_drawSegment = segment(AppIcons::Glyph::brush, I18n::tr(QStringLiteral("Disegna e scrivi")),
                            QStringLiteral("drawModeSegment"), true);
    return frame;
}

// The click handlers reach m_cropEditor through `this` when they fire, so this may run before
// buildBody() as long as both have run before the user can click. The apply button is created and
// connected here but is not part of the returned row; whoever builds the dialog has to place
// m_apply.
QWidget *ImageCropperDialog::buildFooterTools()
{
    auto *tools = new QWidget;
    tools->setObjectName(QStringLiteral("editorTools"));
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_cropTools = new QWidget;
    auto *cropRow = new QHBoxLayout(m_cropTools);
    cropRow->setContentsMargins(0, 0, 0, 0);
    cropRow->setSpacing(4);
    m_flipH = footerButton(AppIcons::Glyph::flip, I18n::tr(QStringLiteral("Specchia in orizzontale")),
                           QStringLiteral("flipHorizontal"));
    m_flipV = new QToolButton;
    m_flipV->setObjectName(QStringLiteral("flipVertical"));
    m_flipV->setToolTip(I18n::tr(QStringLiteral("Specchia in verticale")));
    m_flipV->setCursor(Qt::PointingHandCursor);
    // The mirror glyph turned a quarter.
    QIcon turned;
    // Both modes are taken from the horizontal button's icon, so the faded Disabled look is
    // carried over too. The glyph is square, so a quarter turn leaves its 22 by 22 size unchanged.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        const QPixmap flat = m_flipH->icon().pixmap(QSize(22, 22), 2.0, mode);
        turned.addPixmap(flat.transformed(QTransform().rotate(90)), mode);
    }
    m_flipV->setIcon(turned);
    m_flipV->setIconSize(QSize(22, 22));
    m_rotate = footerButton(AppIcons::Glyph::rotateRight, I18n::tr(QStringLiteral("Ruota")), QStringLiteral("rotate"));
    m_freeRotation = new QSlider(Qt::Horizontal);
    m_freeRotation->setObjectName(QStringLiteral("freeRotation"));
    m_freeRotation->setRange(-180, 180);
    m_freeRotation->setFixedWidth(170);
    m_freeRotation->setToolTip(I18n::tr(QStringLiteral("Rotazione libera")));
    m_freeRotationLabel = new QLabel(degrees(0));
    m_freeRotationLabel->setObjectName(QStringLiteral("freeRotationValue"));
    m_freeRotationLabel->setMinimumWidth(40);
    for (QWidget *w : {static_cast<QWidget *>(m_flipH), static_cast<QWidget *>(m_flipV),
                       static_cast<QWidget *>(m_rotate), static_cast<QWidget *>(m_freeRotation),
                       static_cast<QWidget *>(m_freeRotationLabel)})
        cropRow->addWidget(w);
    connect(m_flipH, &QToolButton::clicked, this, [this] { m_cropEditor->mirrorHorizontally(); });
    connect(m_flipV, &QToolButton::clicked, this, [this] { _flipVertical(); });
    connect(m_rotate, &QToolButton::clicked, this, [this] { m_cropEditor->rotateQuarterClockwise(); });
    // While the handle is dragged this only stores the angle and previews it; baking waits for the
    // release. The preview shows just the part not yet in the base picture: with the slider at 30
    // and 20 degrees already applied, the view turns by 10.
    connect(m_freeRotation, &QSlider::valueChanged, this, [this](int value) {
        m_state._freeRotation = value;
        m_freeRotationLabel->setText(degrees(value));
        m_cropEditor->setPreviewRotation(m_state._freeRotation - m_state._appliedRotation);
        // Keys and clicks on the track move it without a drag: they count as a release.
        if (!m_freeRotation->isSliderDown())
            runDetached(_applyFreeRotation(value));
    });
    // Completes a drag: valueChanged skipped the apply while the handle was down, so the final
    // angle is handed over here, once.
    connect(m_freeRotation, &QSlider::sliderReleased, this,
            [this] { runDetached(_applyFreeRotation(m_freeRotation->value())); });
    row->addWidget(m_cropTools);

    m_drawTools = new QWidget;
    auto *drawRow = new QHBoxLayout(m_drawTools);
    drawRow->setContentsMargins(0, 0, 0, 0);
    drawRow->setSpacing(4);
    m_undo = footerButton(AppIcons::Glyph::undo, I18n::tr(QStringLiteral("Annulla")), QStringLiteral("undo"));
    m_redo = footerButton(AppIcons::Glyph::redo, I18n::tr(QStringLiteral("Ripeti")), QStringLiteral("redo"));
    m_delete = footerButton(AppIcons::Glyph::trash, I18n::tr(QStringLiteral("Elimina elemento")),
                            QStringLiteral("deleteElement"));
    drawRow->addWidget(m_undo);
    drawRow->addWidget(m_redo);
    drawRow->addWidget(m_delete);
    connect(m_undo, &QToolButton::clicked, this, [this] { m_session._undo(); });
    connect(m_redo, &QToolButton::clicked, this, [this] { m_session._redo(); });
    connect(m_delete, &QToolButton::clicked, this, [this] { m_session._deleteSelected(); });
    row->addWidget(m_drawTools);

    row->addSpacing(12);
    m_reset = footerButton(AppIcons::Glyph::restart, I18n::tr(QStringLiteral("Ripristina")), QStringLiteral("reset"));
    m_reset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_reset->setText(I18n::tr(QStringLiteral("Ripristina")));
    row->addWidget(m_reset);
    // Reset sits outside both tool groups, so it stays visible in either mode.
    connect(m_reset, &QToolButton::clicked, this, [this] { runDetached(_resetAll()); });

    m_apply = AppButtons::accent(I18n::tr(QStringLiteral("Applica modifiche")),
                                 AppIcons::icon(AppIcons::Glyph::check, AppTheme::onHeaderColor(), 18));
    m_apply->setObjectName(QStringLiteral("applyEdits"));
    // The only busy indicator: a small spinner in place of the check while a job runs.
    m_applySpinner = new BusySpinner(m_apply);
    m_applySpinner->setFixedSize(18, 18);
    // Works on a copy of the palette and replaces two roles, so the change reaches this spinner
    // alone.
    QPalette onAccent = m_applySpinner->palette();
    onAccent.setColor(QPalette::Highlight, AppTheme::onHeaderColor());
    onAccent.setColor(QPalette::Mid, AppTheme::color(AppColors::onHeaderTrack));
    m_applySpinner->setPalette(onAccent);
    m_applySpinner->move(16, 0);
    m_applySpinner->hide();
    connect(m_apply, &QPushButton::clicked, this, [this] { runDetached(_applyEdits()); });
    return tools;
}

// Both stacks must hold the crop page first and the draw page second, because render() selects
// page 0 or 1 in each from _drawMode. The canvas and the draw panel are given the same m_session,
// so they work on one set of drawings.
QWidget *ImageCropperDialog::buildBody()
{
    auto *body = new EditorBody;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_work = new QStackedWidget;
    m_cropEditor = new CropEditorView;
    m_canvas = new DrawCanvas(m_session, m_prompts);
    m_work->addWidget(m_cropEditor);
    m_work->addWidget(m_canvas);
    // The work area takes all the width the others leave: at 1040 pixels, minus 1 for the divider
    // and 280 for the panels, it gets 759.
    row->addWidget(m_work, 1);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::borderColor().name()));
    row->addWidget(divider);
    m_panels = new QStackedWidget;
    m_panels->setFixedWidth(280);
    m_cropPanel = new CropAdjustPanel;
    m_drawPanel = new DrawPanel(m_session, m_prompts);
    m_panels->addWidget(m_cropPanel);
    m_panels->addWidget(m_drawPanel);
    row->addWidget(m_panels);
    // The width may not fall below the preferred 1040, but the height may shrink from the
    // preferred 520 to 360, which leaves room to fit a short screen.
    body->setMinimumSize(1040, 360);

    connect(m_cropEditor, &CropEditorView::editActionChanged, this, &ImageCropperDialog::_onEditActionChanged);
    connect(m_cropEditor, &CropEditorView::pointerDownChanged, this, &ImageCropperDialog::_setPointerDown);
    connect(m_cropPanel, &CropAdjustPanel::zoomRequested, this, &ImageCropperDialog::_setZoom);
    // The field must be written before render(), which pushes the stored values back into the
    // panel; in the other order the old value would be shown again. Contrast, filter and width
    // follow the same pattern.
    connect(m_cropPanel, &CropAdjustPanel::brightnessChanged, this, [this](double value) {
        m_state._brightness = value;
        render();
    });
    connect(m_cropPanel, &CropAdjustPanel::contrastChanged, this, [this](double value) {
        m_state._contrast = value;
        render();
    });
    connect(m_cropPanel, &CropAdjustPanel::filterChosen, this, [this](const QString &key) {
        m_state._filterKey = key;
        render();
    });
    // One handler serves both panels. A width typed in either is stored once and render() passes
    // it to the other, so it survives a mode change.
    auto setWidth = [this](const QString &text) {
        m_state._widthText = text;
        render();
    };
    connect(m_cropPanel, &CropAdjustPanel::widthTextChanged, this, setWidth);
    connect(m_drawPanel, &DrawPanel::widthTextChanged, this, setWidth);
    connect(m_drawPanel, &DrawPanel::editTextRequested, this, [this] { runDetached(m_canvas->_editSelectedText()); });
    return body;
}

// The size is passed on only when both dimensions are known; otherwise the panel receives an empty
// optional rather than half a size.
void ImageCropperDialog::renderCropPanel()
{
    std::optional<QSize> size;
    if (m_state._imageWidth && m_state._imageHeight)
        size = QSize(*m_state._imageWidth, *m_state._imageHeight);
    m_cropPanel->render(CropAdjustState{m_state._zoom, m_state._brightness, m_state._contrast, m_state._filterKey,
                                        size, m_state._widthText});
}

// Copies the state into the widgets and can be repeated at will; call it after changing a field it
// reads. It touches widgets from all three build methods, so it must not run before they have.
void ImageCropperDialog::render()
{
    const bool busy = m_state._busy;
    const bool draw = m_state._drawMode;
    // setChecked() does not emit clicked(), so setting the segments here cannot start another mode
    // switch.
    m_cropSegment->setChecked(!draw);
    m_drawSegment->setChecked(draw);
    m_cropSegment->setEnabled(!busy);
    m_drawSegment->setEnabled(!busy);
    m_work->setCurrentIndex(draw ? 1 : 0);
    m_panels->setCurrentIndex(draw ? 1 : 0);
    m_cropTools->setVisible(!draw);
    m_drawTools->setVisible(draw);
    for (QWidget *w : {static_cast<QWidget *>(m_flipH), static_cast<QWidget *>(m_flipV),
                       static_cast<QWidget *>(m_rotate), static_cast<QWidget *>(m_freeRotation),
                       static_cast<QWidget *>(m_reset), static_cast<QWidget *>(m_apply)})
        w->setEnabled(!busy);
    // These three follow the session's history and selection, not the busy flag.
    m_undo->setEnabled(m_session.canUndo());
    m_redo->setEnabled(m_session.canRedo());
    m_delete->setEnabled(m_session.selected() != nullptr);
    m_applySpinner->setVisible(busy);
    // Recomputed on each call because the button's height can change with layout: a height of 40
    // puts the 18 pixel spinner at y = 11.
    m_applySpinner->move(16, (m_apply->height() - m_applySpinner->height()) / 2);
    m_apply->setIcon(busy ? QIcon() : AppIcons::icon(AppIcons::Glyph::check, AppTheme::onHeaderColor(), 18));
    // During a drag the handle belongs to the user, and writing to it would pull it from under the
    // pointer.
    if (!m_freeRotation->isSliderDown()) {
        // Without the blocker, setValue() would reach the valueChanged handler, which treats a
        // change without a drag as a release and would start _applyFreeRotation(). The label has
        // to be written by hand for the same reason.
        const QSignalBlocker blocker(m_freeRotation);
        m_freeRotation->setValue(int(std::lround(m_state._freeRotation)));
        m_freeRotationLabel->setText(degrees(m_state._freeRotation));
    }
    m_cropEditor->setColorMatrix(_currentMatrix());
    m_cropEditor->setPreviewRotation(m_state._freeRotation - m_state._appliedRotation);
    renderCropPanel();
    std::optional<QSize> size;
    if (m_state._imageWidth && m_state._imageHeight)
        size = QSize(*m_state._imageWidth, *m_state._imageHeight);
    m_drawPanel->setPicture(size, m_state._widthText);
}

// `context` is read only before the first suspension, so it need not outlive the wait; a null one
// gives a dialog without a parent.
QCoro::Task<std::optional<QByteArray>> ImageCropperDialog::edit(QByteArray imageBytes, QWidget *context)
{
    DialogHandle dialog(
        new ImageCropperDialog(std::move(imageBytes), DialogPrompts::standard(), context ? context->window() : nullptr));
    const int code = co_await dialog->run();
    // The dialog may have been destroyed during the wait, so the handle is tested before result()
    // is called. An accepted dialog can still return nothing, since its result is passed on as it
    // stands.
    if (!dialog.get() || code != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->result();
}
