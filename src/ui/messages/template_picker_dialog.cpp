// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/messages/template_picker_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/messages/template_list_model.h"
#include "ui/preview/preview_card_geometry.h"
#include "ui/preview/template_thumbnail_renderer.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/flow_layout.h"
#include "ui/messages/template_grid_view.h"
#include "ui/widgets/user_action.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// The values are the page indexes of m_area, so their order must match the order in which the
// constructor adds the pages: spinner, error label, grid, hint.
enum AreaPage { spinnerPage, errorPage, gridPage, hintPage };

// The size that the dialog's proportions are taken from: the parent's top-level window, else the
// free area of the primary screen, else 1280 by 800 when there is no screen.
QSize windowArea(QWidget *parent)
{
    if (parent && parent->window())
        return parent->window()->size();
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : QSize(1280, 800);
}

// The two special filters have labels of their own; any other filter is a category whose value is
// itself the key to translate.
QString filterLabel(const QString &filter)
{
    if (filter == TemplateLibraryNotifier::allFilter)
        return I18n::tr(QStringLiteral("Tutti"));
    if (filter == TemplateLibraryNotifier::mineFilter)
        return I18n::tr(QStringLiteral("I miei template"));
    return I18n::tr(filter);
}

// The picker's body: it asks for `preferred` height and gives way when the screen is shorter.
class PickerBody : public QWidget
{
public:
    // The minimum is at most 320, so a body that prefers 860 can still be squeezed down to 320 by
    // a short screen.
    explicit PickerBody(int preferred)
        : m_preferred(preferred)
    {
        setObjectName(QStringLiteral("pickerBody"));
        setMinimumHeight(std::min(preferred, 320));
    }
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), m_preferred}; }
    // Refuses the height-for-width that a layout inside may report, so the height comes from
    // sizeHint() and does not change with the width.
    bool hasHeightForWidth() const override { return false; }

private:
    int m_preferred;
};

QIcon white(Glyph glyph)
{
    return AppIcons::icon(glyph, AppTheme::onHeaderColor(), 16);
}

QIcon accentGlyph(Glyph glyph)
{
    return AppIcons::icon(glyph, AppTheme::accentColor(), 16);
}

}

// Static and fed with the parent, because it runs before the base class is constructed and no
// member exists yet.
CustomAlertDialog::Inputs TemplatePickerDialog::frameInputs(QWidget *parent)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(Glyph::grid, AppTheme::onHeaderColor(), 24);
    frame.title = I18n::tr(QStringLiteral("Scegli template"));
    frame.subtitle = I18n::tr(QStringLiteral("Seleziona un template: verrà aperto nell'editor come nuovo messaggio."));
    // Nine tenths of the window, kept within 760 and 1180: a window 1200 wide gives 1080, one 800
    // wide gives 720 and is raised to 760.
    frame.maxWidth = std::clamp(int(windowArea(parent).width() * 0.9), 760, 1180);
    frame.contentPadding = QMargins(20, 16, 20, 8);
    return frame;
}

