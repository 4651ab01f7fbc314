// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_editor/draw_panel.h"

#include "core/l10n/i18n.h"
#include "ui/image_editor/image_editor_controls.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/app_buttons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/user_action.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Builds the side panel of draw mode and keeps it in step with the drawing session. Style controls
// write through the session's style change, which updates the current style and, when an element
// is selected, that element too; the session then emits its change signal and one refresh method
// copies the state back into the widgets. Colour rows hold no say over the colour: they report
// clicks and show what they are given. Button lists are matched to enum values by position, so the
// tables that fill them must keep the enums' order.
const QStringList fontFamilies = {QStringLiteral("Arial"),       QStringLiteral("Helvetica"),
                                  QStringLiteral("Times New Roman"), QStringLiteral("Courier New"),
                                  QStringLiteral("Verdana"),     QStringLiteral("Georgia")};

// A round swatch with a ring: the accent ring marks the chosen preset.
QIcon presetIcon(const QColor &color, bool chosen)
{
    // The pixmap has twice the pixels (44 x 44), while the device pixel ratio lets the drawing
    // below keep using 22 x 22 logical units.
    const qreal dpr = 2;
    QPixmap pixmap(QSize(22, 22) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    const double ring = chosen ? 2.5 : 1;
    p.setPen(QPen(chosen ? AppTheme::accentColor() : AppTheme::color(AppColors::hint), ring));
    // The pen straddles the outline, so the ellipse is inset by half the ring width. With a 2.5
    // ring it starts at 1.25 and is 19.5 wide, and the stroke's outer edge runs exactly from 0 to
    // 22.
    p.drawEllipse(QRectF(ring / 2, ring / 2, 22 - ring, 22 - ring));
    return QIcon(pixmap);
}

QIcon swatchIcon(const QColor &color)
{
    const qreal dpr = 2;
    QPixmap pixmap(QSize(44, 24) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(QPen(AppTheme::color(AppColors::hint), 1));
    // The half-unit inset keeps the 1-unit border inside the pixmap: 0.5 to 43.5 plus half a pen
    // on each side fills 0 to 44.
    p.drawRoundedRect(QRectF(0.5, 0.5, 43, 23), 5, 5);
    return QIcon(pixmap);
}

// Accent-filled with a white glyph when on, grey-outlined when off.
QToolButton *toggleButton(AppIcons::Glyph glyph, const QString &tooltip, const QString &name)
{
    // Created without a parent; adding it to a layout that belongs to a widget hands over
    // ownership, so each caller has to place the button.
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setCheckable(true);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    QIcon icon;
    // One icon carries both looks, and the button chooses between them by its checked state, so no
    // code has to swap glyphs on a toggle.
    icon.addPixmap(AppIcons::pixmap(glyph, ImageEditorControls::mutedTextColor(), 20), QIcon::Normal, QIcon::Off);
    icon.addPixmap(AppIcons::pixmap(glyph, AppTheme::onHeaderColor(), 20), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(34, 34);
    // The %2 marker occurs twice and one argument fills both, which gives the checked button a
    // border of the same colour as its background.
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 0; }"
                                         "QToolButton:checked { background: %2; border-color: %2; }")
                              .arg(AppTheme::borderColor().name(), AppTheme::accentColor().name()));
    return button;
}

}

// Lays out the row without any colours yet: the swatch and preset buttons have no icons until the
// first render call.
ColorRow::ColorRow(QWidget *parent)
    : QWidget(parent), m_label(new QLabel), m_swatch(new QToolButton)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->addWidget(m_label);
    header->addStretch();
    m_swatch->setObjectName(QStringLiteral("swatch"));
    m_swatch->setIconSize(QSize(44, 24));
    m_swatch->setCursor(Qt::PointingHandCursor);
    header->addWidget(m_swatch);
    column->addLayout(header);
    auto *presets = new QHBoxLayout;
    presets->setSpacing(4);
    // Buttons are appended in the order of the preset table, because render pairs button i with
    // preset i.
    for (const QRgb rgba : AppColors::annotationPresets) {
        const QColor color = QColor::fromRgba(rgba);
        auto *preset = new QToolButton;
        // The name is the hex colour without its leading #, so pure red gives preset_ff0000. Alpha
        // is not part of the name.
        preset->setObjectName(QStringLiteral("preset_") + color.name(QColor::HexRgb).mid(1));
        preset->setIconSize(QSize(22, 22));
        preset->setCursor(Qt::PointingHandCursor);
        preset->setStyleSheet(QStringLiteral("QToolButton { padding: 1px; }"));
        presets->addWidget(preset);
        m_presets << preset;
        // The colour is captured by value since the loop variable is gone by the time of a click.
        // The row does not mark the preset itself; the owner has to call render with the new
        // colour.
        connect(preset, &QToolButton::clicked, this, [this, color] { Q_EMIT presetClicked(color); });
    }
    presets->addStretch();
    column->addLayout(presets);
    connect(m_swatch, &QToolButton::clicked, this, &ColorRow::swatchClicked);
}

