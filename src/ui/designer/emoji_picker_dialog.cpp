// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/emoji_picker_dialog.h"

#include "core/designer/emoji_catalog.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/editor_colors.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Turns a search text and a chosen category into a grid of clickable emoji, with rebuild() as the
// one place where the grid is made. Construction, typing and a click on a category all end there,
// so the shown list, its cells and the visibility of grid, category bar and empty note change
// together. A cell click goes to choose(), which calls the caller's callback and then closes the
// dialog unless multiple insertion is ticked. pick() wraps all this in a coroutine that waits for
// the dialog's run.
constexpr int gridColumns = 9;
}

// The first rebuild() has to come last: it needs the grid layout and climbs from the grid and the
// category bar to their scroll areas, which exist only once the body is assembled.
EmojiPickerDialog::EmojiPickerDialog(std::function<void(const QString &)> onSelect, QWidget *parent)
    : CustomAlertDialog({AppIcons::icon(AppIcons::Glyph::heart, Qt::white), I18n::tr(QStringLiteral("Inserisci Emoticon")),
                         I18n::tr(QStringLiteral("Seleziona un'emoticon per inserirla nella posizione del cursore")), 480},
                        parent)
    , m_onSelect(std::move(onSelect))
    , m_search(new QLineEdit)
    , m_multiple(new QCheckBox(I18n::tr(QStringLiteral("Inserimento multiplo"))))
    , m_categoryBar(new QWidget)
    , m_empty(new QWidget)
{
    setObjectName(QStringLiteral("emojiPickerDialog"));
    // The rules select by object name, so the names given to cells and category buttons must match
    // these.
    setStyleSheet(QStringLiteral(
        "QToolButton#emojiCell { border: none; border-radius: 6px; background: transparent; }"
        "QToolButton#emojiCell:hover { background: %1; }"
        "QToolButton#emojiCategory { border: none; border-radius: 6px; padding: 4px 8px; }"
        "QToolButton#emojiCategory:checked { background: %2; font-weight: bold; }"
        "QCheckBox { color: white; }")
                      .arg(AppTheme::css(AppTheme::color(AppColors::pickerCellHover)),
                           AppTheme::css(AppTheme::color(AppColors::pickerChosenTab))));
    m_multiple->setObjectName(QStringLiteral("emojiMultiple"));
    m_multiple->setMinimumWidth(m_multiple->sizeHint().width());
    setTitleTrailing(m_multiple);

    auto *body = new QWidget;
    // With a fixed height, hiding the category bar or swapping the grid for the empty note only
    // redistributes the space inside.
    body->setFixedHeight(380);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_search->setObjectName(QStringLiteral("emojiSearch"));
    m_search->setPlaceholderText(I18n::tr(QStringLiteral("Cerca emoticon (es. razzo, fuoco, stella, freccia...)")));
    m_search->addAction(AppIcons::icon(AppIcons::Glyph::search, AppTheme::color(AppColors::pickerSecondary), 18), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &EmojiPickerDialog::rebuild);
    column->addWidget(m_search);

    auto *bar = new QHBoxLayout(m_categoryBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(4);
    const QList<EmojiCatalog::Category> &categories = EmojiCatalog::categories();
    for (int i = 0; i < categories.size(); ++i) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("emojiCategory"));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // "&" would mark a shortcut letter in a button's text.
        button->setText(categories[i].icon + QLatin1Char(' ') + I18n::tr(categories[i].name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // setChecked() does not emit clicked, so rebuild() can set the marks without calling
        // itself again. A click on the current category unchecks its button for a moment, and
        // rebuild() checks it again.
        connect(button, &QToolButton::clicked, this, [this, i] {
            m_category = i;
            rebuild();
        });
        bar->addWidget(button);
        m_categoryButtons.append(button);
    }
    bar->addStretch(1);
    auto *barScroll = new QScrollArea;
    barScroll->setFrameShape(QFrame::NoFrame);
    barScroll->setWidgetResizable(true);
    barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barScroll->setWidget(m_categoryBar);
    // The size hint counts the buttons, so they must be added first; a hint of 30 gives a strip of
    // 40.
    barScroll->setFixedHeight(m_categoryBar->sizeHint().height() + 10);
    barScroll->setObjectName(QStringLiteral("emojiCategoryScroll"));
    column->addWidget(barScroll);

    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(2);
    auto *gridScroll = new QScrollArea;
    gridScroll->setFrameShape(QFrame::NoFrame);
    gridScroll->setWidgetResizable(true);
    // A permanent bar keeps the width left for the cells the same for few and many results. Nine
    // cells of 42 px with eight gaps of 2 px need 394 px.
    gridScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridScroll->setWidget(m_grid);
    column->addWidget(gridScroll, 1);

    auto *emptyColumn = new QVBoxLayout(m_empty);
    auto *sad = new QLabel(QStringLiteral("☹"));
    sad->setAlignment(Qt::AlignCenter);
    QFont big = sad->font();
    big.setPixelSize(40);
    sad->setFont(big);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(sad);
    auto *none = new QLabel(I18n::tr(QStringLiteral("Nessuna emoticon trovata")));
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none);
    emptyColumn->addStretch(1);
    column->addWidget(m_empty, 1);
    setContent(body);
    addAction(cancelButton([this] { reject(); }, this, I18n::tr(QStringLiteral("Chiudi"))));
    rebuild();
}

