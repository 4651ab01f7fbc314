// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/list_verification_dialog.h"

#include "core/contacts/contact_verification.h"
#include "core/foundation/count_format.h"
#include "core/l10n/i18n.h"
#include "ui/contacts/verification_results_model.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/contacts/check_box_painter.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/user_action.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace Names = VerificationNames;

namespace {

// One of the nine checks: its label in its colour, a tick and a thicker border once done. The
// change between the two looks runs over 250 ms.
class CheckChip : public QWidget
{
public:
    // Each animation step only asks for a repaint; paintEvent works out the current look from
    // tickAmount().
    CheckChip(QString label, QColor colour)
        : m_label(std::move(label))
        , m_colour(std::move(colour))
    {
        setAttribute(Qt::WA_StyledBackground, false);
        m_tick.setDuration(250);
        m_tick.setEasingCurve(QEasingCurve::InOutQuad);
        QObject::connect(&m_tick, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    // The dialog's render() calls this for each chip on every change of the run, so an unchanged
    // state has to return early or the animation would keep restarting.
    void setTicked(bool ticked)
    {
        if (ticked == m_ticked)
            return;
        // Must be read before m_ticked flips, since an idle chip derives its amount from that
        // flag; read afterwards, the animation would run from 1.0 to 1.0. Reading it first also
        // makes a reversal smooth: a chip unticked at 0.6 goes from 0.6 down to 0.
        const qreal from = tickAmount();
        m_ticked = ticked;
        setProperty("ticked", ticked);
        // The size hint depends on m_ticked, so the layout has to be told to place the chips
        // again.
        updateGeometry();
        m_tick.stop();
        m_tick.setStartValue(from);
        m_tick.setEndValue(ticked ? 1.0 : 0.0);
        m_tick.start();
    }
    bool isTicked() const { return m_ticked; }

    QSize sizeHint() const override
    {
        QFont bold = font();
        bold.setBold(true);
        bold.setPixelSize(11);
        // Matches the positions in paintEvent: 10 before the label and 8 after it, with 4 to
        // spare, make 22. A ticked chip needs 18 more for the icon and its gap, which makes 40.
        // The font set up here must stay the same as the one painted.
        return {QFontMetrics(bold).horizontalAdvance(m_label) + (m_ticked ? 40 : 22), 26};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppTheme::isDark(this);
        const qreal tick = tickAmount();
        // In the light theme the fill stays the same; in the dark one it fades towards a
        // translucent version of the check's colour as the tick comes in.
        QColor fill = AppTheme::color(AppColors::checkBoxFill, this);
        if (dark) {
            QColor tinted = m_colour;
            tinted.setAlphaF(0.3);
            fill = mix(fill, tinted, tick);
        }
        // The border grows from 1.2 to 1.8. The box is inset by half of that, because a pen is
        // centred on its path and the outer half would otherwise be cut off at the widget's edge.
        const qreal width = 1.2 + 0.6 * tick;
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setPen(QPen(m_colour, width));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 8, 8);
        int x = 10;
        // Depends on the flag and not on the amount, in step with sizeHint: on unticking, the icon
        // and its 18 of space go at once while the border and fill still fade.
        if (m_ticked) {
            painter.setOpacity(tick);
            painter.drawPixmap(QRect(x, (height() - 14) / 2, 14, 14), AppIcons::pixmap(AppIcons::Glyph::checkCircle, m_colour, 14));
            painter.setOpacity(1.0);
            x += 18;
        }
        QFont bold = font();
        bold.setBold(true);
        bold.setPixelSize(11);
        painter.setFont(bold);
        painter.setPen(dark ? mix(m_colour, AppTheme::onHeaderColor(), tick) : m_colour);
        painter.drawText(QRect(x, 0, this->width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }

private:
    // The animation's value counts only while it runs. At rest the flag decides, which also covers
    // a chip whose animation has not started yet and has no usable value.
    qreal tickAmount() const
    {
        if (m_tick.state() == QAbstractAnimation::Running)
            return m_tick.currentValue().toReal();
        return m_ticked ? 1.0 : 0.0;
    }

    // Blends linearly, alpha included: halfway between alpha 1.0 and 0.3 gives 0.65.
    static QColor mix(const QColor &from, const QColor &to, qreal amount)
    {
        const auto blend = [amount](float a, float b) { return a + (b - a) * float(amount); };
        return QColor::fromRgbF(blend(from.redF(), to.redF()), blend(from.greenF(), to.greenF()),
                                blend(from.blueF(), to.blueF()), blend(from.alphaF(), to.alphaF()));
    }

    QString m_label;
    QColor m_colour;
    bool m_ticked = false;
    QVariantAnimation m_tick;
};

// Rows 40 high: the clicked contact's row in light blue, the others alternating; the reason
// cell is the tag's badge followed by the reason in the tag's colour.
class ResultsDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Fills the whole cell first and then draws by column: the glyph, the check box, the reason
    // with its badge, and the remaining columns through the base class.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget *view = option.widget;
        // The highlight takes precedence over the alternating row colours.
        const QColor background = index.data(VerificationResultsModel::highlightedRole).toBool()
                                      ? AppTheme::color(AppColors::highlightedRow, view)
                                      : (index.row() % 2 ? AppTheme::tableRowEvenColor(view) : AppTheme::tableRowOddColor(view));
        painter->fillRect(option.rect, background);
        if (index.column() == VerificationResultsModel::iconColumn) {
            const QPixmap glyph = index.data(Qt::DecorationRole).value<QPixmap>();
            painter->drawPixmap(QRect(option.rect.center() - QPoint(12, 12), QSize(24, 24)), glyph);
            return;
        }
        if (index.column() == VerificationResultsModel::selectColumn) {
            // Where the style would put its box, which is where a click ticks it.
            QStyleOptionViewItem item = option;
            // Fills in the check state and the check indicator feature from the model. The style
            // needs them to place the indicator, and the drawing below takes its state from there.
            initStyleOption(&item, index);
            const QStyle *style = view ? view->style() : QApplication::style();
            const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, view);
            CheckBoxPainter::draw(painter, CheckBoxPainter::centredIn(indicator), item.checkState, view);
            return;
        }
        if (index.column() != VerificationResultsModel::reasonColumn) {
            QStyleOptionViewItem plain = option;
            // Without the selected and focus states, the style does not paint its own marks over
            // the row colour filled above.
            plain.state &= ~QStyle::State_Selected;
            plain.state &= ~QStyle::State_HasFocus;
            plain.backgroundBrush = Qt::NoBrush;
            QStyledItemDelegate::paint(painter, plain, index);
            return;
        }
        // This branch changes the pen, brush, font and render hints, so it saves the painter; the
        // view goes on to paint other cells with the same one.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor colour = index.data(VerificationResultsModel::tagColorRole).value<QColor>();
        const QString tag = Names::label(index.data(VerificationResultsModel::tagRole).toString());
        QFont small = option.font;
        small.setBold(true);
        small.setPixelSize(10);
        const QFontMetrics tagMetrics(small);
        const QRect room = option.rect.adjusted(8, 0, -8, 0);
        // The badge is 20 high and leaves 6 on each side of its label: a tag 50 wide gives a badge
        // 62 wide.
        const QRectF badge(room.left(), room.center().y() - 10, tagMetrics.horizontalAdvance(tag) + 12, 20);
        QColor fill = colour;
        fill.setAlphaF(0.12);
        painter->setPen(QPen(colour, 0.8));
        painter->setBrush(fill);
        painter->drawRoundedRect(badge, 6, 6);
        painter->setFont(small);
        painter->setPen(colour);
        painter->drawText(badge, Qt::AlignCenter, tag);
        painter->setFont(option.font);
        // The reason starts 8 after the badge and gets the rest of the cell, so a longer tag label
        // leaves it less room before it is elided.
        const QRect text(int(badge.right()) + 8, room.top(), room.right() - int(badge.right()) - 8, room.height());
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 40};
    }
};