// Shows a label and a colour, and redraws the icons just when the colour differs from the last one
// shown, as this runs on every session change.
void ColorRow::render(const QString &label, const QColor &current)
{
    // Set ahead of the early return because the label can change while the colour stays the same,
    // as when the main colour row switches to text context.
    m_label->setText(label);
    // The null icon test forces the first drawing even if the colour passed in equals the initial
    // m_current.
    if (current == m_current && !m_swatch->icon().isNull())
        return;
    m_current = current;
    m_swatch->setIcon(swatchIcon(current));
    for (size_t i = 0; i < AppColors::annotationPresets.size(); ++i) {
        const QColor preset = QColor::fromRgba(AppColors::annotationPresets[i]);
        // Comparing rgba values ignores how a colour is stored, whereas QColor's own equality also
        // tells an HSV colour from an RGB one. Alpha counts, so a half-transparent red does not
        // mark an opaque red preset.
        m_presets[int(i)]->setIcon(presetIcon(preset, preset.rgba() == current.rgba()));
    }
}

// Creates every control once, in the order shown from top to bottom; later changes just show, hide
// or update them. Signals that stand for user actions are wired to the session here, and the first
// render at the end fills in the values.
DrawPanel::DrawPanel(DrawSession &session, DialogPrompts &prompts, QWidget *parent)
    : QScrollArea(parent), m_session(session), m_prompts(prompts)
{
    setObjectName(QStringLiteral("drawPanel"));
    QVBoxLayout *column = ImageEditorControls::panelColumn(this);

    column->addWidget(ImageEditorControls::sectionTitle(I18n::tr(QStringLiteral("Strumenti"))));
    // The row order must follow the numeric values of AnnotationTool: render checks button i when
    // i equals the current tool's value, so a row out of order would light up the wrong button.
    const std::tuple<AnnotationTool, AppIcons::Glyph, QString> tools[] = {
        {AnnotationTool::select, AppIcons::Glyph::pointer, I18n::tr(QStringLiteral("Seleziona e sposta"))},
        {AnnotationTool::freehand, AppIcons::Glyph::squiggle, I18n::tr(QStringLiteral("Mano libera"))},
        {AnnotationTool::line, AppIcons::Glyph::horizontalRule, I18n::tr(QStringLiteral("Linea"))},
        {AnnotationTool::arrow, AppIcons::Glyph::arrowRight, I18n::tr(QStringLiteral("Freccia"))},
        {AnnotationTool::rect, AppIcons::Glyph::square, I18n::tr(QStringLiteral("Rettangolo"))},
        {AnnotationTool::ellipse, AppIcons::Glyph::circle, I18n::tr(QStringLiteral("Ellisse"))},
        {AnnotationTool::text, AppIcons::Glyph::textField, I18n::tr(QStringLiteral("Testo"))},
    };
    auto *toolGrid = new QGridLayout;
    toolGrid->setSpacing(6);
    for (const auto &[tool, glyph, tooltip] : tools) {
        const int index = int(m_tools.size());
        // The section call drops everything up to the first dot of the tool's text, so a text like
        // "kind.line" would give the object name tool_line.
        QToolButton *button = toggleButton(glyph, tooltip, QStringLiteral("tool_") + toString(tool).section(QLatin1Char('.'), 1));
        button->setFixedSize(40, 40);
        // Five buttons per row: with seven tools, index 4 ends the first row and index 5 lands at
        // row 1, column 0.
        toolGrid->addWidget(button, index / 5, index % 5);
        m_tools << button;
        // Clicking the tool that is already active would uncheck its button, but setTool emits
        // changed even for the same tool, and render checks it again.
        connect(button, &QToolButton::clicked, this, [this, tool] { m_session.setTool(tool); });
    }
    column->addLayout(toolGrid);
    m_hint = ImageEditorControls::hint(QString());
    m_hint->setObjectName(QStringLiteral("toolHint"));
    column->addWidget(m_hint);

    m_mainColor = new ColorRow;
    m_mainColor->setObjectName(QStringLiteral("mainColor"));
    column->addWidget(m_mainColor);
    // Shared by the presets and the picker. The first function edits the style; the second copies
    // the result from the style to the selected element, so the two cannot differ.
    auto setStroke = [this](const QColor &c) {
        m_session._changeStyle([c](AnnotationStyle &s) { s.strokeColor = c; },
                               [](ImageAnnotation &e, const AnnotationStyle &s) { e.color = s.strokeColor; });
    };
    connect(m_mainColor, &ColorRow::presetClicked, this, setStroke);
    // The style is read inside the lambda so that the picker opens on the colour in force at the
    // click, not on the one from construction. The local setStroke is copied in for the same
    // reason of lifetime.
    connect(m_mainColor, &ColorRow::swatchClicked, this,
            [this, setStroke] { pickColor(m_session.style().strokeColor, setStroke); });

    auto pixels = [](int value) { return QString::number(value) + QStringLiteral(" px"); };
    // This range is a starting one; render replaces the upper limit with one that depends on the
    // picture's width.
    m_strokeWidth = new LabeledSlider(I18n::tr(QStringLiteral("Spessore")), 1, 20, pixels);
    m_strokeWidth->setObjectName(QStringLiteral("strokeWidth"));
    column->addWidget(m_strokeWidth);
    changeFromSlider(m_strokeWidth, &AnnotationStyle::strokeWidth, &ImageAnnotation::strokeWidth);

    m_filled = new QCheckBox(I18n::tr(QStringLiteral("Riempimento")));
    m_filled->setObjectName(QStringLiteral("filled"));
    column->addWidget(m_filled);
    // The clicked signal comes from the user and not from setChecked, so render can update the box
    // without starting another style change.
    connect(m_filled, &QCheckBox::clicked, this, [this](bool on) {
        m_session._changeStyle([on](AnnotationStyle &s) { s.filled = on; },
                               [](ImageAnnotation &e, const AnnotationStyle &s) { e.filled = s.filled; });
    });
    m_fillColor = new ColorRow;
    m_fillColor->setObjectName(QStringLiteral("fillColor"));
    column->addWidget(m_fillColor);
    auto setFill = [this](const QColor &c) {
        m_session._changeStyle([c](AnnotationStyle &s) { s.fillColor = c; },
                               [](ImageAnnotation &e, const AnnotationStyle &s) { e.fillColor = s.fillColor; });
    };
    connect(m_fillColor, &ColorRow::presetClicked, this, setFill);
    connect(m_fillColor, &ColorRow::swatchClicked, this,
            [this, setFill] { pickColor(m_session.style().fillColor, setFill); });

    // A single container for the text controls, so render can show or hide the whole group with
    // one call.
    m_textSettings = new QWidget;
    auto *text = new QVBoxLayout(m_textSettings);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(10);
    text->addWidget(new QLabel(I18n::tr(QStringLiteral("Carattere"))));
    m_font = new QComboBox;
    m_font->setObjectName(QStringLiteral("fontFamily"));
    for (const QString &family : fontFamilies) {
        m_font->addItem(family);
        // The font role makes each entry of the list display in its own typeface.
        m_font->setItemData(m_font->count() - 1, QFont(family), Qt::FontRole);
    }
    text->addWidget(m_font);
    // Like clicked, activated fires on a user's choice and not on setCurrentIndex, which keeps
    // render from writing the style back.
    connect(m_font, &QComboBox::activated, this, [this](int index) {
        const QString family = m_font->itemText(index);
        m_session._changeStyle([family](AnnotationStyle &s) { s.fontFamily = family; },
                               [](ImageAnnotation &e, const AnnotationStyle &s) { e.fontFamily = s.fontFamily; });
    });
    m_fontSize = new LabeledSlider(I18n::tr(QStringLiteral("Dimensione testo")), 8, 600, pixels);
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    text->addWidget(m_fontSize);
    changeFromSlider(m_fontSize, &AnnotationStyle::fontSize, &ImageAnnotation::fontSize);

    auto *toggles = new QHBoxLayout;
    toggles->setSpacing(4);
    m_bold = toggleButton(AppIcons::Glyph::bold, I18n::tr(QStringLiteral("Grassetto")), QStringLiteral("bold"));
    m_italic = toggleButton(AppIcons::Glyph::italic, I18n::tr(QStringLiteral("Corsivo")), QStringLiteral("italic"));
    m_underline = toggleButton(AppIcons::Glyph::underline, I18n::tr(QStringLiteral("Sottolineato")),
                               QStringLiteral("underline"));
    // Each row ties a button to the matching member in the style and in the element, so one loop
    // can wire all three flags through member pointers.
    const std::tuple<QToolButton *, bool AnnotationStyle::*, bool ImageAnnotation::*> flags[] = {
        {m_bold, &AnnotationStyle::bold, &ImageAnnotation::bold},
        {m_italic, &AnnotationStyle::italic, &ImageAnnotation::italic},
        {m_underline, &AnnotationStyle::underline, &ImageAnnotation::underline},
    };
    for (const auto &[button, styleFlag, elementFlag] : flags) {
        toggles->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, styleFlag, elementFlag] {
            // Flips the value held in the style instead of reading the button. The render that
            // follows sets the button from the style, so the two agree afterwards.
            m_session._changeStyle([styleFlag](AnnotationStyle &s) { s.*styleFlag = !(s.*styleFlag); },
                                   [styleFlag, elementFlag](ImageAnnotation &e, const AnnotationStyle &s) {
                                       e.*elementFlag = s.*styleFlag;
                                   });
        });
    }
    toggles->addSpacing(10);
    // The order must match the numeric values of AnnotationTextAlign, because render compares the
    // button's index with the current alignment.
    const std::tuple<AnnotationTextAlign, AppIcons::Glyph, QString, QString> aligns[] = {
        {AnnotationTextAlign::left, AppIcons::Glyph::alignLeft, I18n::tr(QStringLiteral("Allinea a sinistra")),
         QStringLiteral("alignLeft")},
        {AnnotationTextAlign::center, AppIcons::Glyph::alignCenter, I18n::tr(QStringLiteral("Allinea al centro")),
         QStringLiteral("alignCenter")},
        {AnnotationTextAlign::right, AppIcons::Glyph::alignRight, I18n::tr(QStringLiteral("Allinea a destra")),
         QStringLiteral("alignRight")},
    };
    for (const auto &[align, glyph, tooltip, name] : aligns) {
        QToolButton *button = toggleButton(glyph, tooltip, name);
        toggles->addWidget(button);
        m_aligns << button;
        // The three buttons are not in an exclusive group; the render triggered by this change
        // checks the chosen one and unchecks the others.
        connect(button, &QToolButton::clicked, this, [this, align] {
            m_session._changeStyle([align](AnnotationStyle &s) { s.textAlignment = align; },
                                   [](ImageAnnotation &e, const AnnotationStyle &s) { e.textAlign = s.textAlignment; });
        });
    }
    toggles->addStretch();
    text->addLayout(toggles);

    m_textBackground = new QCheckBox(I18n::tr(QStringLiteral("Sfondo del testo")));
    m_textBackground->setObjectName(QStringLiteral("textBackground"));
    text->addWidget(m_textBackground);
    connect(m_textBackground, &QCheckBox::clicked, this, [this](bool on) {
        m_session._changeStyle([on](AnnotationStyle &s) { s.textBackground = on; },
                               [](ImageAnnotation &e, const AnnotationStyle &s) { e.textBackground = s.textBackground; });
    });
    m_textBackgroundColor = new ColorRow;
    m_textBackgroundColor->setObjectName(QStringLiteral("textBackgroundColor"));
    text->addWidget(m_textBackgroundColor);
    // Changes the background colour alone. Whether the background is shown is a separate flag, set
    // by the checkbox above.
    auto setBackground = [this](const QColor &c) {
        m_session._changeStyle([c](AnnotationStyle &s) { s.textBackgroundColor = c; },
                               [](ImageAnnotation &e, const AnnotationStyle &s) {
                                   e.textBackgroundColor = s.textBackgroundColor;
                               });
    };
    connect(m_textBackgroundColor, &ColorRow::presetClicked, this, setBackground);
    connect(m_textBackgroundColor, &ColorRow::swatchClicked, this,
            [this, setBackground] { pickColor(m_session.style().textBackgroundColor, setBackground); });
    m_editText = AppButtons::accent(I18n::tr(QStringLiteral("Modifica testo")),
                                    AppIcons::icon(AppIcons::Glyph::pencil, AppTheme::onHeaderColor(), 18));
    m_editText->setObjectName(QStringLiteral("editText"));
    m_editText->setCursor(Qt::PointingHandCursor);
    text->addWidget(m_editText);
    // The panel does not open the text prompt itself; it passes the request on to whoever listens
    // to its signal.
    connect(m_editText, &QPushButton::clicked, this, &DrawPanel::editTextRequested);
    column->addWidget(m_textSettings);

    column->addSpacing(6);
    column->addWidget(ImageEditorControls::sectionTitle(I18n::tr(QStringLiteral("Dimensioni"))));
    m_size = new OutputWidthSection(false);
    column->addWidget(m_size);
    connect(m_size, &OutputWidthSection::widthTextChanged, this, &DrawPanel::widthTextChanged);
    column->addWidget(ImageEditorControls::hint(I18n::tr(
        QStringLiteral("Disegni e testi vengono uniti all'immagine quando torni a «Ritaglia e regola» o applichi "
                       "le modifiche."))));
    column->addStretch();

    // This is the one refresh path for the style and tool controls. The session's canvasChanged is
    // left unconnected, so a growing stroke or a moving element does not refresh the panel at each
    // mouse step.
    connect(&m_session, &DrawSession::changed, this, &DrawPanel::render);
    render();
}

