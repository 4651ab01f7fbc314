// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/block_design_panel.h"

#include "core/designer/block_style.h"
#include "core/l10n/i18n.h"
#include "core/state/builder_notifier.h"
#include "ui/designer/designer_dialogs.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/editor_colors.h"
#include "ui/widgets/user_action.h"

#include <algorithm>
#include <cmath>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the box-model editor of one block: sections for the four sides around a centre square,
// with a row for the corner radius below. Each factory registers its control in m_controls under a
// property key that is also its object name, and the control's handler writes that key through
// m_writer. The builder's changed signal then leads to render(), which reads the block again and
// sets the controls, so no handler updates a control itself. The constructor has to make
// m_radiusSlider and m_centre before its first render(), which uses both without a check.
const QList<std::pair<QString, QString>> borderStyles{
    {QStringLiteral("solid"), QStringLiteral("―")},
    {QStringLiteral("dashed"), QStringLiteral("- -")},
    {QStringLiteral("dotted"), QStringLiteral("···")},
};

// The stored text of a key; none when the key is missing or null.
std::optional<QString> storedText(const MailBlock &block, const char *key)
{
    const OrderedJson *value = block.property(key);
    if (!value)
        return std::nullopt;
    // A value that is not a string gives an empty text instead of none. The key then still counts
    // as stored: a colour box draws it as unset, yet the centre square keeps its remove button
    // visible.
    return value->is_string() ? Json::qstr(value->get<std::string>()) : QString();
}

// The short marks of the square's sides: the block's own sides, whichever way the screen reads.
QString sideMark(Qt::Edge edge)
{
    switch (edge) {
    case Qt::TopEdge:
        return I18n::tr(QStringLiteral("up"));
    case Qt::BottomEdge:
        return I18n::tr(QStringLiteral("dw"));
    case Qt::LeftEdge:
        return I18n::tr(QStringLiteral("sx"));
    case Qt::RightEdge:
        return I18n::tr(QStringLiteral("dx"));
    }
    // Reached when the value is none of the four edges; the empty mark then takes no width.
    return {};
}

// Gap between the left and right marks and the widget's border. The constructor reserves it in the
// width and sideMarkArea() places the marks by it, so both must use the same number.
constexpr int markInset = 3;

QLabel *smallLabel(const QString &text)
{
    auto *label = new QLabel(text);
    // Plain text keeps a translation with markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    // The panel's style sheet selects its labels by this property; without it the label would keep
    // the default colour and size.
    label->setProperty("designLabel", true);
    return label;
}

}

// Everything is placed by hand, without a layout, so the order counts: the button gets its text,
// icon and size, the square's width follows from the button, and the positions that use width()
// come last.
DesignCentreSquare::DesignCentreSquare(QWidget *parent)
    : QWidget(parent)
    , m_pick(new QPushButton(I18n::tr(QStringLiteral("Sfondo")), this))
    , m_remove(new QToolButton(this))
    , m_radius(new QLabel(this))
    , m_markFont(font())
{
    m_markFont.setPixelSize(9);
    m_pick->setObjectName(QStringLiteral("designBackground"));
    m_pick->setFocusPolicy(Qt::NoFocus);
    m_pick->setIcon(AppIcons::icon(AppIcons::Glyph::palette, AppTheme::color(AppColors::designBackgroundGlyph), 14));
    // Must come after the text and the icon are set, since the resulting width decides the width
    // of the square.
    m_pick->adjustSize();
    // The left and right marks stand beside the background button, not under it: a long
    // translation of either widens the square.
    const QFontMetrics marks(m_markFont);
    const int side = std::max(marks.horizontalAdvance(sideMark(Qt::LeftEdge)), marks.horizontalAdvance(sideMark(Qt::RightEdge)));
    // Reserves the inset, the wider mark and a gap of 4 on both sides of the button. A button of
    // 80 with a mark of 10 gives 80 + 2 * (3 + 10 + 4) = 114; a button of 60 would give 94, so the
    // minimum of 106 holds.
    setFixedSize(std::max(106, m_pick->width() + 2 * (markInset + side + 4)), 106);
    m_pick->move((width() - m_pick->width()) / 2, 34);
    m_remove->setObjectName(QStringLiteral("designRemoveBackground"));
    m_remove->setToolTip(I18n::tr(QStringLiteral("Rimuovi colore sfondo")));
    m_remove->setFocusPolicy(Qt::NoFocus);
    m_remove->setIcon(AppIcons::icon(AppIcons::Glyph::close, AppTheme::color(AppColors::designRemoveGlyph), 12));
    // Top right corner: 18 for the button plus 4 of margin make the 22.
    m_remove->setGeometry(width() - 22, 4, 18, 18);
    m_radius->setTextFormat(Qt::PlainText);
    m_radius->setAlignment(Qt::AlignCenter);
    m_radius->setGeometry(0, 70, width(), 16);
}

