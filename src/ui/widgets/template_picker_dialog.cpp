// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/template_picker_dialog.h"

#include "core/l10n/i18n.h"
#include "core/foundation/log.h"
#include "ui/preview/message_preview_dialog.h"
#include "ui/preview/preview_card_geometry.h"
#include "ui/preview/preview_icons.h"
#include "ui/preview/template_thumbnail_renderer.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/save_message_dialog.h"
#include "ui/widgets/template_grid_cell.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

namespace {

using PreviewIcons::Glyph;

// Lets the user search, preview, rename, delete and pick templates in a grid of thumbnails. load()
// reads the records from the service and ends in render(), which rebuilds chips, buttons and cells
// from m_records, m_filter, m_selectedId and the search text; setFilter() and the search field go
// straight to render(). Thumbnails missing from the renderer's cache arrive later by signal and
// find their cells by key. Renaming, deleting and restoring call the service and then load()
// again. use() stores the chosen record and accepts the dialog.
constexpr int maxCellWidth = 230;
constexpr int cellGap = 16;
constexpr double cellAspect = 0.66; // width / height

// The values are page indices of m_area, so their order must match the addWidget() calls in the
// constructor: spinner, error, grid, hint.
enum AreaPage { spinnerPage, errorPage, gridPage, hintPage };

// The picker is sized from its host window, or from the primary screen when it has no parent; the
// fixed size covers a session without a screen.
QSize windowArea(QWidget *parent)
{
    if (parent && parent->window())
        return parent->window()->size();
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : QSize(1280, 800);
}

QString categoryLabel(const TemplateRecord &record)
{
    const std::optional<QString> category = record.category();
    return category ? I18n::tr(*category) : I18n::tr(QStringLiteral("I miei template"));
}

// The picker's body: it asks for `preferred` height and gives way when the screen is shorter.
class PickerBody : public QWidget
{
public:
    explicit PickerBody(int preferred)
        : m_preferred(preferred)
    {
        // A layout may shrink the body down to 320 pixels; a smaller `preferred` lowers that floor
        // with it.
        setMinimumHeight(std::min(preferred, 320));
    }
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), m_preferred}; }
    // The wrapped hint text inside would otherwise make the height depend on the width, and a
    // layout would then use that height in place of the one sizeHint() asks for.
    bool hasHeightForWidth() const override { return false; }

private:
    int m_preferred;
};

QPushButton *accentButton(const QString &text, Glyph glyph, const QString &name)
{
    auto *button = new QPushButton(PreviewIcons::icon(glyph, Qt::white, 16), text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // Keeps Enter, for instance in the search field, from pressing this button.
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #3B82F6; color: white; border: none;"
                                         " border-radius: 8px; padding: 11px 20px; font-weight: 700; }"
                                         "QPushButton:disabled { background: #CBD5E1; }"));
    return button;
}

}

// Builds what the base class needs before the dialog exists, so it has no members to work with.
// The body starts empty and the buttons unconnected; the constructor finds them again by object
// name, so a name changed here must change there too.
CustomAlertDialog::Inputs TemplatePickerDialog::frameInputs(QWidget *parent)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = PreviewIcons::icon(Glyph::grid, Qt::white, 24);
    frame.title = I18n::tr(QStringLiteral("Scegli template"));
    frame.subtitle = I18n::tr(QStringLiteral("Seleziona un template: verrà aperto nell'editor come nuovo messaggio."));
    // Takes 82% of the host's height, held between 480 and 860: a window 1100 high gives 902 and
    // so 860, one 500 high gives 410 and so 480.
    frame.content = new PickerBody(std::clamp(int(windowArea(parent).height() * 0.82), 480, 860));
    frame.content->setObjectName(QStringLiteral("pickerBody"));
    // There is no dialog to close yet, so the callback is empty and the constructor connects this
    // button to reject().
    frame.actions.append(CustomAlertDialog::cancelButton({}, nullptr));
    auto *preview = new QPushButton(PreviewIcons::icon(Glyph::eye, QColor(0x3B, 0x82, 0xF6), 16),
                                    I18n::tr(QStringLiteral("Anteprima")));
    preview->setObjectName(QStringLiteral("previewButton"));
    preview->setAutoDefault(false);
    preview->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #3B82F6; border: 1px solid #3B82F6;"
                                          " border-radius: 8px; padding: 10px 20px; font-weight: 600; }"
                                          "QPushButton:disabled { color: #94A3B8; border-color: #CBD5E1; }"));
    frame.actions.append(preview);
    frame.actions.append(accentButton(I18n::tr(QStringLiteral("Usa template")), Glyph::check, QStringLiteral("useButton")));
    frame.contentPadding = QMargins(20, 16, 20, 8);
    return frame;
}