// Takes in a new base picture or, with a null size, the lack of one.
void DrawPanel::setPicture(std::optional<QSize> size, const QString &widthText)
{
    // Stored before the render call below, which derives the slider limits from it.
    m_pictureSize = size;
    m_size->render(size, widthText);
    render();
}

// A drag makes one history step at its start; a click or key on the slider is a step of its own.
void DrawPanel::changeFromSlider(LabeledSlider *slider, double AnnotationStyle::*styleValue,
                                 double ImageAnnotation::*elementValue)
{
    // Without a selection there is no element to restore, and style values are not part of the
    // history, so no step is taken.
    connect(slider, &LabeledSlider::dragStarted, this, [this] {
        if (m_session.selected())
            m_session._pushUndo();
    });
    connect(slider, &LabeledSlider::valueChanged, this, [this, slider, styleValue, elementValue](int value) {
        m_session._changeStyle([styleValue, value](AnnotationStyle &s) { s.*styleValue = value; },
                               [styleValue, elementValue](ImageAnnotation &e, const AnnotationStyle &s) {
                                   e.*elementValue = s.*styleValue;
                               },
                               !slider->slider()->isSliderDown());
    });
}

// Asks for a colour and hands the answer to apply, which works on whatever is selected when the
// answer arrives, not when the question was asked.
void DrawPanel::pickColor(QColor current, std::function<void(const QColor &)> apply)
{
    // The lambda captures nothing on purpose: captures would die with the temporary lambda at the
    // first suspension, while parameters are copied into the coroutine's frame and outlast it.
    runUserAction([](DrawPanel *panel, QColor current, std::function<void(const QColor &)> apply) -> QCoro::Task<> {
        // The panel may be destroyed while the picker is open. The apply function holds a plain
        // pointer to the panel, so it may run only after this guard has been checked.
        QPointer<DrawPanel> alive(panel);
        QCoro::Task<std::optional<QColor>> picking = panel->m_prompts.pickColor(current, panel);
        const std::optional<QColor> picked = co_await std::move(picking);
        // No answer and the transparent "no colour" answer both leave the colour as it is.
        if (alive && picked && picked->alpha() > 0)
            apply(*picked);
    }(this, current, std::move(apply)));
}

