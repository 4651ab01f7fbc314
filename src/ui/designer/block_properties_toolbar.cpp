// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/block_properties_toolbar.h"

#include "core/designer/block_style.h"
#include "core/foundation/log.h"
#include "core/foundation/off_thread.h"
#include "core/l10n/i18n.h"
#include "core/state/builder_notifier.h"
#include "ui/designer/designer_dialogs.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/editor_colors.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/user_action.h"

#include <algorithm>
#include <cmath>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>

using namespace BlockStyle;

namespace {

// Shows the properties of one block in controls chosen by its type. rebuild() discards the old
// controls, makes new ones through small factories that register them by key, and ends in
// render(), which later also runs alone to refresh them in place. Edits go straight to the
// document through m_writer. Picking and cropping a picture are coroutines that replace the
// controls with a spinner while they work, so a pointer to a control must not be kept across their
// waits.
const QStringList fontNames{QStringLiteral("Arial"), QStringLiteral("Helvetica"), QStringLiteral("Times New Roman"),
                            QStringLiteral("Courier New"), QStringLiteral("Verdana"), QStringLiteral("Georgia")};
// Attached to the entries as int, which tells the dropdown to write a number. The list must keep
// 14, the size render() falls back to.
const QList<int> buttonSizes{10, 12, 14, 16, 18, 20, 24, 28, 32};
// In pixels; wider pictures are scaled down to it before they are stored as JPEG.
constexpr int pictureWidthLimit = 1200;

QString numberText(double value)
{
    // The 'g' format drops needless zeros: 300.0 becomes "300" and 12.5 stays "12.5".
    return QString::number(value, 'g', 12);
}

// A swatch for a colour button: the colour, or for a text colour a white box with a T in it.
QIcon swatch(QRgb color, bool isText)
{
    // At ratio 2 this gives 20 x 20 units, the icon size of the colour buttons. The box starts one
    // unit in, which leaves room for its outline.
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::color(AppColors::floatingLine), 1));
    painter.setBrush(isText ? QColor(Qt::white) : QColor::fromRgba(color));
    painter.drawRoundedRect(QRectF(1, 1, 18, 18), 4, 4);
    if (isText) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(14);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(color));
        painter.drawText(QRectF(1, 1, 18, 18), Qt::AlignCenter, QStringLiteral("T"));
    }
    return QIcon(pixmap);
}

}

BlockPropertiesToolbar::BlockPropertiesToolbar(BuilderNotifier &builder, DesignerDialogs &dialogs, const QString &blockId,
                                               QWidget *parent)
    : QFrame(parent)
    , m_writer(builder, blockId)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("blockPropertiesToolbar"));
    // The selectors begin with the frame's object name, which limits the rules to this toolbar;
    // renaming the frame would switch them off.
    setStyleSheet(QStringLiteral(
        "QFrame#blockPropertiesToolbar { background: %1; border-radius: 8px; }"
        "QFrame#blockPropertiesToolbar QLabel { color: white; background: transparent; }"
        "QFrame#blockPropertiesToolbar QLineEdit { background: white; color: %2; border: none; border-radius: 4px; padding: 2px 4px; }"
        "QFrame#blockPropertiesToolbar QComboBox { background: white; color: %2; border: none; border-radius: 4px; padding: 2px 6px; }"
        "QFrame#blockPropertiesToolbar QComboBox QAbstractItemView { background: white; color: %2; }"
        "QFrame#blockPropertiesToolbar QToolButton { background: %3; border: none; border-radius: 4px; padding: 3px; }"
        "QFrame#blockPropertiesToolbar QToolButton:checked { background: white; }"
        "QFrame#blockPropertiesToolbar QCheckBox { color: white; }"
        "QFrame#blockPropertiesToolbar QLabel[badge=\"true\"] { background: %4; border-radius: 4px; padding: 1px 6px; }")
                      .arg(AppTheme::css(AppTheme::color(AppColors::designerAccent, this)),
                           AppTheme::css(AppTheme::color(AppColors::floatingBoxText)),
                           AppTheme::css(AppTheme::color(AppColors::floatingToolFill)),
                           AppTheme::css(AppTheme::color(AppColors::floatingBadgeFill))));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 28, 8); // room on the right for the close mark
    // A change refreshes the controls in place. Rebuilding here would destroy the field being
    // typed in, since each key typed there is written to the document.
    connect(&builder, &Notifier::changed, this, &BlockPropertiesToolbar::render);
    rebuild();
}