// Measures with the same font and texts as the constructor, so the side marks fit in the room
// reserved there. paintEvent() draws into these very rectangles.
QRect DesignCentreSquare::sideMarkArea(Qt::Edge edge) const
{
    const QFontMetrics marks(m_markFont);
    const int line = marks.height();
    switch (edge) {
    case Qt::TopEdge:
        return QRect(0, 2, width(), line);
    case Qt::BottomEdge:
        return QRect(0, height() - 2 - line, width(), line);
    case Qt::LeftEdge:
        return QRect(markInset, (height() - line) / 2, marks.horizontalAdvance(sideMark(edge)), line);
    case Qt::RightEdge: {
        const int advance = marks.horizontalAdvance(sideMark(edge));
        // The mark ends markInset before the border: in a width of 106 a mark of 10 starts at 106
        // - 3 - 10 = 93.
        return QRect(width() - markInset - advance, (height() - line) / 2, advance, line);
    }
    }
    return {};
}

void DesignCentreSquare::render(const std::optional<QString> &background, double radius)
{
    const QRgb parsed = background ? BlockStyle::parseColor(*background) : 0;
    // No stored colour and a colour with alpha 0 both show the unset fill. The remove button below
    // looks at whether a value is stored, so it stays available for a transparent one.
    m_fill = background && qAlpha(parsed) > 0 ? QColor::fromRgba(parsed) : AppTheme::color(AppColors::unsetColorFill);
    // The clamp concerns the drawn corners alone; the label gives the stored radius, rounded. A
    // radius of 50 is drawn as 30 and reads "R: 50px", while 0 is drawn as 4 with the label
    // hidden.
    m_shownRadius = std::clamp(radius, 4.0, 30.0);
    m_remove->setVisible(background.has_value());
    m_radius->setVisible(radius > 0);
    m_radius->setText(QStringLiteral("R: %1px").arg(std::llround(radius)));
    // The fill and the corners are painted in paintEvent(), so new values need a repaint to be
    // seen.
    update();
}

void DesignCentreSquare::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the middle of the one-pixel pen on pixel centres: the outline
    // stays sharp and is not cut at the widget's border.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppTheme::color(AppColors::designSquareOutline), 1));
    painter.setBrush(m_fill);
    painter.drawRoundedRect(box, m_shownRadius, m_shownRadius);
    painter.setFont(m_markFont);
    painter.setPen(AppTheme::color(AppColors::floatingLine));
    for (const Qt::Edge edge : {Qt::TopEdge, Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge})
        painter.drawText(sideMarkArea(edge), Qt::AlignCenter, sideMark(edge));
}

// The panel stays bound to blockId for its whole life; showing another block takes another panel.
BlockDesignPanel::BlockDesignPanel(BuilderNotifier &builder, DesignerDialogs &dialogs, const QString &blockId,
                                   QWidget *parent)
    : QFrame(parent)
    , m_writer(builder, blockId)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("blockDesignPanel"));
    // The rules find their widgets by object name and by the designLabel and designBox properties,
    // so these must match what the factories set. The arg() call with three texts fills all the
    // markers in one pass.
    setStyleSheet(QStringLiteral(
        // On the floating frame's colour (the accent, or a dark panel): light labels, white boxes.
        "QLabel[designLabel=\"true\"] { font-size: 10px; color: white; background: transparent; }"
        "QLineEdit[designBox=\"true\"] { font-weight: bold; padding: 0; border-radius: 4px; background: white; color: %1; border: none; }"
        "QComboBox[designBox=\"true\"] { padding: 0 2px; border-radius: 4px; background: white; color: %1; border: none; }"
        "QPushButton#designBackground { background: %2; color: %1; border: none; border-radius: 6px; padding: 3px 8px; }"
        "QComboBox[designBox=\"true\"]::drop-down { width: 0; border: none; }"
        "QComboBox[designBox=\"true\"]::down-arrow { image: none; width: 0; height: 0; }"
        "QToolButton[designBox=\"true\"] { border: 1px solid %3; border-radius: 4px; }")
                      .arg(AppTheme::css(AppTheme::color(AppColors::floatingBoxText)),
                           AppTheme::css(AppTheme::color(AppColors::designBackgroundButton)),
                           AppTheme::css(AppTheme::color(AppColors::hintBorder))));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 24, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(topBottomSection(QStringLiteral("Top")), 0, Qt::AlignHCenter);
    // The sides stand where they are on the block, whichever way the screen reads.
    auto *sides = new QWidget;
    sides->setLayoutDirection(Qt::LeftToRight);
    auto *middle = new QHBoxLayout(sides);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(6);
    middle->addWidget(leftRightSection(QStringLiteral("Left"), false));
    m_centre = new DesignCentreSquare;
    // A clicked handler cannot await, so the task is moved into runUserAction().
    connect(m_centre->backgroundButton(), &QPushButton::clicked, this, [this] {
        QCoro::Task<> picking = m_writer.pickColor("backgroundColor", m_dialogs, this);
        runUserAction(std::move(picking));
    });
    // Null clears the background: storedText() then gives none, and the next render() shows the
    // unset fill and hides this button.
    connect(m_centre->removeButton(), &QToolButton::clicked, this, [this] { m_writer.write("backgroundColor", nullptr); });
    middle->addWidget(m_centre, 0, Qt::AlignVCenter);
    middle->addWidget(leftRightSection(QStringLiteral("Right"), true));
    layout->addWidget(sides);
    layout->addWidget(topBottomSection(QStringLiteral("Bottom")), 0, Qt::AlignHCenter);

    auto *radiusRow = new QHBoxLayout;
    radiusRow->setSpacing(6);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcons::Glyph::aspectRatio, Qt::white, 16));
    radiusRow->addWidget(icon);
    radiusRow->addWidget(smallLabel(I18n::tr(QStringLiteral("Raggio angoli:"))));
    m_radiusSlider = new PropertySlider(m_writer, "borderRadius", 0, 50);
    // The slider needs a name of its own because the number box beside it takes the key
    // "borderRadius"; under one key the later insert would replace the earlier control in
    // m_controls.
    m_radiusSlider->setObjectName(QStringLiteral("borderRadiusSlider"));
    m_controls.insert(m_radiusSlider->objectName(), m_radiusSlider);
    radiusRow->addWidget(m_radiusSlider, 1);
    radiusRow->addWidget(numberBox(QStringLiteral("borderRadius")));
    layout->addLayout(radiusRow);

    connect(&builder, &Notifier::changed, this, &BlockDesignPanel::render);
    // No change has been announced yet, so the first values are fetched directly.
    render();
}