void EmojiPickerDialog::rebuild()
{
    // Blanks alone do not count as a search, so the categories stay in view.
    const bool searching = !m_search->text().trimmed().isEmpty();
    // A scroll area puts its widget inside a viewport, so two steps up lead to the scroll area
    // itself; hiding just the bar would leave the fixed-height strip empty.
    m_categoryBar->parentWidget()->parentWidget()->setVisible(!searching);
    for (int i = 0; i < m_categoryButtons.size(); ++i)
        m_categoryButtons[i]->setChecked(i == m_category);
    m_shown = EmojiCatalog::filtered(m_search->text(), m_category);
    // A deleted widget also leaves its layout, so the grid is empty before the new cells go in.
    qDeleteAll(m_cells);
    m_cells.clear();
    QFont large = font();
    large.setPixelSize(24);
    for (int i = 0; i < m_shown.size(); ++i) {
        auto *cell = new QToolButton;
        cell->setObjectName(QStringLiteral("emojiCell"));
        cell->setText(m_shown[i]);
        cell->setToolTip(m_shown[i]);
        cell->setFont(large);
        cell->setFixedSize(42, 42);
        // The emoji is captured by value because m_shown is replaced at the next rebuild.
        connect(cell, &QToolButton::clicked, this, [this, emoji = m_shown[i]] { choose(emoji); });
        // Fills row by row: index 10 lands in row 1, column 1.
        m_gridLayout->addWidget(cell, i / gridColumns, i % gridColumns);
        m_cells.append(cell);
    }
    m_gridLayout->setRowStretch(int(m_shown.size() + gridColumns - 1) / gridColumns, 1);
    m_grid->parentWidget()->parentWidget()->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
}

// Works because m_cells follows the order of m_shown; an emoji not currently shown gives null.
QAbstractButton *EmojiPickerDialog::cell(const QString &emoji) const
{
    const qsizetype index = m_shown.indexOf(emoji);
    return index < 0 ? nullptr : m_cells.value(index);
}

void EmojiPickerDialog::choose(const QString &emoji)
{
    if (m_onSelect)
        m_onSelect(emoji);
    // Read at each choice, so ticking the box while the dialog is open takes effect at once.
    if (!m_multiple->isChecked())
        accept();
}

// The callback can run several times before the task completes, or not at all if the user just
// closes the dialog.
QCoro::Task<> EmojiPickerDialog::pick(std::function<void(const QString &)> onSelect, QWidget *parent)
{
    DialogHandle dialog(new EmojiPickerDialog(std::move(onSelect), parent ? parent->window() : nullptr));
    co_await dialog->run();
}