// Builds the widgets, connects them, and only then calls render(), which touches the buttons,
// chips, models and pages and so needs them all in place. Loading is not started here but in
// firstShown().
TemplatePickerDialog::TemplatePickerDialog(TemplateLibraryNotifier &library, DialogPrompts &prompts, QWidget *parent)
    : CustomAlertDialog(frameInputs(parent), parent)
    , m_library(library)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("templatePickerDialog"));
    // A window 1200 high gives 984, cut to 860; one 500 high gives 410, raised to 480.
    auto *body = setContent(new PickerBody(std::clamp(int(windowArea(parent).height() * 0.82), 480, 860)));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *bar = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("templateSearch"));
    m_search->setPlaceholderText(I18n::tr(QStringLiteral("Cerca template...")));
    m_search->addAction(AppIcons::icon(Glyph::search, AppTheme::color(AppColors::hint), 16), QLineEdit::LeadingPosition);
    m_search->setFixedSize(280, 40);
    bar->addWidget(m_search);
    bar->addStretch(1);
    m_restoreButton = AppButtons::text(I18n::tr(QStringLiteral("Ripristina template predefiniti")), accentGlyph(Glyph::restore));
    m_restoreButton->setObjectName(QStringLiteral("restoreButton"));
    // Push buttons in a dialog react to Enter by default; switched off here and on the buttons
    // below, so that Enter in the search field does not press one of them.
    m_restoreButton->setAutoDefault(false);
    bar->addWidget(m_restoreButton);
    column->addLayout(bar);

    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("categoryChips"));
    (new FlowLayout(m_chips, 8))->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chips);

    m_area = new QStackedWidget;
    auto *spinnerHolder = new QWidget;
    m_spinner = new BusySpinner;
    (new QVBoxLayout(spinnerHolder))->addWidget(m_spinner, 0, Qt::AlignCenter);
    // First of the four pages; they are added in the order of AreaPage.
    m_area->addWidget(spinnerHolder);
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("templateError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::color(AppColors::danger).name()));
    m_area->addWidget(m_errorLabel);
    m_model = new TemplateListModel(this);
    // The grid sees only this proxy, so indexes coming from the grid are proxy indexes and must be
    // mapped before they are used as rows of m_model.
    m_filtered = new TemplateFilterModel(m_model, this);
    m_grid = new TemplateGridView;
    m_grid->setModel(m_filtered);
    m_area->addWidget(m_grid);
    m_hint = new QLabel;
    m_hint->setObjectName(QStringLiteral("templateHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::color(AppColors::hint).name()));
    m_area->addWidget(m_hint);
    column->addWidget(m_area, 1);

    m_cancelButton = addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this));
    m_cancelButton->setAutoDefault(false);
    m_previewButton = addAction(AppButtons::outlined(I18n::tr(QStringLiteral("Anteprima")), accentGlyph(Glyph::eye)));
    m_previewButton->setObjectName(QStringLiteral("previewButton"));
    m_previewButton->setAutoDefault(false);
    m_useButton = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Usa template")), white(Glyph::check)));
    m_useButton->setObjectName(QStringLiteral("useButton"));
    m_useButton->setAutoDefault(false);

    // The selection is looked up at the moment of the click, so a template that has left the list
    // since then is not used.
    connect(m_previewButton, &QPushButton::clicked, this, [this] {
        if (auto record = selected())
            runUserAction(preview(*record));
    });
    connect(m_useButton, &QPushButton::clicked, this, [this] {
        if (auto record = selected())
            use(*record);
    });
    connect(m_restoreButton, &QPushButton::clicked, this, [this] { runUserAction(restoreDefaults()); });
    // A new search text can empty the grid or fill it again, so the page is chosen anew after
    // filtering.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filtered->setSearch(text);
        showArea();
    });
    connect(m_grid, &TemplateGridView::cellClicked, this, [this](const QModelIndex &index) {
        if (const auto record = recordAt(index))
            select(record->id);
    });
    connect(m_grid, &TemplateGridView::cellDoubleClicked, this, [this](const QModelIndex &index) {
        if (const auto record = recordAt(index))
            use(*record);
    });
    connect(m_grid, &TemplateGridView::previewRequested, this, [this](const QModelIndex &index) {
        if (const auto record = recordAt(index))
            runUserAction(preview(*record));
    });
    connect(m_grid, &TemplateGridView::menuRequested, this, [this](const QModelIndex &index, const QPoint &anchor) {
        if (const auto record = recordAt(index)) {
            QMenu *menu = menuFor(*record);
            // popup() returns at once, so the menu cannot be deleted here; it frees itself when it
            // closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(anchor);
        }
    });
    // Asked for after the paint that found them missing, not inside it.
    connect(m_grid, &TemplateGridView::visibleRowsChanged, this, &TemplatePickerDialog::requestThumbnails,
            Qt::QueuedConnection);
    // Renames, removals and restores do not touch the grid themselves: the library announces its
    // change and render() draws the new state.
    connect(&m_library, &Notifier::changed, this, &TemplatePickerDialog::render);
    render();
}

// The result is read after the run has ended; it stays empty unless use() stored a record before
// accepting.
QCoro::Task<std::optional<TemplateRecord>> TemplatePickerDialog::ask(TemplateLibraryNotifier &library, QWidget *parent)
{
    DialogHandle dialog(new TemplatePickerDialog(library, DialogPrompts::standard(), parent ? parent->window() : nullptr));
    co_await dialog->run();
    // Gone with its window: nothing was chosen.
    co_return dialog.get() ? dialog->result() : std::nullopt;
}