QWidget *BlockDesignPanel::numberBox(const QString &key)
{
    auto *box = new QLineEdit;
    box->setObjectName(key);
    box->setProperty("designBox", true);
    box->setFixedSize(36, 24);
    box->setAlignment(Qt::AlignCenter);
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Written only when submitted: a value typed halfway is not a change yet.
    connect(box, &QLineEdit::returnPressed, this, [this, box, key] {
        bool ok = false;
        const double value = box->text().trimmed().toDouble(&ok);
        if (ok && std::isfinite(value))
            m_writer.write(key.toLatin1().constData(), value);
    });
    m_controls.insert(key, box);
    return box;
}

QWidget *BlockDesignPanel::colorBox(const QString &key)
{
    auto *box = new QToolButton;
    box->setObjectName(key);
    box->setProperty("designBox", true);
    box->setFixedSize(36, 24);
    // Without a focus policy a click here does not take the keyboard focus from a number box.
    box->setFocusPolicy(Qt::NoFocus);
    // Matches the 30 x 18 face that render() paints.
    box->setIconSize(QSize(30, 18));
    connect(box, &QToolButton::clicked, this, [this, key] {
        QCoro::Task<> picking = m_writer.pickColor(key.toStdString(), m_dialogs, this);
        runUserAction(std::move(picking));
    });
    m_controls.insert(key, box);
    return box;
}

QWidget *BlockDesignPanel::styleBox(const QString &key)
{
    auto *box = new QComboBox;
    box->setObjectName(key);
    box->setProperty("designBox", true);
    box->setFixedSize(36, 24);
    box->setFocusPolicy(Qt::NoFocus);
    // The symbol is what the user sees; the stored word travels as item data, where render() looks
    // it up again.
    for (const auto &[value, symbol] : borderStyles)
        box->addItem(symbol, value);
    // The activated signal comes from a choice by the user and not from setCurrentIndex(), so
    // render() cannot cause a write through it.
    connect(box, &QComboBox::activated, this, [this, box, key](int index) {
        m_writer.write(key.toLatin1().constData(), Json::str(box->itemData(index).toString()));
    });
    m_controls.insert(key, box);
    return box;
}