// The header's selection box: ticked when every entry is selected, a dash when some are.
// Clicked when empty it selects all; otherwise it clears every selection.
class ResultsHeader : public QHeaderView
{
public:
    // Reads the selection state from the model but changes it through the run, which owns the
    // selection.
    ResultsHeader(VerificationResultsModel *model, ContactVerification &run)
        : QHeaderView(Qt::Horizontal)
        , m_model(model)
        , m_run(run)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        // These limits match the clamp from 40 to 800 in ResultsGrid::rememberUserWidth; change
        // them together.
        setMinimumSectionSize(40);
        setMaximumSectionSize(800);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setFixedHeight(40);
    }

protected:
    // Draws the section completely without calling the base class, so what the style would
    // normally add, such as a sort arrow, does not appear.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, AppTheme::subHeaderColor(this));
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), AppTheme::borderColor(this));
        painter->restore();
        if (logicalIndex != VerificationResultsModel::selectColumn) {
            painter->save();
            QFont bold = font();
            bold.setBold(true);
            painter->setFont(bold);
            painter->setPen(AppTheme::color(AppColors::strongText, this));
            painter->drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              m_model->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
            painter->restore();
            return;
        }
        // The state is read at paint time and not stored, so the header has to be repainted
        // whenever the selection changes.
        CheckBoxPainter::draw(painter, CheckBoxPainter::centredIn(rect), m_model->selectionState(), this);
    }

    // A left click on the selection column is used up here and does not reach the base class, so
    // it starts no section press. Other clicks go on to the base class, which handles resizing.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (logicalIndexAt(event->position().toPoint()) == VerificationResultsModel::selectColumn
            && event->button() == Qt::LeftButton) {
            m_run.setAllSelected(m_model->selectionState() == Qt::Unchecked);
            viewport()->update();
            return;
        }
        QHeaderView::mousePressEvent(event);
    }

