// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/contact_variables_dialog.h"

#include "core/designer/contact_variables.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/editor_colors.h"
#include "ui/widgets/app_buttons.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Maps the icon names used by the variable list to glyphs. The table is built on the first call
// and kept; a name that is not in it gets the `code` glyph, so a new variable still shows an icon.
AppIcons::Glyph glyphOf(const QString &name)
{
    using G = AppIcons::Glyph;
    static const QHash<QString, G> glyphs{
        {QStringLiteral("person"), G::person}, {QStringLiteral("mail"), G::mail}, {QStringLiteral("building"), G::building},
        {QStringLiteral("badge"), G::badge}, {QStringLiteral("document"), G::document}, {QStringLiteral("group"), G::group},
        {QStringLiteral("calendar"), G::calendar}, {QStringLiteral("smartphone"), G::smartphone}, {QStringLiteral("home"), G::home},
        {QStringLiteral("mailRead"), G::mailRead}, {QStringLiteral("storefront"), G::storefront}, {QStringLiteral("flag"), G::flag},
        {QStringLiteral("globe"), G::globe}, {QStringLiteral("textField"), G::textField}, {QStringLiteral("personRemove"), G::personRemove},
    };
    return glyphs.value(name, G::code);
}

// One entry: its icon, label and description, and the placeholder in a badge on the right.
class VariableRow : public QPushButton
{
public:
    explicit VariableRow(const ContactVariables::Item &item)
    {
        setObjectName(QStringLiteral("variableRow"));
        // The row's key: applyFilter(), shownPlaceholders() and row() read this property to tell
        // which variable a row stands for.
        setProperty("placeholder", item.placeholder);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        // A push button takes its size hint from its own text and icon, not from a layout placed
        // inside it. Both are unset here, so this minimum makes the room for the labels.
        setMinimumHeight(52);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(10);
        auto *icon = new QLabel;
        icon->setFixedSize(30, 30);
        icon->setAlignment(Qt::AlignCenter);
        icon->setObjectName(QStringLiteral("variableIcon"));
        icon->setPixmap(AppIcons::pixmap(glyphOf(item.icon), AppTheme::accentColor(), 16));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *label = new QLabel(I18n::tr(item.label));
        label->setTextFormat(Qt::PlainText);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        texts->addWidget(label);
        auto *description = new QLabel;
        description->setTextFormat(Qt::PlainText);
        description->setObjectName(QStringLiteral("variableDescription"));
        // The full text is kept apart because the label's own text is overwritten with a shortened
        // one. Widening the row can then bring back the words that were cut.
        m_description = I18n::tr(item.description);
        description->setText(m_description);
        description->setMinimumWidth(40);
        // With the Ignored policy a long description does not ask for more width; it takes what
        // the icon and badge leave, and resizeEvent() cuts the text to fit.
        description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_descriptionLabel = description;
        texts->addWidget(description);
        row->addLayout(texts, 1);
        auto *badge = new QLabel(item.placeholder);
        badge->setTextFormat(Qt::PlainText);
        badge->setObjectName(QStringLiteral("variableBadge"));
        badge->setFont(QFont(QStringLiteral("monospace"), 9));
        row->addWidget(badge);
        // The labels cover most of the row, so mouse events are passed through them to the button,
        // which does the clicking and hovering. This must come after the layouts are filled, since
        // that is what makes the labels children of the row.
        for (QLabel *child : findChildren<QLabel *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        // One line, cut with an ellipsis.
        m_descriptionLabel->setText(m_descriptionLabel->fontMetrics().elidedText(m_description, Qt::ElideRight,
                                                                                  std::max(20, m_descriptionLabel->width())));
    }

private:
    QString m_description;
    QLabel *m_descriptionLabel = nullptr;
};

}