// Copies the session's state into the widgets and changes nothing in the session. It runs after
// each changed signal, so it has to cope with being called often and in any state.
void DrawPanel::render()
{
    const AnnotationStyle &style = m_session.style();
    const AnnotationTool tool = m_session.tool();
    const ImageAnnotation *selected = m_session.selected();
    const bool textContext = m_session.textContext();
    for (qsizetype i = 0; i < m_tools.size(); ++i)
        m_tools[i]->setChecked(int(i) == int(tool));

    if (tool == AnnotationTool::text)
        m_hint->setText(I18n::tr(QStringLiteral("Fai clic sull'immagine dove vuoi inserire il testo. Doppio clic su un "
                                                "testo per modificarlo.")));
    else if (tool == AnnotationTool::select)
        m_hint->setText(I18n::tr(QStringLiteral("Fai clic su un elemento per selezionarlo, trascinalo per spostarlo. "
                                                "Canc per eliminarlo.")));
    else
        m_hint->setText(I18n::tr(QStringLiteral("Trascina sull'immagine per disegnare.")));

    // Text and strokes share strokeColor, so one row serves both and just its label changes.
    m_mainColor->render(textContext ? I18n::tr(QStringLiteral("Colore del testo")) : I18n::tr(QStringLiteral("Colore")),
                        style.strokeColor);

    // Before a picture is decoded, a side of 1000 stands in, which gives limits of 67 for the
    // stroke and 333 for the font size.
    const double w = m_pictureSize ? m_pictureSize->width() : 1000;
    const double h = m_pictureSize ? m_pictureSize->height() : 1000;
    m_strokeWidth->setVisible(!textContext);
    // The limit grows with the picture within 20 to 200: a width of 1500 gives 100, 200 gives 20
    // and 4000 gives 200. It is set before the value so that the value meets the current limits.
    m_strokeWidth->setRange(1, int(std::lround(std::clamp(w / 15, 20.0, 200.0))));
    m_strokeWidth->setValue(style.strokeWidth);

    auto isShape = [](AnnotationTool t) { return t == AnnotationTool::rect || t == AnnotationTool::ellipse; };
    // The selected element counts as well as the tool, so fill controls also appear in select mode
    // when a rectangle or ellipse is picked.
    const bool shape = isShape(tool) || (selected && isShape(selected->tool));
    m_filled->setVisible(shape);
    m_filled->setChecked(style.filled);
    m_fillColor->setVisible(shape && style.filled);
    m_fillColor->render(I18n::tr(QStringLiteral("Colore riempimento")), style.fillColor);

    m_textSettings->setVisible(textContext);
    {
        const QSignalBlocker blocker(m_font);
        // A family that is not in the list shows the first entry, while the style keeps its own
        // name until the user picks another.
        const int index = fontFamilies.indexOf(style.fontFamily);
        m_font->setCurrentIndex(index >= 0 ? index : 0);
    }
    // A third of the height, kept within 60 to 600: a height of 900 gives 300, and 90 gives 60.
    m_fontSize->setRange(8, int(std::lround(std::clamp(h / 3, 60.0, 600.0))));
    m_fontSize->setValue(style.fontSize);
    m_bold->setChecked(style.bold);
    m_italic->setChecked(style.italic);
    m_underline->setChecked(style.underline);
    for (qsizetype i = 0; i < m_aligns.size(); ++i)
        m_aligns[i]->setChecked(int(i) == int(style.textAlignment));
    m_textBackground->setChecked(style.textBackground);
    m_textBackgroundColor->setVisible(style.textBackground);
    m_textBackgroundColor->render(I18n::tr(QStringLiteral("Colore sfondo")), style.textBackgroundColor);
    // Unlike the rest of the text settings, this needs a selected text; the text tool alone has
    // nothing to edit.
    m_editText->setVisible(selected && selected->tool == AnnotationTool::text);
}