// The flag is set first because rebuild() reads it to choose between the spinner and the controls.
// Both directions rebuild, so when the work ends the controls start from the values stored by
// then.
void BlockPropertiesToolbar::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

void BlockPropertiesToolbar::rebuild()
{
    // This destroys the controls along with their container, so the collections pointing to them
    // must be emptied before anything looks a control up.
    delete m_content;
    m_content = nullptr;
    m_controls.clear();
    m_valueLabels.clear();
    m_sizeControls.clear();
    const std::optional<MailBlock> block = m_writer.block();
    if (!block) {
        hide();
        return;
    }
    m_content = new QWidget;
    // The layout makes the toolbar the owner of the container. It has to exist before the build
    // methods, which put their own layout on it.
    layout()->addWidget(m_content);
    if (m_busy) {
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        auto *spinner = new BusySpinner;
        spinner->setObjectName(QStringLiteral("pictureBusy"));
        row->addWidget(spinner, 0, Qt::AlignCenter);
        // No controls are registered while busy, so there is nothing for render() to fill.
        return;
    }
    const QString &type = block->type();
    if (type == BlockType::image)
        buildImage(*block);
    else if (type == BlockType::button)
        buildButton(*block);
    else if (type == BlockType::spacer)
        buildSpacer(*block);
    else if (type == BlockType::columns)
        buildColumns(*block);
    // Set to the value render() is about to work out, so that it does not refill size fields which
    // were filled from the same block a moment ago.
    m_sizeShown = !flag(*block, "fullWidth", false);
    render();
}

// The text is set here and, apart from width and height, never again by render(): the cursor and
// half-typed text survive the changes that typing itself causes. A new text from elsewhere shows
// after a rebuild.
QLineEdit *BlockPropertiesToolbar::textField(const char *key, const QString &label, const QString &text, int width,
                                             bool isNumber, double numberDefault)
{
    auto *field = new QLineEdit(text);
    field->setCursorPosition(0); // the start of a long text (an address) shows
    field->setObjectName(QString::fromLatin1(key));
    field->setPlaceholderText(label);
    field->setToolTip(label);
    field->setFixedWidth(width);
    if (isNumber)
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The handler outlives this call, so it keeps its own copy of the key.
    const std::string name = key;
    // textEdited comes from typing and not from setText(), so refilling a field in render() writes
    // nothing.
    connect(field, &QLineEdit::textEdited, this, [this, name, isNumber, numberDefault](const QString &typed) {
        if (!isNumber) {
            m_writer.write(name.c_str(), Json::str(typed));
            return;
        }
        bool ok = false;
        const double value = typed.trimmed().toDouble(&ok);
        // Unlike a bad number in the design panel, one here writes the default: emptying the width
        // field stores 300 while the field itself stays empty.
        m_writer.write(name.c_str(), ok && std::isfinite(value) ? value : numberDefault);
    });
    m_controls.insert(field->objectName(), field);
    return field;
}

// Entries are pairs of the stored value and the text shown for it. The current entry is left to
// render().
QComboBox *BlockPropertiesToolbar::dropdown(const char *key, const QList<std::pair<QString, QString>> &entries)
{
    auto *box = new QComboBox;
    box->setObjectName(QString::fromLatin1(key));
    box->setFocusPolicy(Qt::NoFocus);
    for (const auto &[value, shown] : entries)
        box->addItem(shown, value);
    const std::string name = key;
    connect(box, &QComboBox::activated, this, [this, box, name](int index) {
        const QVariant value = box->itemData(index);
        // The type of the item data decides the type stored: the font size entry "16 px" carries
        // the int 16 and is written as a number, while an alignment is written as text.
        if (value.typeId() == QMetaType::Int)
            m_writer.write(name.c_str(), double(value.toInt()));
        else
            m_writer.write(name.c_str(), Json::str(value.toString()));
    });
    m_controls.insert(box->objectName(), box);
    return box;
}