TemplatePickerDialog::TemplatePickerDialog(TemplateService &service, QWidget *parent)
    : CustomAlertDialog([parent] {
          // The base class is built before any member, so a lambda in the initialiser list
          // finishes the frame and adds its width.
          CustomAlertDialog::Inputs frame = frameInputs(parent);
          // Takes 90% of the host's width, held between 760 and 1180: 1400 gives 1260 and so 1180,
          // while 800 gives 720 and so 760.
          frame.maxWidth = std::clamp(int(windowArea(parent).width() * 0.9), 760, 1180);
          return frame;
      }(),
                        parent)
    , m_service(service)
{
    setObjectName(QStringLiteral("templatePickerDialog"));
    auto *body = findChild<QWidget *>(QStringLiteral("pickerBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *bar = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("templateSearch"));
    m_search->setPlaceholderText(I18n::tr(QStringLiteral("Cerca template...")));
    m_search->addAction(PreviewIcons::icon(Glyph::search, QColor(0x94, 0xA3, 0xB8), 16), QLineEdit::LeadingPosition);
    m_search->setFixedSize(280, 40);
    bar->addWidget(m_search);
    bar->addStretch(1);
    auto *restore = new QPushButton(PreviewIcons::icon(Glyph::restore, QColor(0x3B, 0x82, 0xF6), 16),
                                    I18n::tr(QStringLiteral("Ripristina template predefiniti")));
    restore->setObjectName(QStringLiteral("restoreButton"));
    restore->setFlat(true);
    restore->setAutoDefault(false);
    restore->setCursor(Qt::PointingHandCursor);
    restore->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #3B82F6; border: none; padding: 8px;"
                                          " font-weight: 600; }"
                                          "QPushButton:hover { background: rgba(59,130,246,20); border-radius: 8px; }"));
    bar->addWidget(restore);
    column->addLayout(bar);

    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("categoryChips"));
    (new FlowLayout(m_chips, 8))->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chips);

    m_area = new QStackedWidget;
    auto *spin = new QWidget;
    auto *spinLayout = new QVBoxLayout(spin);
    auto *busy = new QProgressBar;
    // An empty range turns the bar into a busy indicator that shows no progress value.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(160);
    spinLayout->addWidget(busy, 0, Qt::AlignCenter);
    m_area->addWidget(spin);
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("templateError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setStyleSheet(QStringLiteral("color: #DC2626;"));
    m_area->addWidget(m_errorLabel);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("templateGrid"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The grid widget follows the viewport's width, so the horizontal bar can stay off and
    // layoutGrid() fits the columns to that width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget;
    // layoutGrid() casts this widget's layout to QGridLayout without a check, so it must stay one.
    new QGridLayout(m_grid);
    m_scroll->setWidget(m_grid);
    // The columns follow the width the grid really gets (it narrows when the scroll bar shows).
    m_scroll->viewport()->installEventFilter(this);
    m_area->addWidget(m_scroll);
    m_hint = new QLabel;
    m_hint->setObjectName(QStringLiteral("templateHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #94A3B8;"));
    m_area->addWidget(m_hint);
    column->addWidget(m_area, 1);

    m_previewButton = findChild<QPushButton *>(QStringLiteral("previewButton"));
    m_useButton = findChild<QPushButton *>(QStringLiteral("useButton"));
    auto *cancel = findChild<QPushButton *>(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The record is looked up at click time, because the selection and the records change while
    // the dialog is open.
    connect(m_previewButton, &QPushButton::clicked, this, [this] {
        if (auto record = selected())
            preview(*record);
    });
    connect(m_useButton, &QPushButton::clicked, this, [this] {
        if (auto record = selected())
            use(*record);
    });
    connect(restore, &QPushButton::clicked, this, &TemplatePickerDialog::restoreDefaults);
    connect(m_search, &QLineEdit::textChanged, this, &TemplatePickerDialog::render);
    // The renderer is a shared instance; passing `this` as context drops the connection when the
    // dialog is destroyed.
    connect(&TemplateThumbnailRenderer::instance(), &TemplateThumbnailRenderer::thumbnailReady, this,
            [this](const QByteArray &key, const QImage &image) {
                // The loop runs to the end because several cells may carry the same key. An image
                // whose cell has since been filtered out matches nothing and is dropped.
                for (TemplateGridCell *cell : std::as_const(m_cells))
                    if (cell->property("thumbnailKey").toByteArray() == key)
                        cell->setThumbnail(image);
            });
    render();
    load(true);
}

// The dialog lives on the stack: exec() blocks until it closes, and the result is returned by
// value before the dialog is destroyed.
std::optional<TemplateRecord> TemplatePickerDialog::ask(TemplateService &service, QWidget *parent)
{
    TemplatePickerDialog dialog(service, parent);
    dialog.exec();
    return dialog.result();
}

void TemplatePickerDialog::load(bool ensureDefaults)
{
    try {
        const TemplateLibrary library = m_service.loadLibrary(ensureDefaults);
        // A seeding error is turned into an exception so that it shares the handler below. It is
        // thrown before m_records is replaced, so the earlier list is kept behind the error page.
        if (library.seedingError)
            throw std::runtime_error(library.seedingError->toStdString());
        m_records = library.records;
        // selected() searches m_records, so this check must follow the assignment. It clears the
        // selection when the chosen template is no longer in the library, for instance after a
        // delete.
        if (m_selectedId && !selected())
            m_selectedId.reset();
        m_loading = false;
        m_error.reset();
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Errore caricamento template: ") + QString::fromUtf8(error.what()));
        m_loading = false;
        // The user sees a general message, while the exception's own text goes to the log.
        m_error = I18n::tr(QStringLiteral("Impossibile caricare i template."));
    }
    render();
}

// Returns pairs of filter value and translated label. The first two are offered even when the
// library is empty; a category appears only while some record's code belongs to it.
QList<QPair<QString, QString>> TemplatePickerDialog::chips() const
{
    QList<QPair<QString, QString>> chips{{allFilter, I18n::tr(QStringLiteral("Tutti"))},
                                         {mineFilter, I18n::tr(QStringLiteral("I miei template"))}};
    QSet<QString> present;
    for (const TemplateRecord &record : m_records)
        if (record.code)
            if (const auto category = TemplateService::categoryOfCode(*record.code))
                present.insert(*category);
    // Walking the service's list, not the set, gives the chips a fixed order, since a QSet has
    // none.
    for (const QString &category : TemplateService::categories())
        if (present.contains(category))
            chips.append({category, I18n::tr(category)});
    return chips;
}

QList<TemplateRecord> TemplatePickerDialog::visible() const
{
    // Both sides are lowercased, so the search ignores case and finds the text anywhere in the
    // name; " NEWS " matches "Newsletter".
    const QString search = m_search->text().trimmed().toLower();
    QList<TemplateRecord> shown;
    for (const TemplateRecord &record : m_records) {
        // A record without a code counts as the user's own. One whose code maps to no category
        // matches neither the user's filter nor a category, so it shows up only under the filter
        // for all.
        const bool passesFilter = m_filter == allFilter ? true
            : m_filter == mineFilter                    ? !record.code.has_value()
                                                        : record.code && TemplateService::categoryOfCode(*record.code) == m_filter;
        if (passesFilter && (search.isEmpty() || record.name().toLower().contains(search)))
            shown.append(record);
    }
    return shown;
}

// Searches all records, not just the visible ones, so a selection survives a filter or search that
// hides its cell. With nothing selected, no id compares equal to the empty optional and the result
// is empty.
std::optional<TemplateRecord> TemplatePickerDialog::selected() const
{
    for (const TemplateRecord &record : m_records)
        if (record.id == m_selectedId)
            return record;
    return std::nullopt;
}

QString TemplatePickerDialog::emptyHint() const
{
    // The advice on creating a template fits only when the user has none; with a search text the
    // list may be empty just because nothing matched. Spaces count as no search, as in visible().
    if (m_filter == mineFilter && m_search->text().trimmed().isEmpty())
        return I18n::tr(QStringLiteral("Nessun template salvato. Usa «Salva come template» nella barra dell'editor per crearne uno."));
    return I18n::tr(QStringLiteral("Nessun template trovato."));
}

// Returns null when the template has no cell, for example because the current filter hides it.
TemplateGridCell *TemplatePickerDialog::cellOf(qint64 id) const
{
    for (TemplateGridCell *cell : m_cells)
        if (cell->templateId() == id)
            return cell;
    return nullptr;
}

void TemplatePickerDialog::setFilter(const QString &value)
{
    m_filter = value;
    render();
}

// Updates the existing cells in place instead of calling render(), so the grid is not rebuilt on a
// click. The id should be that of a loaded record, as the buttons are enabled without looking it
// up.
void TemplatePickerDialog::select(qint64 id)
{
    m_selectedId = id;
    for (TemplateGridCell *cell : std::as_const(m_cells))
        cell->setSelected(cell->templateId() == id);
    m_previewButton->setEnabled(true);
    m_useButton->setEnabled(true);
}

// Uses the same document the thumbnail is made from, so preview and grid show the same HTML.
QString TemplatePickerDialog::htmlOf(const TemplateRecord &record)
{
    return TemplateThumbnailRenderer::instance().document(record.jsonBlocks).html;
}

void TemplatePickerDialog::render()
{
    // Chips first: a filter whose chip is gone falls back to every template.
    const QList<QPair<QString, QString>> offered = chips();
    // Deleting the last template of a category removes its chip; without this fallback the grid
    // would stay filtered by a value the user can no longer see or switch off.
    if (std::none_of(offered.cbegin(), offered.cend(), [this](const auto &chip) { return chip.first == m_filter; }))
        m_filter = allFilter;
    QLayout *chipRow = m_chips->layout();
    // takeAt() only removes the item from the layout, so the widget and the item are each deleted
    // by hand.
    while (QLayoutItem *item = chipRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[value, label] : offered) {
        auto *chip = new QPushButton(label);
        chip->setObjectName(QStringLiteral("chip:") + value);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAutoDefault(false);
        const bool current = value == m_filter;
        chip->setStyleSheet(current ? QStringLiteral("QPushButton { background: #3B82F6; color: white; font-weight: 600;"
                                                     " border: 1px solid #3B82F6; border-radius: 15px; padding: 5px 14px; }")
                                    : QStringLiteral("QPushButton { background: transparent; color: %2; border: 1px solid %1;"
                                                     " border-radius: 15px; padding: 5px 14px; }"
                                                     "QPushButton:hover { background: rgba(59,130,246,20); }")
                                          .arg(AppTheme::borderColor(this).name(), palette().color(QPalette::WindowText).name()));
        // The value is copied into the lambda, since the `offered` list is gone by the time a chip
        // is clicked.
        connect(chip, &QPushButton::clicked, this, [this, value = value] { setFilter(value); });
        chipRow->addWidget(chip);
    }

    // This comes before the early returns below, so the buttons are also correct on the spinner
    // and error pages.
    const bool hasSelection = selected().has_value();
    m_previewButton->setEnabled(hasSelection);
    m_useButton->setEnabled(hasSelection);

    if (m_loading) {
        m_area->setCurrentIndex(spinnerPage);
        return;
    }
    if (m_error) {
        m_errorLabel->setText(*m_error);
        m_area->setCurrentIndex(errorPage);
        return;
    }
    const QList<TemplateRecord> shown = visible();
    // Destroying a cell also takes it out of m_grid and its layout. The list is cleared at once,
    // because select() and the thumbnail handler walk these pointers.
    qDeleteAll(m_cells);
    m_cells.clear();
    if (shown.isEmpty()) {
        m_hint->setText(emptyHint());
        m_area->setCurrentIndex(hintPage);
        return;
    }
    QList<TemplateThumbnailRenderer::Job> jobs;
    TemplateThumbnailRenderer &renderer = TemplateThumbnailRenderer::instance();
    for (const TemplateRecord &record : shown) {
        auto *cell = new TemplateGridCell(record.id, record.name(), categoryLabel(record), m_grid);
        const TemplateThumbnailRenderer::Document document = renderer.document(record.jsonBlocks);
        cell->setProperty("thumbnailKey", document.key);
        // A cached picture is shown right away; the others are collected and scheduled together
        // after the loop.
        if (const auto image = renderer.cached(document.key))
            cell->setThumbnail(*image);
        else
            jobs.append({document.key, document.html, record.jsonBlocks});
        cell->setSelected(record.id == m_selectedId);
        // The lambdas keep their own copy, because load() replaces m_records and the `shown` list
        // ends with this call.
        const TemplateRecord copy = record;
        connect(cell, &TemplateGridCell::clicked, this, [this, id = record.id] { select(id); });
        connect(cell, &TemplateGridCell::doubleClicked, this, [this, copy] { use(copy); });
        // Menu and zoom actions run after the menu has closed.
        connect(cell, &TemplateGridCell::useRequested, this, [this, copy] { use(copy); });
        connect(cell, &TemplateGridCell::previewRequested, this,
                [this, copy] { QTimer::singleShot(0, this, [this, copy] { preview(copy); }); });
        // Renaming can end in load(), which deletes the cell that sent this signal; the zero timer
        // lets the cell's own handlers return first. Deleting follows the same path.
        connect(cell, &TemplateGridCell::renameRequested, this,
                [this, copy] { QTimer::singleShot(0, this, [this, copy] { rename(copy); }); });
        connect(cell, &TemplateGridCell::deleteRequested, this,
                [this, copy] { QTimer::singleShot(0, this, [this, copy] { remove(copy); }); });
        m_cells.append(cell);
    }
    // Scheduled only after the cells are in m_cells, so a finished thumbnail can find its cell.
    renderer.schedule(jobs);
    // The new cells have no place yet, so the layout must run even if columns and width are as
    // before.
    layoutGrid(true);
    m_area->setCurrentIndex(gridPage);
}

void TemplatePickerDialog::layoutGrid(bool cellsChanged)
{
    const int space = std::max(200, m_scroll->viewport()->width());
    // Rounds up to the number of columns at which a cell is no wider than maxCellWidth. With 1100
    // pixels, (1100 + 16 + 245) / 246 gives 5 columns, and each cell gets (1100 - 64) / 5 = 207
    // pixels.
    const int columns = std::max(1, (space + cellGap + maxCellWidth + cellGap - 1) / (maxCellWidth + cellGap));
    const int cellWidth = std::min(maxCellWidth, (space - cellGap * (columns - 1)) / columns);
    // Resize events that change neither value stop here, which spares the cells a new layout for
    // each pixel of a window drag.
    if (!cellsChanged && columns == m_gridColumns && cellWidth == m_gridCellWidth)
        return;
    m_gridColumns = columns;
    m_gridCellWidth = cellWidth;
    auto *grid = static_cast<QGridLayout *>(m_grid->layout());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(cellGap);
    // Stretches from the previous layout may sit on rows and columns that now hold cells, and
    // would pull those apart. QGridLayout never shrinks its counts, so the loops reach all the old
    // ones.
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->setRowStretch(row, 0);
    for (int column = 0; column < grid->columnCount(); ++column)
        grid->setColumnStretch(column, 0);
    // The height follows from the aspect: a width of 207 gives 207 / 0.66, cut to 313.
    const QSize cell(cellWidth, int(cellWidth / cellAspect));
    for (int i = 0; i < m_cells.size(); ++i) {
        m_cells[i]->setFixedSize(cell);
        grid->addWidget(m_cells[i], i / columns, i % columns, Qt::AlignLeft | Qt::AlignTop);
    }
    // The first row and column past the cells take up the spare space and keep the cells at the
    // top left. Seven cells in 5 columns fill rows 0 and 1, so row 2 stretches: (7 + 4) / 5 = 2.
    grid->setRowStretch(int(m_cells.size() + columns - 1) / columns, 1);
    grid->setColumnStretch(columns, 1);
}

// Only watches the viewport's resizes and passes each event on to the base class, so scrolling and
// painting go on as usual.
bool TemplatePickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && !m_cells.isEmpty())
        layoutGrid(false);
    return CustomAlertDialog::eventFilter(watched, event);
}