bool TemplatePickerDialog::isLoading() const
{
    return m_library.state().isLoading();
}

std::optional<QString> TemplatePickerDialog::errorText() const
{
    if (!m_library.state().hasError())
        return std::nullopt;
    return I18n::tr(QStringLiteral("Impossibile caricare i template."));
}

// The records that pass the filter and the search, including those scrolled out of view.
QList<TemplateRecord> TemplatePickerDialog::visible() const
{
    return m_filtered->records();
}

// Only the id is remembered and the record is looked up on every call, so it is the one from the
// current list. The lookup goes to the unfiltered model: a selected template stays selected while
// the filter or search hides it.
std::optional<TemplateRecord> TemplatePickerDialog::selected() const
{
    const auto row = m_selectedId ? m_model->rowOf(*m_selectedId) : std::nullopt;
    return row ? std::optional<TemplateRecord>(m_model->record(*row)) : std::nullopt;
}

// Takes an index of the filtered grid; an invalid one gives nothing.
std::optional<TemplateRecord> TemplatePickerDialog::recordAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return std::nullopt;
    return m_model->record(m_filtered->mapToSource(index).row());
}

QList<QPair<QString, QString>> TemplatePickerDialog::chips() const
{
    QList<QPair<QString, QString>> chips;
    for (const QString &filter : m_offered)
        chips.append({filter, filterLabel(filter)});
    return chips;
}

// The advice on saving a template fits only when the user's own list is empty in itself; once a
// search text is present, the search may be the cause, so the general text is shown. Spaces alone
// do not count as a search.
QString TemplatePickerDialog::emptyHint() const
{
    if (m_filter == TemplateLibraryNotifier::mineFilter && m_search->text().trimmed().isEmpty())
        return I18n::tr(QStringLiteral("Nessun template salvato. Usa «Salva come template» nella barra dell'editor per crearne uno."));
    return I18n::tr(QStringLiteral("Nessun template trovato."));
}

// A value that is not on offer falls back to every template. This runs inside a chip's click, so
// the chips must not be rebuilt here: m_offered is the list they were last built from, and
// renderChips() then only updates their checked state.
void TemplatePickerDialog::setFilter(const QString &value)
{
    m_filter = m_offered.contains(value) ? value : TemplateLibraryNotifier::allFilter;
    m_filtered->setFilter(m_filter);
    renderChips(m_offered);
    showArea();
}

// The id must belong to a listed record, because the buttons are enabled without looking it up.
void TemplatePickerDialog::select(qint64 id)
{
    m_selectedId = id;
    m_model->setSelectedId(id);
    m_previewButton->setEnabled(true);
    m_useButton->setEnabled(true);
}

QString TemplatePickerDialog::htmlOf(const TemplateRecord &record) const
{
    return TemplateThumbnailRenderer::instance().document(record.jsonBlocks).html;
}

// Everything the container holds, drawn again: the records, the chips (a filter whose chip is
// gone falls back to every template, before the grid is filtered) and the area's page.
void TemplatePickerDialog::render()
{
    const QList<TemplateRecord> records = m_library.state().valueOr({});
    // Without a value the model keeps its earlier rows and the selection, while the filters below
    // are worked out from an empty list.
    if (m_library.state().hasValue()) {
        m_model->setRecords(records);
        // Must follow setRecords(), since rowOf() has to search the new rows. A selection survives
        // a reload as long as its id is still there.
        if (m_selectedId && !m_model->rowOf(*m_selectedId))
            m_selectedId.reset();
        m_model->setSelectedId(m_selectedId);
    }
    m_offered = TemplateLibraryNotifier::filtersFor(records);
    if (!m_offered.contains(m_filter))
        m_filter = TemplateLibraryNotifier::allFilter;
    // Set before showArea(), which counts the filtered rows to choose the page.
    m_filtered->setFilter(m_filter);
    renderChips(m_offered);
    const bool hasSelection = selected().has_value();
    m_previewButton->setEnabled(hasSelection);
    m_useButton->setEnabled(hasSelection);
    showArea();
}