// The button has no icon until render() paints the stored colour as a swatch.
QToolButton *BlockPropertiesToolbar::colorButton(const char *key, const QString &tooltip, bool isText)
{
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(key));
    button->setToolTip(tooltip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(20, 20));
    button->setProperty("isText", isText);
    const std::string name = key;
    connect(button, &QToolButton::clicked, this, [this, name] {
        QCoro::Task<> picking = m_writer.pickColor(name, m_dialogs, this);
        runUserAction(std::move(picking));
    });
    m_controls.insert(button->objectName(), button);
    return button;
}

// The clicked signal carries the state after the click, and setChecked() does not emit it, so
// render() can set the state without writing.
QToolButton *BlockPropertiesToolbar::toggle(const char *key, int glyph, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(key));
    button->setToolTip(tooltip);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Kept so that render() can paint the same glyph again in the colour of the on or off state.
    button->setProperty("glyph", glyph);
    const std::string name = key;
    // A tap writes the opposite of what is shown.
    connect(button, &QToolButton::clicked, this, [this, name](bool checked) { m_writer.write(name.c_str(), checked); });
    m_controls.insert(button->objectName(), button);
    return button;
}

// The key here is a name for looking the button up, not a property of the block; the caller
// connects the click.
QToolButton *BlockPropertiesToolbar::iconButton(const QString &key, int glyph, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(AppIcons::icon(AppIcons::Glyph(glyph), Qt::white, 18));
    m_controls.insert(key, button);
    return button;
}

// An empty label gives the wide form, with a bar of 150 and the value drawn as a badge; with a
// label the bar is 90 wide and the value is plain.
QWidget *BlockPropertiesToolbar::slider(const char *key, const QString &label, const QString &tooltip, int minimum,
                                        int maximum)
{
    auto *box = new QWidget;
    box->setToolTip(tooltip);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (!label.isEmpty()) {
        auto *title = new QLabel(label);
        title->setTextFormat(Qt::PlainText);
        row->addWidget(title);
    }
    // The slider receives the writer and the key, so no handler is connected here.
    auto *bar = new PropertySlider(m_writer, key, minimum, maximum);
    bar->setObjectName(QString::fromLatin1(key));
    bar->setFixedWidth(label.isEmpty() ? 150 : 90);
    row->addWidget(bar);
    auto *value = new QLabel;
    value->setTextFormat(Qt::PlainText);
    value->setProperty("badge", label.isEmpty());
    value->setMinimumWidth(36);
    row->addWidget(value);
    m_controls.insert(bar->objectName(), bar);
    // Registered under the slider's own key, which lets render() update the bar and its value
    // together.
    m_valueLabels.insert(bar->objectName(), value);
    return box;
}