void TemplatePickerDialog::use(const TemplateRecord &record)
{
    // Stored before accept(), so the result is in place when exec() returns.
    m_result = record;
    accept();
}

void TemplatePickerDialog::preview(const TemplateRecord &record)
{
    // Previewing from a cell's menu or zoom button also selects that cell, so the grid shows which
    // template was looked at.
    select(record.id);
    int answer = QDialog::Rejected;
    // A set showPreview callback replaces the dialog and must answer with the same QDialog codes.
    if (showPreview) {
        answer = showPreview(record);
    } else {
        MessagePreviewDialog::Inputs inputs;
        inputs.subject = record.subject;
        inputs.html = htmlOf(record);
        inputs.pageProps = PreviewCardGeometry::pagePropsOf(record.jsonBlocks);
        inputs.title = I18n::tr(QStringLiteral("Anteprima template"));
        const std::optional<QString> category = record.category();
        inputs.subtitle = category ? record.name() + QStringLiteral(" · ") + I18n::tr(*category) : record.name();
        inputs.actions.append({CustomAlertDialog::cancelButton({}, this), QDialog::Rejected});
        inputs.actions.append({accentButton(I18n::tr(QStringLiteral("Usa template")), Glyph::check,
                                            QStringLiteral("previewUseButton")),
                               QDialog::Accepted});
        MessagePreviewDialog dialog(inputs, this);
        answer = dialog.exec();
    }
    // The preview runs its own event loop, during which the picker may have been closed; a hidden
    // picker must not be accepted afterwards.
    if (answer == QDialog::Accepted && isVisible())
        use(record);
}