// Keeps the existing chips when the filters are the same in the same order, and rebuilds the row
// otherwise.
void TemplatePickerDialog::renderChips(const QStringList &filters)
{
    // The sizes are compared first because std::equal takes the second list's length on trust and
    // would read past a shorter one.
    const bool same = m_chipButtons.size() == filters.size()
        && std::equal(m_chipButtons.cbegin(), m_chipButtons.cend(), filters.cbegin(),
                      [](const QPushButton *chip, const QString &filter) { return chip->property("filter") == filter; });
    if (!same) {
        // Deletes the buttons at once, so this branch must not be reached from a click of one of
        // them.
        qDeleteAll(m_chipButtons);
        m_chipButtons.clear();
        for (const QString &filter : filters) {
            QPushButton *chip = AppButtons::chip(filterLabel(filter));
            chip->setObjectName(QStringLiteral("chip:") + filter);
            chip->setProperty("filter", filter);
            connect(chip, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
            m_chips->layout()->addWidget(chip);
            m_chipButtons.append(chip);
        }
    }
    // Done for kept chips too, since the active filter can change while the list of filters does
    // not.
    for (QPushButton *chip : std::as_const(m_chipButtons))
        chip->setChecked(chip->property("filter").toString() == m_filter);
}

// Loading and errors are tested before the row count, so an empty grid is called empty only when
// neither applies.
void TemplatePickerDialog::showArea()
{
    const AsyncValue<QList<TemplateRecord>> &state = m_library.state();
    if (state.isLoading()) {
        m_area->setCurrentIndex(spinnerPage);
    } else if (state.hasError()) {
        // errorText() has a value here, as it tests the same hasError() that led into this branch.
        m_errorLabel->setText(*errorText());
        m_area->setCurrentIndex(errorPage);
    } else if (m_filtered->rowCount() == 0) {
        m_hint->setText(emptyHint());
        m_area->setCurrentIndex(hintPage);
    } else {
        m_area->setCurrentIndex(gridPage);
    }
}

// The range is in filtered rows and both ends are included.
void TemplatePickerDialog::requestThumbnails(int first, int last)
{
    // The rows on screen, then one screen further down, so that scrolling finds them drawn.
    const int count = m_filtered->rowCount();
    QList<int> rows;
    // With first 4 and last 9 the screen holds 6 rows, so the limit is 9 + 6 = 15 and rows 4 to 15
    // are asked for; with 12 rows in all it stops at 11. The count also guards against a filter
    // that shrank the grid before this queued call ran.
    for (int row = first; row < count && row <= last + (last - first + 1); ++row)
        rows.append(m_filtered->mapToSource(m_filtered->index(row, 0)).row());
    m_model->requestThumbnails(rows);
}

// Loading runs on the main thread: it starts once the dialog has been painted, so the dialog
// is on screen, with its spinner, while the library is read and seeded.
void TemplatePickerDialog::firstShown()
{
    m_library.load(true);
}

void TemplatePickerDialog::changeEvent(QEvent *event)
{
    // Pictures are drawn per theme.
    if (event->type() == QEvent::PaletteChange && m_model)
        m_model->forgetThumbnails();
    CustomAlertDialog::changeEvent(event);
}

// The result must be stored before accept(), which ends the run that ask() is waiting for.
void TemplatePickerDialog::use(const TemplateRecord &record)
{
    m_result = record;
    accept();
}

// The record is taken by value, here and in rename() and remove(), because the coroutine goes on
// after its caller's copy is gone.
QCoro::Task<> TemplatePickerDialog::preview(TemplateRecord record)
{
    select(record.id);
    MessagePreviewDialog::Inputs inputs;
    inputs.subject = record.subject;
    inputs.html = htmlOf(record);
    inputs.pageProps = PreviewCardGeometry::pagePropsOf(record.jsonBlocks);
    inputs.title = I18n::tr(QStringLiteral("Anteprima template"));
    const std::optional<QString> category = record.category();
    inputs.subtitle = category ? record.name() + QStringLiteral(" · ") + I18n::tr(*category) : record.name();
    // The dialog can be destroyed while the prompt is open; the pointer then turns null and no
    // member may be touched.
    QPointer<TemplatePickerDialog> self(this);
    const bool chosen = co_await m_prompts.preview(std::move(inputs), I18n::tr(QStringLiteral("Usa template")), this);
    // self is tested first because isVisible() needs a living dialog. A picker closed in the
    // meantime is not accepted a second time.
    if (self && chosen && isVisible())
        use(record);
}

QCoro::Task<> TemplatePickerDialog::rename(TemplateRecord record)
{
    SaveMessageDialog::Inputs prompt;
    prompt.initialName = record.name();
    prompt.title = I18n::tr(QStringLiteral("Rinomina template"));
    prompt.subtitle = I18n::tr(QStringLiteral("Inserisci il nuovo nome del template."));
    prompt.fieldLabel = I18n::tr(QStringLiteral("Nome template"));
    prompt.icon = AppIcons::icon(Glyph::pencil, AppTheme::onHeaderColor(), 24);
    QPointer<TemplatePickerDialog> self(this);
    const std::optional<QString> name = co_await m_prompts.askName(std::move(prompt), this);
    // Reached only with a name that differs from the one the record had when the prompt opened;
    // cancelling or confirming the same name leaves the library alone.
    if (self && name && *name != record.name())
        m_library.rename(record.id, *name);
}

QCoro::Task<> TemplatePickerDialog::remove(TemplateRecord record)
{
    ConfirmDialog::Inputs question;
    question.glyph = Glyph::trash;
    question.title = I18n::tr(QStringLiteral("Elimina template"));
    // The name is filled in through a placeholder, so a translation can put it anywhere in the
    // sentence.
    question.text = I18n::tr(QStringLiteral("Eliminare il template «{name}»?"), {{QStringLiteral("name"), record.name()}});
    question.headerColor = AppTheme::color(AppColors::danger);
    QPointer<TemplatePickerDialog> self(this);
    const bool confirmed = co_await m_prompts.confirm(std::move(question), this);
    // If the removed template was selected, render() clears the selection when the new list
    // arrives.
    if (self && confirmed)
        m_library.remove(record.id);
}

QCoro::Task<> TemplatePickerDialog::restoreDefaults()
{
    ConfirmDialog::Inputs question;
    question.glyph = Glyph::restore;
    question.title = I18n::tr(QStringLiteral("Ripristina template predefiniti"));
    question.text = I18n::tr(QStringLiteral("I template predefiniti eliminati o rinominati torneranno come in origine. "
                                            "I template che hai salvato tu non vengono modificati."));
    question.kind = ConfirmDialog::Kind::accent;
    question.confirmLabel = I18n::tr(QStringLiteral("Ripristina"));
    QPointer<TemplatePickerDialog> self(this);
    const bool confirmed = co_await m_prompts.confirm(std::move(question), this);
    // A failure has been reported by the container already.
    if (self && confirmed && m_library.restoreDefaults())
        AppNotify::success(I18n::tr(QStringLiteral("Template predefiniti ripristinati.")));
}

// Each action holds its own copy of the record, since the menu is used after this call and the
// caller's reference have ended.
QMenu *TemplatePickerDialog::menuFor(const TemplateRecord &record)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("cellMenu"));
    const QColor glyph = AppTheme::color(AppColors::glyph, this);
    // The actions run once the menu has closed.
    const auto later = [this](auto action) {
        // The timer has the dialog as its context, so an action still waiting is dropped if the
        // dialog is destroyed first.
        return [this, action] { QTimer::singleShot(0, this, action); };
    };
    menu->addAction(AppIcons::icon(Glyph::check, glyph, 20), I18n::tr(QStringLiteral("Usa template")),
                    later([this, record] { use(record); }));
    menu->addAction(AppIcons::icon(Glyph::eye, glyph, 20), I18n::tr(QStringLiteral("Anteprima")),
                    later([this, record] { runUserAction(preview(record)); }));
    menu->addAction(AppIcons::icon(Glyph::pencil, glyph, 20), I18n::tr(QStringLiteral("Rinomina")),
                    later([this, record] { runUserAction(rename(record)); }));
    menu->addAction(AppIcons::icon(Glyph::trash, AppTheme::color(AppColors::danger), 20), I18n::tr(QStringLiteral("Elimina")),
                    later([this, record] { runUserAction(remove(record)); }));
    return menu;
}