void BlockPropertiesToolbar::buildImage(const MailBlock &block)
{
    auto *flow = new FlowLayout(m_content, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *pick = iconButton(QStringLiteral("pickImage"), int(AppIcons::Glyph::image), I18n::tr(QStringLiteral("Scegli dal computer")));
    connect(pick, &QToolButton::clicked, this, [this] {
        QCoro::Task<> picking = pickImageFile();
        runUserAction(std::move(picking));
    });
    auto *crop = iconButton(QStringLiteral("cropImage"), int(AppIcons::Glyph::crop), I18n::tr(QStringLiteral("Modifica immagine")));
    connect(crop, &QToolButton::clicked, this, [this] {
        // The address is read at the click, as it may have changed since the toolbar was built. If
        // the block is gone an empty address is passed on, for which cropImage() opens no editor.
        const std::optional<MailBlock> current = m_writer.block();
        QCoro::Task<> editing = cropImage(current ? text(*current, "url") : QString());
        runUserAction(std::move(editing));
    });
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    actionRow->addWidget(pick);
    actionRow->addWidget(crop);
    flow->addWidget(actions);
    flow->addWidget(textField("url", QStringLiteral("URL"), text(block, "url"), 150, false));

    auto *fullWidth = new QCheckBox(QStringLiteral("100%"));
    fullWidth->setObjectName(QStringLiteral("fullWidth"));
    fullWidth->setFocusPolicy(Qt::NoFocus);
    // clicked is not emitted by setChecked(), so the refresh in render() causes no write.
    connect(fullWidth, &QCheckBox::clicked, this, [this](bool on) { m_writer.write("fullWidth", on); });
    m_controls.insert(fullWidth->objectName(), fullWidth);
    flow->addWidget(fullWidth);

    // Each default appears twice and must agree: 300 is shown when no width is stored, and 300 is
    // written for text that is no number. render() uses the same pair, 300 and 150, when it
    // refills the fields.
    auto *width = textField("width", I18n::tr(QStringLiteral("Largh.")), numberText(number(block, "width", 300)), 60, true, 300);
    auto *height = textField("height", I18n::tr(QStringLiteral("Alt.")), numberText(number(block, "height", 150)), 60, true, 150);
    auto *align = dropdown("align", {{QStringLiteral("left"), I18n::tr(QStringLiteral("Sx"))},
                                     {QStringLiteral("center"), I18n::tr(QStringLiteral("Centro"))},
                                     {QStringLiteral("right"), I18n::tr(QStringLiteral("Dx"))}});
    // render() hides these three while the picture takes the full width. The pointers are valid
    // until the next rebuild(), which clears the list.
    m_sizeControls = {width, height, align};
    for (QWidget *control : m_sizeControls)
        flow->addWidget(control);
    flow->addWidget(dropdown("boxFit", {{QStringLiteral("cover"), I18n::tr(QStringLiteral("Copri (Cover)"))},
                                        {QStringLiteral("contain"), I18n::tr(QStringLiteral("Contieni"))},
                                        {QStringLiteral("fill"), I18n::tr(QStringLiteral("Riempi"))}}));
    flow->addWidget(textField("alt", I18n::tr(QStringLiteral("Alt Text")), text(block, "alt"), 100, false));
    flow->addWidget(textField("link", I18n::tr(QStringLiteral("Link")), text(block, "link"), 120, false));
}

void BlockPropertiesToolbar::buildButton(const MailBlock &block)
{
    auto *flow = new FlowLayout(m_content, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *labelBox = new QWidget;
    auto *labelRow = new QHBoxLayout(labelBox);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(4);
    auto *symbol = new QLabel;
    symbol->setPixmap(AppIcons::pixmap(AppIcons::Glyph::smartButton, Qt::white, 18));
    labelRow->addWidget(symbol);
    // The default label is merely shown; nothing is stored until the user types.
    labelRow->addWidget(textField("label", I18n::tr(QStringLiteral("Testo")),
                                  text(block, "label", I18n::tr(QStringLiteral("Clicca Qui"))), 120, false));
    flow->addWidget(labelBox);
    flow->addWidget(textField("url", I18n::tr(QStringLiteral("Link (URL)")), text(block, "url"), 140, false));
    flow->addWidget(dropdown("align", {{QStringLiteral("left"), I18n::tr(QStringLiteral("Sinistra"))},
                                       {QStringLiteral("center"), I18n::tr(QStringLiteral("Centro"))},
                                       {QStringLiteral("right"), I18n::tr(QStringLiteral("Destra"))}}));
    flow->addWidget(colorButton("bgColor", I18n::tr(QStringLiteral("Colore Sfondo")), false));
    flow->addWidget(colorButton("textColor", I18n::tr(QStringLiteral("Colore Testo")), true));
    QList<std::pair<QString, QString>> fonts;
    for (const QString &name : fontNames)
        fonts.append({name, name});
    flow->addWidget(dropdown("fontFamily", fonts));
    // Starts empty because dropdown() takes pairs of texts, while sizes need int data. The handler
    // reads the data when an entry is chosen, so entries added afterwards work alike.
    auto *sizes = dropdown("fontSize", {});
    for (int size : buttonSizes)
        sizes->addItem(QString::number(size) + QStringLiteral(" px"), size);
    flow->addWidget(sizes);
    auto *toggles = new QWidget;
    auto *toggleRow = new QHBoxLayout(toggles);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(4);
    toggleRow->addWidget(toggle("isBold", int(AppIcons::Glyph::bold), I18n::tr(QStringLiteral("Grassetto"))));
    toggleRow->addWidget(toggle("isItalic", int(AppIcons::Glyph::italic), I18n::tr(QStringLiteral("Corsivo"))));
    toggleRow->addWidget(toggle("isUnderline", int(AppIcons::Glyph::underline), I18n::tr(QStringLiteral("Sottolineato"))));
    flow->addWidget(toggles);
    flow->addWidget(slider("btnPaddingV", I18n::tr(QStringLiteral("Pad. V:")),
                           I18n::tr(QStringLiteral("Padding Verticale: spazio tra il testo e il bordo superiore/inferiore del pulsante")), 2, 50));
    flow->addWidget(slider("btnPaddingH", I18n::tr(QStringLiteral("Pad. O:")),
                           I18n::tr(QStringLiteral("Padding Orizzontale: spazio tra il testo e il bordo laterale del pulsante")), 4, 80));
    flow->addWidget(slider("borderRadius", I18n::tr(QStringLiteral("Raggio:")),
                           I18n::tr(QStringLiteral("Raggio curvatura angoli del pulsante")), 0, 50));
}

// Takes nothing from the block: rebuild() calls render() next, and that fills in the height.
void BlockPropertiesToolbar::buildSpacer(const MailBlock &)
{
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *symbol = new QLabel;
    symbol->setPixmap(AppIcons::pixmap(AppIcons::Glyph::spaceBar, Qt::white, 18));
    row->addWidget(symbol);
    auto *title = new QLabel(I18n::tr(QStringLiteral("Altezza (px):")));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    row->addWidget(title);
    // The title stands apart in bold, so the slider gets an empty label and with it the wide form.
    row->addWidget(slider("height", QString(), QString(), 5, 100));
    row->addStretch(1);
}

// Like the spacer, it leaves the values to render(). The slider names must match the keys used
// there, since a lookup that finds nothing is silently skipped.
void BlockPropertiesToolbar::buildColumns(const MailBlock &)
{
    auto *flow = new FlowLayout(m_content, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *titleBox = new QWidget;
    auto *titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto *symbol = new QLabel;
    symbol->setPixmap(AppIcons::pixmap(AppIcons::Glyph::columns, Qt::white, 18));
    titleRow->addWidget(symbol);
    titleRow->addWidget(new QLabel(I18n::tr(QStringLiteral("Colonne"))));
    flow->addWidget(titleBox);
    auto *alignBox = new QWidget;
    auto *alignRow = new QHBoxLayout(alignBox);
    alignRow->setContentsMargins(0, 0, 0, 0);
    alignRow->addWidget(new QLabel(I18n::tr(QStringLiteral("Allineamento:"))));
    alignRow->addWidget(dropdown("vAlign", {{QStringLiteral("top"), I18n::tr(QStringLiteral("Alto"))},
                                            {QStringLiteral("center"), I18n::tr(QStringLiteral("Centro"))},
                                            {QStringLiteral("bottom"), I18n::tr(QStringLiteral("Basso"))}}));
    flow->addWidget(alignBox);
    flow->addWidget(slider("colGap", I18n::tr(QStringLiteral("Distanza Colonne:")),
                           I18n::tr(QStringLiteral("Distanza / Spazio orizzontale tra le due colonne")), 0, 60));
    flow->addWidget(slider("colMarginH", I18n::tr(QStringLiteral("Margine Oriz.:")),
                           I18n::tr(QStringLiteral("Margine Orizzontale: spazio laterale del contenuto di ciascuna colonna")), 0, 50));
    flow->addWidget(slider("colMarginV", I18n::tr(QStringLiteral("Margine Vert.:")),
                           I18n::tr(QStringLiteral("Margine Verticale: spazio sopra e sotto il contenuto di ciascuna colonna")), 0, 50));
}

// Refreshes existing controls from the stored block and fills in a default where a key is missing.
// The defaults are for display; none is written back.
void BlockPropertiesToolbar::render()
{
    const std::optional<MailBlock> block = m_writer.block();
    if (!block) {
        hide();
        return;
    }
    // The controls are gone while the spinner shows; the rebuild at the end of the work calls this
    // method again.
    if (m_busy)
        return;
    // Selects the entry for a stored value. One that is not on the list shows the fallback's entry
    // and stays stored: a font size of 15 shows as "14 px" until the user picks another.
    const auto choose = [this](const QString &key, const QVariant &value, const QVariant &fallback) {
        auto *box = qobject_cast<QComboBox *>(m_controls.value(key));
        if (!box)
            return;
        int index = box->findData(value);
        if (index < 0)
            index = box->findData(fallback);
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(index);
    };
    // The bar gets the stored number as it is and the label its rounded form, so 12.5 reads
    // "13px". The label does not follow the slider's range: 70 on a slider up to 50 still reads
    // "70px".
    const auto sliderShows = [this, &block](const QString &key, double stored) {
        if (auto *bar = qobject_cast<PropertySlider *>(m_controls.value(key)))
            bar->display(stored);
        if (QLabel *label = m_valueLabels.value(key))
            label->setText(QString::number(std::llround(stored)) + QStringLiteral("px"));
    };
    const QString &type = block->type();
    if (type == BlockType::image) {
        const bool full = flag(*block, "fullWidth", false);
        if (auto *box = qobject_cast<QCheckBox *>(m_controls.value(QStringLiteral("fullWidth")))) {
            const QSignalBlocker quiet(box);
            box->setChecked(full);
        }
        // m_sizeShown still holds the state of the previous run, so this is true just at the
        // change from full width to a set size. In later runs the fields are left to the user's
        // typing.
        if (!full && !m_sizeShown) {
            // Shown again: the size fields are made anew from the stored values.
            if (auto *w = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("width"))))
                w->setText(numberText(number(*block, "width", 300)));
            if (auto *h = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("height"))))
                h->setText(numberText(number(*block, "height", 150)));
        }
        // Must follow the test above, which needs the old state.
        m_sizeShown = !full;
        for (QWidget *control : std::as_const(m_sizeControls))
            control->setVisible(!full);
        choose(QStringLiteral("align"), text(*block, "align", QStringLiteral("center")), QStringLiteral("center"));
        choose(QStringLiteral("boxFit"), text(*block, "boxFit", QStringLiteral("cover")), QStringLiteral("cover"));
    } else if (type == BlockType::button) {
        choose(QStringLiteral("align"), text(*block, "align", QStringLiteral("center")), QStringLiteral("center"));
        const QString font = text(*block, "fontFamily", QStringLiteral("Arial"));
        choose(QStringLiteral("fontFamily"), font, QStringLiteral("Arial"));
        const double size = number(*block, "fontSize", 14);
        // The value must be an int to match the item data. A fraction is cut off, so 16.8 selects
        // 16, and an infinite or undefined number, which cannot be converted to int, becomes 14.
        choose(QStringLiteral("fontSize"), std::isfinite(size) ? int(size) : 14, 14);
        if (auto *bg = qobject_cast<QToolButton *>(m_controls.value(QStringLiteral("bgColor")))) {
            // A missing colour gives 0, whose alpha is 0, and a stored transparent colour is
            // treated alike: the swatch shows the default of the button. The text colour below
            // follows the same rule.
            const QRgb color = BlockStyle::color(*block, "bgColor", 0);
            bg->setIcon(swatch(qAlpha(color) ? color : BlockDefaults::buttonBackground, false));
        }
        if (auto *fg = qobject_cast<QToolButton *>(m_controls.value(QStringLiteral("textColor")))) {
            const QRgb color = BlockStyle::color(*block, "textColor", 0);
            fg->setIcon(swatch(qAlpha(color) ? color : BlockDefaults::buttonText, true));
        }
        // A button block without these keys counts as bold, but neither italic nor underlined.
        const std::pair<const char *, bool> toggles[] = {{"isBold", true}, {"isItalic", false}, {"isUnderline", false}};
        for (const auto &[key, fallback] : toggles) {
            auto *button = qobject_cast<QToolButton *>(m_controls.value(QString::fromLatin1(key)));
            if (!button)
                continue;
            const bool on = flag(*block, key, fallback);
            const QSignalBlocker quiet(button);
            button->setChecked(on);
            button->setIcon(AppIcons::icon(AppIcons::Glyph(button->property("glyph").toInt()),
                                           on ? AppTheme::color(AppColors::floatingToggleOn) : QColor(Qt::white), 18));
        }
        // NaN marks a missing "btnPadding", which no stored 0 could be confused with. Each
        // direction takes its own key first, then "btnPadding", then 12 or 24: with btnPadding 10
        // and btnPaddingV 6 the sliders show 6 and 10.
        const double legacy = number(*block, "btnPadding", std::nan(""));
        sliderShows(QStringLiteral("btnPaddingV"), number(*block, "btnPaddingV", std::isnan(legacy) ? 12 : legacy));
        sliderShows(QStringLiteral("btnPaddingH"), number(*block, "btnPaddingH", std::isnan(legacy) ? 24 : legacy));
        sliderShows(QStringLiteral("borderRadius"), number(*block, "borderRadius", 5));
    } else if (type == BlockType::spacer) {
        sliderShows(QStringLiteral("height"), number(*block, "height", 20));
    } else if (type == BlockType::columns) {
        choose(QStringLiteral("vAlign"), text(*block, "vAlign", QStringLiteral("top")), QStringLiteral("top"));
        sliderShows(QStringLiteral("colGap"), number(*block, "colGap", 16));
        sliderShows(QStringLiteral("colMarginH"), number(*block, "colMarginH", 8));
        sliderShows(QStringLiteral("colMarginV"), number(*block, "colMarginV", 8));
    }
}