private:
    VerificationResultsModel *m_model;
    ContactVerification &m_run;
};

// Widths of the columns: the user's, with room to spare split between the address and the
// reason; a grid wider than its area scrolls sideways.
class ResultsGrid : public QTableView
{
public:
    ResultsGrid()
    {
        // Starting widths for columns 0 to 3, adding up to 884. They never include the spare room,
        // which is kept apart in m_extra.
        m_widths = {44, 40, 400, 400};
    }

    void rememberUserWidth(int column, int width)
    {
        // applyWidths() resizes sections, and each resize signals back into this method. The flag
        // stops those from being taken for the user's changes and from recursing.
        if (m_applying)
            return;
        // The section's width includes its share of the spare room, so the share is taken off
        // before storing. With a viewport 1000 wide, the spare 116 gives columns 2 and 3 58 each;
        // dragging column 2 to 500 stores 442.
        m_widths[column] = std::clamp(width, 40, 800) - (column >= 2 ? m_extra[column - 2] : 0);
        // Taking off the share can go below the minimum: a column dragged to 60 with a share of 58
        // would leave 2, so it is raised to 40.
        m_widths[column] = std::max(40, m_widths[column]);
        applyWidths();
    }

    // Recomputes the shares from the stored widths, so calling it repeatedly does not add up the
    // spare room.
    void applyWidths()
    {
        // Without a model the header has no sections to resize, and a resize event can arrive that
        // early.
        if (!model())
            return;
        m_applying = true;
        int sum = 0;
        for (int w : m_widths)
            sum += w;
        const int room = viewport()->width();
        // If the columns need more than the viewport offers, for example 884 in 700, the spare
        // room is 0 and the grid scrolls instead of shrinking them.
        const int spare = std::max(0, room - sum);
        // The second share takes the odd pixel: 117 splits into 58 and 59, so the columns fill the
        // viewport exactly.
        m_extra = {spare / 2, spare - spare / 2};
        for (int column = 0; column < 4; ++column)
            horizontalHeader()->resizeSection(column, m_widths[column] + (column >= 2 ? m_extra[column - 2] : 0));
        m_applying = false;
    }

protected:
    // A new size changes only the spare room; the stored widths survive, so narrowing and widening
    // the window again restores the layout.
    void resizeEvent(QResizeEvent *event) override
    {
        QTableView::resizeEvent(event);
        applyWidths();
    }

private:
    std::array<int, 4> m_widths{};
    std::array<int, 2> m_extra{};
    bool m_applying = false;
};