QWidget *BlockDesignPanel::topBottomSection(const QString &side)
{
    auto *section = new QWidget;
    auto *grid = new QGridLayout(section);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    // The side is the capitalised part of the keys: "Top" leads to borderTopColor, borderTopWidth,
    // borderTopStyle and paddingTop.
    const QString border = QStringLiteral("border") + side;
    // A cell covers two grid rows, the label above its control: cell row 1 fills grid rows 2 and
    // 3.
    const auto cell = [grid](int row, int column, const QString &label, QWidget *control) {
        grid->addWidget(smallLabel(label), row * 2, column, Qt::AlignHCenter);
        grid->addWidget(control, row * 2 + 1, column, Qt::AlignHCenter);
    };
    cell(0, 0, I18n::tr(QStringLiteral("Colore")), colorBox(border + QStringLiteral("Color")));
    cell(0, 1, I18n::tr(QStringLiteral("Spessore")), numberBox(border + QStringLiteral("Width")));
    cell(1, 0, I18n::tr(QStringLiteral("Stile")), styleBox(border + QStringLiteral("Style")));
    cell(1, 1, I18n::tr(QStringLiteral("Padding")), numberBox(QStringLiteral("padding") + side));
    return section;
}

QWidget *BlockDesignPanel::leftRightSection(const QString &side, bool isRight)
{
    auto *section = new QWidget;
    auto *grid = new QGridLayout(section);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    const QString border = QStringLiteral("border") + side;
    // The controls are made here without a parent; adding them to the grid below gives them to the
    // section.
    const std::pair<QString, QWidget *> rows[] = {
        {I18n::tr(QStringLiteral("Colore")), colorBox(border + QStringLiteral("Color"))},
        {I18n::tr(QStringLiteral("Spessore")), numberBox(border + QStringLiteral("Width"))},
        {I18n::tr(QStringLiteral("Stile")), styleBox(border + QStringLiteral("Style"))},
        {I18n::tr(QStringLiteral("Padding")), numberBox(QStringLiteral("padding") + side)},
    };
    int row = 0;
    for (const auto &[label, control] : rows) {
        // Mirrored about the square: labels outside, controls next to it.
        grid->addWidget(smallLabel(label), row, isRight ? 1 : 0, isRight ? Qt::AlignLeft : Qt::AlignRight);
        grid->addWidget(control, row, isRight ? 0 : 1);
        ++row;
    }
    return section;
}

// Runs after each change the builder announces, those made by this panel included, and pushes the
// stored values into the controls. It must therefore never write to the document.
void BlockDesignPanel::render()
{
    const std::optional<MailBlock> block = m_writer.block();
    if (!block) {
        hide();
        return;
    }
    // Each control depends on its own key alone, so the unordered walk of the hash does no harm.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const QByteArray key = it.key().toLatin1();
        if (auto *box = qobject_cast<QLineEdit *>(it.value())) {
            // Made anew (showing the stored value) whenever the whole number shown changes.
            const auto shown = Json::wholeNumber(BlockStyle::number(*block, key.constData(), 0));
            const QString text = QString::number(shown.value_or(0));
            // Compares with what was last put in the box, not with what it holds now, so a
            // half-typed number survives changes elsewhere. With 12 stored and 20 typed but not
            // submitted, the 20 stays until the stored number becomes, say, 16. On the first run
            // the property is unset and gives an empty text, so even 0 is filled in.
            if (box->property("shown").toString() != text) {
                box->setText(text);
                box->setProperty("shown", text);
            }
        } else if (auto *style = qobject_cast<QComboBox *>(it.value())) {
            int index = style->findData(BlockStyle::text(*block, key.constData(), QStringLiteral("solid")));
            const QSignalBlocker quiet(style);
            // A missing style counts as "solid"; an unknown one gives -1 from findData() and shows
            // the first entry, without changing what is stored.
            style->setCurrentIndex(std::max(index, 0));
        } else if (auto *color = qobject_cast<QToolButton *>(it.value())) {
            const std::optional<QString> stored = storedText(*block, key.constData());
            const QRgb parsed = stored ? BlockStyle::parseColor(*stored) : 0;
            QPixmap face(60, 36);
            // With a ratio of 2 the 60 x 36 pixels are drawn on as 30 x 18 units. The ratio must
            // be set before the painter starts.
            face.setDevicePixelRatio(2);
            face.fill(Qt::transparent);
            QPainter painter(&face);
            if (!stored || stored->isEmpty()) {
                painter.fillRect(QRectF(0, 0, 30, 18), AppTheme::color(AppColors::unsetColorFill));
                painter.setPen(AppTheme::color(AppColors::hint));
                painter.drawText(QRectF(0, 0, 30, 18), Qt::AlignCenter, QStringLiteral("x"));
            } else {
                painter.fillRect(QRectF(0, 0, 30, 18), QColor::fromRgba(parsed));
            }
            // The painter must let go of the pixmap before the icon takes a copy of it.
            painter.end();
            color->setIcon(QIcon(face));
            color->setProperty("empty", !stored || stored->isEmpty());
        }
    }
    // The slider and the square get the unrounded radius, while the number box has already
    // received the whole number in the loop.
    const double radius = BlockStyle::number(*block, "borderRadius", 0);
    m_radiusSlider->display(radius);
    m_centre->render(storedText(*block, "backgroundColor"), radius);
}