bool BlockPropertiesToolbar::isPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    // The data must be set before open(), because QBuffer refuses new data while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Checks the format and the size without decoding the pixels. A format whose reader cannot
    // tell the size beforehand is refused as well.
    return reader.canRead() && reader.size().isValid();
}

// Runs away from the interface thread when called by pickImageFile(), so it must touch no widget
// or member, and it paints on a QImage rather than a QPixmap.
QByteArray BlockPropertiesToolbar::resizeAndConvertToJpg(const QByteArray &bytes)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return bytes;
    if (image.width() > pictureWidthLimit) {
        // Keeps the proportions: 4000 x 3000 becomes 1200 wide and 3000 * 1200 / 4000 = 900 high.
        // The double keeps the fraction for rounding.
        const int height = int(std::lround(double(image.height()) * pictureWidthLimit / image.width()));
        // A strip of 5000 x 1 would round to a height of 0 and give an empty picture, hence the
        // minimum of 1.
        image = image.scaled(pictureWidthLimit, std::max(1, height), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // Comes after the scaling, so the smaller picture is the one repainted.
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: see-through parts become white, as on the e-mail's page.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Throwing keeps a half-written picture from being returned as a good one.
    if (!image.save(&buffer, "JPEG", 85))
        throw std::runtime_error("the picture could not be written as JPEG");
    return jpeg;
}

QCoro::Task<> BlockPropertiesToolbar::pickImageFile()
{
    // The toolbar can be destroyed while the coroutine waits. The pointer then becomes null, so it
    // must be tested after each wait before a member is used.
    QPointer<BlockPropertiesToolbar> self(this);
    QCoro::Task<std::optional<QString>> choosing = m_dialogs.pickPictureFile(this);
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path || !self)
        co_return;
    // Starts after the choice, so cancelling the dialog leaves the controls as they were. From
    // here on the code must reach the end of the method, where the spinner is taken away.
    setBusy(true);
    try {
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        file.close();
        QString value;
        // Judged by content and before the name is looked at, so a text file called "photo.gif" is
        // turned away too. The value then stays empty and nothing is written.
        if (!isPicture(bytes)) {
            AppNotify::error(I18n::tr(QStringLiteral("Il file scelto non è un'immagine.")));
        } else if (path->toLower().endsWith(QLatin1String(".gif"))) {
            // A GIF is stored byte for byte, without the width limit, as converting it to JPEG
            // would lose any animation.
            value = QStringLiteral("data:image/gif;base64,") + QString::fromLatin1(bytes.toBase64());
        } else {
            // Captures the bytes by value and not the toolbar, which may be gone before the work
            // is finished.
            auto shrink = [bytes] { return resizeAndConvertToJpg(bytes); };
            QCoro::Task<QByteArray> shrinking = awaitOffThread(std::move(shrink));
            const QByteArray jpeg = co_await std::move(shrinking);
            value = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
        }
        // Has to come before setBusy(false): the address field takes its text while it is being
        // built, so a later write would leave the old address on show.
        if (self && !value.isEmpty())
            m_writer.write("url", Json::str(value));
    } catch (const std::exception &error) {
        // An exception goes to the log and ends here, so the busy state is still taken back below.
        Log::dev(QStringLiteral("Errore caricamento immagine: ") + QString::fromUtf8(error.what()));
    }
    if (self) {
        setBusy(false);
        // Sent after the rebuild, so a receiver finds the toolbar out of its busy state.
        Q_EMIT pictureActionFinished();
    }
}