// The body asks for 450 high and gives way when the screen is too short for the whole dialog.
class VerificationBody : public QWidget
{
public:
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), 450}; }
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 200}; }
};

// Returns the button it was given, so that it can be created, styled and added in one expression.
QPushButton *tinted(QPushButton *button, QRgb colour)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; }"
                                         "QPushButton:disabled { background: %2; color: %3; }")
                              .arg(AppTheme::color(colour).name(), AppTheme::css(AppTheme::disabledButtonBackground()),
                                   AppTheme::css(AppTheme::color(AppColors::disabledFilledText))));
    return button;
}

}

// The order matters: the model has to exist before buildBody() hands it to the grid and header,
// and the widgets and buttons have to exist before the final render() fills them in.
ListVerificationDialog::ListVerificationDialog(ContactVerification *run, QWidget *parent)
    : CustomAlertDialog(
          [] {
              Inputs inputs;
              inputs.icon = AppIcons::icon(AppIcons::Glyph::shieldAt, AppTheme::onHeaderColor(), 26);
              inputs.title = I18n::tr(QStringLiteral("Verifica Contatti"));
              inputs.maxWidth = 1000;
              return inputs;
          }(),
          parent)
    , m_run(run)
{
    setObjectName(QStringLiteral("listVerificationDialog"));
    // The dialog becomes the run's parent and deletes it along with itself, so callers must not
    // keep using the run after the dialog is gone.
    run->setParent(this);
    m_model = new VerificationResultsModel(*run, this);
    setHeaderBottom(buildHeaderBottom());
    setContent(buildBody());

    m_invalidCount = setActionsLeading(new QLabel);
    m_invalidCount->setObjectName(QStringLiteral("invalidCount"));
    m_invalidCount->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(AppTheme::color(AppColors::danger).name()));
    m_stop = addAction(AppButtons::paused(I18n::tr(QStringLiteral("Ferma")), AppIcons::icon(AppIcons::Glyph::pause, AppTheme::onHeaderColor(), 16)));
    m_stop->setObjectName(QStringLiteral("stopButton"));
    // This button and the ones after it are created without text; render() sets their label,
    // visibility and, for the correcting ones, whether they are enabled.
    m_duplicates = addAction(tinted(new QPushButton, AppColors::checkDuplicate));
    m_duplicates->setObjectName(QStringLiteral("duplicatesButton"));
    m_typos = addAction(tinted(new QPushButton, AppColors::fixTypos));
    m_typos->setObjectName(QStringLiteral("typoButton"));
    m_prefix = addAction(tinted(new QPushButton, AppColors::fixPrefix20));
    m_prefix->setObjectName(QStringLiteral("prefixButton"));
    m_block = addAction(tinted(new QPushButton, AppColors::danger));
    m_block->setObjectName(QStringLiteral("blockButton"));
    m_runButton = addAction(tinted(new QPushButton, AppColors::checkDns));
    m_runButton->setObjectName(QStringLiteral("runButton"));

    connect(m_stop, &QPushButton::clicked, run, &ContactVerification::stop);
    connect(m_runButton, &QPushButton::clicked, this, [this] { runUserAction(m_run->start()); });
    connect(m_duplicates, &QPushButton::clicked, run, &ContactVerification::deleteSelectedDuplicates);
    connect(m_typos, &QPushButton::clicked, run, [run] { run->fixSelected(Names::typo); });
    connect(m_prefix, &QPushButton::clicked, run, [run] { run->fixSelected(Names::prefix20); });
    // The dialog closes only if blockSelected() returns true; otherwise it stays open with the
    // results.
    connect(m_block, &QPushButton::clicked, this, [this] {
        if (m_run->blockSelected())
            accept();
    });
    // This one signal refreshes the whole dialog. The buttons only act on the run and do not
    // update widgets themselves.
    connect(run, &ContactVerification::changed, this, &ListVerificationDialog::render);
    render();
}