ContactVariablesDialog::ContactVariablesDialog(QWidget *parent)
    : CustomAlertDialog({AppIcons::icon(AppIcons::Glyph::code, Qt::white), I18n::tr(QStringLiteral("Variabili Contatto")),
                         I18n::tr(QStringLiteral("Seleziona una variabile da inserire nella posizione corrente del cursore")), 540},
                        parent)
    , m_search(new QLineEdit)
    , m_empty(new QLabel)
{
    setObjectName(QStringLiteral("contactVariablesDialog"));
    // The rules match on object names, so the names set in VariableRow must stay the same as here.
    // %1 is used twice: the hovered row and the icon's tile share one colour.
    setStyleSheet(QStringLiteral(
        "QPushButton#variableRow { text-align: left; border: 1px solid transparent; border-radius: 8px; background: transparent; }"
        "QPushButton#variableRow:hover { background: %1; border-color: %2; }"
        "QLabel#variableIcon { background: %1; border-radius: 6px; }"
        "QLabel#variableDescription { color: %3; }"
        "QLabel#variableBadge { background: %4; border-radius: 4px; padding: 2px 6px; }")
                      .arg(AppTheme::css(AppTheme::color(AppColors::pickerRowHover)),
                           AppTheme::css(AppTheme::color(AppColors::pickerRowHoverBorder)),
                           AppTheme::css(AppTheme::color(AppColors::pickerSecondary)),
                           AppTheme::css(AppTheme::color(AppColors::pickerBadgeFill))));
    auto *body = new QWidget;
    body->setFixedHeight(440);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_search->setObjectName(QStringLiteral("variableSearch"));
    m_search->setPlaceholderText(I18n::tr(QStringLiteral("Cerca variabile (es: Nome, Email, Città)...")));
    m_search->addAction(AppIcons::icon(AppIcons::Glyph::search, AppTheme::borderColor(this).darker(160), 18), QLineEdit::LeadingPosition);
    m_search->setFocusPolicy(Qt::ClickFocus); // does not take the focus when the dialog opens
    connect(m_search, &QLineEdit::textChanged, this, &ContactVariablesDialog::applyFilter);
    column->addWidget(m_search);

    auto *chipBar = new QWidget;
    auto *chipRow = new QHBoxLayout(chipBar);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    // The chip shows the translated category, but its property and the captured value keep the
    // untranslated one, which is what m_category holds and what the filter is given. The lambda
    // copies `category` because the loop's reference is gone by the time of a click.
    for (const QString &category : ContactVariables::categories()) {
        QPushButton *chip = AppButtons::chip(I18n::tr(category));
        chip->setCheckable(true);
        chip->setChecked(category == m_category);
        chip->setProperty("category", category);
        group->addButton(chip);
        connect(chip, &QPushButton::clicked, this, [this, category] {
            m_category = category; // a chip pressed again stays chosen
            applyFilter();
        });
        chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    chipRow->addStretch(1);
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidget(chipBar);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the loop, once the chips are in the bar, so that the height fits them; the 6
    // px are extra room below the hint.
    chipScroll->setFixedHeight(chipBar->sizeHint().height() + 6);
    column->addWidget(chipScroll);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    // A row is made for each variable once, here. Filtering only hides and shows rows, so the
    // order and the connections stay as they are.
    for (const ContactVariables::Item &item : ContactVariables::all()) {
        auto *row = new VariableRow(item);
        connect(row, &QPushButton::clicked, this, [this, placeholder = item.placeholder] {
            // Stored before accept(), because ask() reads the answer as soon as the dialog's run
            // ends as accepted.
            m_answer = placeholder;
            accept();
        });
        rows->addWidget(row);
        m_rows.append(row);
    }
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    // The note repeats what the user typed, so it is plain text: a search for "<b>" is shown as
    // typed instead of being taken as markup.
    m_empty->setTextFormat(Qt::PlainText);
    rows->addWidget(m_empty);
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    setContent(body);
    addAction(cancelButton([this] { reject(); }, this, I18n::tr(QStringLiteral("Chiudi"))));
    // Comes last because it walks m_rows and m_chips, which must be filled by now. It also hides
    // the empty note, which would otherwise show under a full list.
    applyFilter();
}

// Brings rows, chips and the empty note in line with the search text and m_category. Runs at each
// change of the text, at each chip click and once at the end of the constructor.
void ContactVariablesDialog::applyFilter()
{
    // Rows are matched by placeholder, so two variables with the same placeholder would be shown
    // and hidden together.
    QSet<QString> shown;
    for (const ContactVariables::Item &item : ContactVariables::filtered(m_search->text(), m_category))
        shown.insert(item.placeholder);
    for (QAbstractButton *row : std::as_const(m_rows))
        row->setVisible(shown.contains(row->property("placeholder").toString()));
    // In an exclusive group the checked button ignores setChecked(false). The switch is made by
    // checking the chosen chip, which makes the group release the previous one, so the order of
    // the chips does not matter.
    for (QAbstractButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->property("category").toString() == m_category);
    m_empty->setVisible(shown.isEmpty());
    m_empty->setText(I18n::tr(QStringLiteral("Nessuna variabile trovata per \"{query}\""), {{QStringLiteral("query"), m_search->text()}}));
}

QStringList ContactVariablesDialog::shownPlaceholders() const
{
    QStringList out;
    // isHidden() tells what applyFilter() set on the row itself. isVisible() would be false for
    // every row as long as the dialog is not on screen.
    for (QAbstractButton *row : m_rows)
        if (!row->isHidden())
            out.append(row->property("placeholder").toString());
    return out;
}

// Also finds rows hidden by the filter; null when no row has the placeholder.
QAbstractButton *ContactVariablesDialog::row(const QString &placeholder) const
{
    for (QAbstractButton *row : m_rows)
        if (row->property("placeholder").toString() == placeholder)
            return row;
    return nullptr;
}

QCoro::Task<std::optional<QString>> ContactVariablesDialog::ask(QWidget *parent)
{
    DialogHandle dialog(new ContactVariablesDialog(parent ? parent->window() : nullptr));
    const int result = co_await dialog->run();
    // The dialog may be gone after the wait, so the handle is tested before the dialog is read;
    // that case counts as no choice.
    if (!dialog.get() || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->answer();
}