// The address is passed by value because the coroutine needs its own copy for as long as it waits.
QCoro::Task<> BlockPropertiesToolbar::cropImage(QString url)
{
    QPointer<BlockPropertiesToolbar> self(this);
    setBusy(true);
    try {
        QByteArray bytes;
        if (url.startsWith(QLatin1String("data:image"))) {
            // The data is what follows the last comma: "data:image/png;base64,AAAA" gives "AAAA".
            // Without a comma the whole text is decoded, and its colon, which is not Base64, makes
            // that fail.
            const auto decoded = QByteArray::fromBase64Encoding(url.mid(url.lastIndexOf(QLatin1Char(',')) + 1).toLatin1(),
                                                                 QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                throw std::runtime_error("the picture's data is not Base64");
            bytes = *decoded;
        } else if (url.startsWith(QLatin1String("http"))) {
            // The prefix test matches https addresses too. Any other kind of address leaves the
            // bytes empty, and the method ends without opening the editor.
            QCoro::Task<QByteArray> fetching = m_dialogs.fetchPicture(url);
            bytes = co_await std::move(fetching);
        }
        // The toolbar may have gone during the download, and both m_dialogs and the parent passed
        // to the editor depend on it.
        if (self && !bytes.isEmpty()) {
            QCoro::Task<std::optional<QByteArray>> editing = m_dialogs.editPicture(bytes, this);
            const std::optional<QByteArray> edited = co_await std::move(editing);
            // No result means there is nothing to store, and the block keeps its picture. The
            // toolbar is tested again because the editor may have been open for long.
            if (self && edited)
                m_writer.write("url", Json::str(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(edited->toBase64())));
        }
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Errore crop immagine: ") + QString::fromUtf8(error.what()));
    }
    if (self) {
        // Also reached when nothing was edited or an error was logged, so the controls come back
        // in those cases too.
        setBusy(false);
        Q_EMIT pictureActionFinished();
    }
}