void TemplatePickerDialog::rename(const TemplateRecord &record)
{
    std::optional<QString> name;
    if (askName) {
        name = askName(record.name());
    } else {
        SaveMessageDialog::Inputs inputs;
        inputs.initialName = record.name();
        inputs.title = I18n::tr(QStringLiteral("Rinomina template"));
        inputs.subtitle = I18n::tr(QStringLiteral("Inserisci il nuovo nome del template."));
        inputs.fieldLabel = I18n::tr(QStringLiteral("Nome template"));
        inputs.icon = PreviewIcons::icon(Glyph::pencil, Qt::white, 24);
        name = SaveMessageDialog::ask(inputs, this);
    }
    // A cancelled prompt and an unchanged name both end here, without a call to the service or a
    // reload.
    if (!name || *name == record.name())
        return;
    try {
        m_service.rename(record.id, *name);
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Template rename failed: ") + QString::fromUtf8(error.what()));
        // A failed rename leaves the grid as it is; there is nothing new to load.
        return;
    }
    load();
}

// Asks a yes or no question and blocks until it is answered. `red` colours the header, while
// `restore` picks the icon and the confirming button: restore or delete.
bool TemplatePickerDialog::confirmWith(const QString &title, const QString &text, bool red, bool restore)
{
    // A set `confirm` callback answers in place of the dialog and is given just the title.
    if (confirm)
        return confirm(title);
    CustomAlertDialog::Inputs inputs;
    inputs.icon = PreviewIcons::icon(restore ? Glyph::restore : Glyph::trash, Qt::white, 24);
    inputs.title = title;
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    inputs.content = label;
    inputs.maxWidth = 460;
    if (red)
        inputs.headerColor = QColor::fromRgba(0xFFDC2626);
    // The buttons are part of the dialog's inputs and so are made before it. Their lambdas capture
    // `box` by reference and read it at click time, when it already points to the dialog.
    CustomAlertDialog *box = nullptr;
    inputs.actions.append(CustomAlertDialog::cancelButton([&box] { box->reject(); }, this));
    if (restore) {
        auto *yes = accentButton(I18n::tr(QStringLiteral("Ripristina")), Glyph::restore, QStringLiteral("confirmRestoreButton"));
        connect(yes, &QPushButton::clicked, this, [&box] { box->accept(); });
        inputs.actions.append(yes);
    } else {
        inputs.actions.append(CustomAlertDialog::deleteButton([&box] { box->accept(); },
                                                              PreviewIcons::icon(Glyph::trash, Qt::white, 16)));
    }
    CustomAlertDialog dialog(inputs, this);
    // Must be set before exec(), since a click would otherwise go through a null pointer.
    box = &dialog;
    return dialog.exec() == QDialog::Accepted;
}