QWidget *ListVerificationDialog::buildHeaderBottom()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);
    m_description = new QLabel;
    m_description->setObjectName(QStringLiteral("verificationDescription"));
    m_description->setWordWrap(true);
    // Plain text keeps the label from guessing a format and treating the translated text as
    // markup.
    m_description->setTextFormat(Qt::PlainText);
    m_description->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::css(AppTheme::onHeaderColor())));
    column->addWidget(m_description);
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &check : Names::checks()) {
        auto *chip = new CheckChip(Names::label(check), VerificationResultsModel::tagColor(check));
        chip->setObjectName(QStringLiteral("check_") + check);
        // Stored under the check's own key, which render() looks up among the completed checks.
        // Only CheckChip objects go into this map, and render() relies on that when it casts the
        // values back.
        m_checks.insert(check, chip);
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return box;
}

// The lower part is a stack of three pages: the grid, the spinner and a message. render() chooses
// which one shows.
QWidget *ListVerificationDialog::buildBody()
{
    auto *body = new VerificationBody;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("verificationProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    column->addWidget(m_progress);

    auto *status = new QWidget;
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(10);
    m_phase = new QLabel;
    m_phase->setObjectName(QStringLiteral("phaseBadge"));
    statusRow->addWidget(m_phase);
    m_processedText = new QLabel;
    m_processedText->setObjectName(QStringLiteral("processedText"));
    m_processedText->setStyleSheet(QStringLiteral("font-weight: 700;"));
    statusRow->addWidget(m_processedText);
    statusRow->addStretch();
    column->addWidget(status);

    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("resultsFrame"));
    frame->setStyleSheet(QStringLiteral("#resultsFrame { border: 1px solid %1; border-radius: 10px; }")
                             .arg(AppTheme::css(AppTheme::borderColor(this))));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    m_results = new QStackedWidget;
    frameLayout->addWidget(m_results);

    auto *grid = new ResultsGrid;
    m_grid = grid;
    m_grid->setObjectName(QStringLiteral("resultsGrid"));
    auto *header = new ResultsHeader(m_model, *m_run);
    m_grid->setHorizontalHeader(header);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new ResultsDelegate(m_grid));
    m_grid->verticalHeader()->hide();
    // A table takes its row heights from the vertical header even when that is hidden, so this has
    // to agree with the height of 40 in ResultsDelegate.
    m_grid->verticalHeader()->setDefaultSectionSize(40);
    m_grid->setShowGrid(false);
    // Qt's own selection is off because the ticked entries and the highlighted contact live in the
    // run and reach the delegate through the model.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideRight);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Has to come after setModel(), since a mode can be set only for a section that exists, and
    // after the general call above, which would overwrite it.
    header->setSectionResizeMode(VerificationResultsModel::selectColumn, QHeaderView::Fixed);
    connect(header, &QHeaderView::sectionResized, m_grid, [grid](int column, int, int width) {
        if (column != VerificationResultsModel::selectColumn)
            grid->rememberUserWidth(column, width);
    });
    // The first call with a model in place, so this is where the starting widths reach the header.
    grid->applyWidths();
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // Grid rows correspond to the run's entries by position. The row is checked against the
        // current list before it is used, and the contact is then highlighted by id.
        if (index.isValid() && index.row() < m_run->entries().size())
            m_run->highlight(m_run->entries()[index.row()].contact.id);
    });
    m_results->addWidget(m_grid);

    m_searching = new QWidget;
    auto *searching = new QVBoxLayout(m_searching);
    searching->addStretch();
    searching->addWidget(new BusySpinner, 0, Qt::AlignHCenter);
    auto *searchingText = new QLabel(I18n::tr(QStringLiteral("Ricerca in corso...")));
    searching->addWidget(searchingText, 0, Qt::AlignHCenter);
    searching->addStretch();
    m_results->addWidget(m_searching);

    m_emptyText = new QLabel;
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_results->addWidget(m_emptyText);
    column->addWidget(frame, 1);
    return body;
}