void TemplatePickerDialog::remove(const TemplateRecord &record)
{
    // The two flags ask for the red header and the delete button.
    if (!confirmWith(I18n::tr(QStringLiteral("Elimina template")),
                     I18n::tr(QStringLiteral("Eliminare il template «{name}»?"), {{QStringLiteral("name"), record.name()}}),
                     true, false))
        return;
    try {
        m_service.deleteTemplate(record.id);
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Template delete failed: ") + QString::fromUtf8(error.what()));
        // When the service throws, the reload is skipped and the cell stays in the grid.
        return;
    }
    load();
}

void TemplatePickerDialog::restoreDefaults()
{
    // Nothing is changed until the user agrees; the flags ask for the normal header and the
    // restore button.
    if (!confirmWith(I18n::tr(QStringLiteral("Ripristina template predefiniti")),
                     I18n::tr(QStringLiteral("I template predefiniti eliminati o rinominati torneranno come in origine. "
                                             "I template che hai salvato tu non vengono modificati.")),
                     false, true))
        return;
    try {
        // An exception here skips the reload and the success notice, and the handler shows an
        // error notice instead.
        m_service.restoreDefaults();
        load();
        AppNotify::success(I18n::tr(QStringLiteral("Template predefiniti ripristinati.")));
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Errore ripristino template: ") + QString::fromUtf8(error.what()));
        AppNotify::error(I18n::tr(QStringLiteral("Impossibile ripristinare i template predefiniti.")));
    }
}