// Until a count of at least 1 is available, the text shows a fixed figure, so the sentence does
// not claim 0 domains.
QString ListVerificationDialog::descriptionText() const
{
    const qint64 count = m_run->disposableCount();
    return I18n::tr(QStringLiteral("La verifica controlla prefissi \"20\" anomali, email composte di soli numeri, domini usa e getta "
                                   "(tra {count}), duplicati interni, typo dei domini, sintassi RFC 5322, spam-trap/no-reply, "
                                   "esistenza DNS e record MX."),
                    {{QStringLiteral("count"), count < 1 ? QStringLiteral("121.568") : CountFormat::grouped(count)}});
}

// Rebuilds everything shown from the run's current state and remembers nothing between calls, so
// it can run at any time and any number of times.
void ListVerificationDialog::render()
{
    const ContactVerification &run = *m_run;
    const int total = int(run.contacts().size());
    const bool verifying = run.isVerifying();
    // Goes together with reject(), which turns down closing for as long as the run is verifying.
    setDismissible(!verifying);
    m_description->setText(descriptionText());
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        static_cast<CheckChip *>(it.value())->setTicked(run.completedChecks().contains(it.key()));

    // A QProgressBar with the range 0 to 0 shows a busy animation. With no contacts the range is
    // therefore 0 to 1 with the value 0, an empty bar.
    m_progress->setRange(0, std::max(1, total));
    m_progress->setValue(total == 0 ? 0 : std::min(run.processed(), total));
    if (const std::optional<QString> &phase = run.currentPhase()) {
        const QColor colour = VerificationResultsModel::tagColor(*phase);
        QColor fill = colour;
        fill.setAlphaF(0.12);
        m_phase->setText(Names::label(*phase));
        m_phase->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 8px;"
                                              " padding: 3px 10px; font-weight: 700; font-size: 11px;")
                                   .arg(colour.name(), AppTheme::css(fill)));
        m_phase->show();
    } else {
        m_phase->hide();
    }
    m_processedText->setText(I18n::tr(QStringLiteral("Verificati {processed} su {total}"),
                                      {{QStringLiteral("processed"), QString::number(run.processed())},
                                       {QStringLiteral("total"), QString::number(total)}}));

    const qsizetype entries = run.entries().size();
    // Entries take precedence over the running state, so results appear as soon as there is one;
    // the spinner shows only while a run has found nothing yet.
    if (entries > 0) {
        m_results->setCurrentWidget(m_grid);
    } else if (verifying) {
        m_results->setCurrentWidget(m_searching);
    } else {
        // Has to be tested before the plain completed case, which would otherwise announce that
        // all domains look valid although some gave no DNS answer.
        if (run.isCompleted() && run.uncheckedDomains() > 0)
            m_emptyText->setText(I18n::tr(QStringLiteral("Nessun indirizzo non valido trovato, ma {count} domini non hanno potuto essere "
                                                         "verificati (nessuna risposta DNS)."),
                                          {{QStringLiteral("count"), QString::number(run.uncheckedDomains())}}));
        else if (run.isCompleted())
            m_emptyText->setText(I18n::tr(QStringLiteral("Tutti i domini verificati sembrano validi!")));
        else
            m_emptyText->setText(I18n::tr(QStringLiteral("Clicca \"Esegui Verifica\" per iniziare")));
        m_results->setCurrentWidget(m_emptyText);
    }
    QString invalid = I18n::tr(QStringLiteral("Non validi: {count}"), {{QStringLiteral("count"), QString::number(entries)}});
    // Added only when the grid is showing, because with no entries the message page already gives
    // this number. Three entries and two unchecked domains read "Non validi: 3 · Domini non
    // verificati: 2".
    if (run.isCompleted() && run.uncheckedDomains() > 0 && entries > 0)
        invalid += QStringLiteral(" · ")
                   + I18n::tr(QStringLiteral("Domini non verificati: {count}"), {{QStringLiteral("count"), QString::number(run.uncheckedDomains())}});
    m_invalidCount->setText(invalid);
    m_invalidCount->setToolTip(run.uncheckedDomains() > 0
                                   ? I18n::tr(QStringLiteral("I domini senza risposta DNS sono considerati validi ma non sono stati verificati."))
                                   : QString());

    m_stop->setVisible(verifying);
    // Visibility depends on whether the list has such a problem at all, and enabling on how many
    // affected entries are selected. With duplicates present but none selected, the button stays
    // visible, disabled, and says "Nessun duplicato selezionato".
    auto fixButton = [&](QPushButton *button, bool shown, int count, const QString &label, const QString &none) {
        button->setVisible(!verifying && shown);
        button->setEnabled(count > 0);
        button->setText(count > 0 ? label : none);
    };
    const int duplicates = run.selectedDuplicates();
    fixButton(m_duplicates, run.hasTag(Names::duplicate), duplicates,
              I18n::tr(QStringLiteral("Elimina {count} Duplicati"), {{QStringLiteral("count"), QString::number(duplicates)}}),
              I18n::tr(QStringLiteral("Nessun duplicato selezionato")));
    const int typos = run.selectedTypoFixes();
    fixButton(m_typos, run.hasFixable(Names::typo), typos,
              I18n::tr(QStringLiteral("Correggi {count} Typo"), {{QStringLiteral("count"), QString::number(typos)}}),
              I18n::tr(QStringLiteral("Nessun typo selezionato")));
    const int prefixes = run.selectedPrefixFixes();
    fixButton(m_prefix, run.hasFixable(Names::prefix20), prefixes,
              I18n::tr(QStringLiteral("Correggi {count} con 20"), {{QStringLiteral("count"), QString::number(prefixes)}}),
              I18n::tr(QStringLiteral("Nessun 20 selezionato")));
    const int blockable = run.selectedBlockable();
    // Shown for any kind of entry, while the three buttons before it each need their own kind of
    // problem in the list.
    fixButton(m_block, entries > 0, blockable,
              I18n::tr(QStringLiteral("Sposta {count} in Block List"), {{QStringLiteral("count"), QString::number(blockable)}}),
              I18n::tr(QStringLiteral("Nessun contatto da bloccare")));
    // Disappears once the run has completed. After a stop with, say, 40 contacts processed it
    // returns, offering to resume instead of to start.
    m_runButton->setVisible(!verifying && !run.isCompleted());
    m_runButton->setText(run.processed() < 1 ? I18n::tr(QStringLiteral("Esegui Verifica")) : I18n::tr(QStringLiteral("Riprendi Verifica")));
    // The header's check box is drawn from the model's selection state during painting, so it
    // needs an explicit repaint here to follow the run.
    m_grid->horizontalHeader()->viewport()->update();
}

// Asks the run for the count used in descriptionText(); the render() in the constructor has
// already drawn the description by then.
void ListVerificationDialog::firstShown()
{
    m_run->loadDisposableCount();
}

// QDialog sends Escape here as well. Accepting does not pass through this check, but the block
// button, which leads to accept(), is hidden by render() during a run.
void ListVerificationDialog::reject()
{
    // A run under way is stopped first: the close button is hidden meanwhile, and Escape too.
    if (m_run->isVerifying())
        return;
    CustomAlertDialog::reject();
}
