// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/recipient_log_dialog.h"

#include "core/campaigns/campaign_recipient_source.h"
#include "core/l10n/i18n.h"
#include "ui/campaigns/copy_recipients_dialog.h"
#include "ui/campaigns/email_journey_dialog.h"
#include "ui/campaigns/recipient_filter_chip.h"
#include "ui/campaigns/recipient_log_delegate.h"
#include "ui/campaigns/recipient_log_model.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/user_action.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using AppIcons::Glyph;

// Shows one campaign's recipients in a grid with filter chips and a search field, opens a
// recipient's journey from its track, and offers the listed recipients for copying. The model
// holds the filter, the search, the counts and the listing; each handler that changes it calls
// render() afterwards, which brings the chips, the copy button and the visible page in line with
// it. load() fills the model and ends the spinner. The Page values are indexes into m_pages, so
// the constructor must add the spinner, the grid and the empty text in that order.
enum Page { spinnerPage, gridPage, emptyPage };

// One colour for each filter, in the order of RecipientLogFilter::keys: the constructor reads both
// with the same index, so reordering one means reordering the other.
const QRgb chipColors[6] = {AppColors::accent, AppColors::recipientSent, AppColors::journeyRead,
                            AppColors::journeyClicked, AppColors::recipientFailed, AppColors::recipientQueued};

// 1180 x 580 when the screen has room; the frame may make it shorter on a low screen.
class LogBody : public QWidget
{
public:
    QSize sizeHint() const override { return {1180, 580}; }
};

CustomAlertDialog::Inputs frame(const QString &campaignName)
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(Glyph::grid, AppTheme::onHeaderColor(), 24);
    inputs.title = I18n::tr(QStringLiteral("Dettaglio Invii: {name}"), {{QStringLiteral("name"), campaignName}});
    inputs.subtitle = I18n::tr(QStringLiteral("Griglia completa dei destinatari, stato di recapito ed eventuali errori"));
    // The 1180 is LogBody's preferred width. Change the two together, or the limit would cut the
    // body or leave it narrower than the dialog allows.
    inputs.maxWidth = 1180 + 48;
    return inputs;
}

}

// The base class is built before the members, so frame() reads the campaign name before inputs is
// moved into m_inputs. After that the constructor body must use m_inputs.
RecipientLogDialog::RecipientLogDialog(Inputs inputs, Services services, QWidget *parent)
    : CustomAlertDialog(frame(inputs.campaignName), parent)
    , m_inputs(std::move(inputs))
    , m_services(services)
{
    setObjectName(QStringLiteral("recipientLogDialog"));
    auto *body = setContent(new LogBody);
    // LogBody's size is only a preference; this is the least the layout may shrink it to.
    body->setMinimumSize(900, 320);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(8);
    for (size_t i = 0; i < m_chips.size(); ++i) {
        const QString key = RecipientLogFilter::keys[i];
        auto *chip = new RecipientFilterChip(I18n::tr(RecipientLogFilter::label(key)), chipColors[i]);
        chip->setObjectName(QStringLiteral("chip_") + key);
        chip->setChecked(key == RecipientLogFilter::all);
        // A click toggles a checkable button by itself, so clicking the chosen chip would uncheck
        // it. render() then sets each chip's check from the model's filter key, which leaves just
        // the active one checked.
        connect(chip, &QPushButton::clicked, this, [this, key] {
            runUserAction([&] { m_model->setFilterKey(key); });
            render();
        });
        m_chips[i] = chip;
        tools->addWidget(chip);
    }
    tools->addStretch(1);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setFixedWidth(280);
    m_search->setPlaceholderText(I18n::tr(QStringLiteral("Cerca email o errore...")));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppIcons::icon(Glyph::search, AppTheme::color(AppColors::hint), 16), QLineEdit::LeadingPosition);
    tools->addWidget(m_search);
    column->addLayout(tools);

    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("logGrid"));
    m_pages->setStyleSheet(QStringLiteral("#logGrid { border: 1px solid %1; border-radius: 10px; }").arg(AppTheme::css(AppTheme::borderColor(this))));
    auto *spinnerHolder = new QWidget;
    (new QVBoxLayout(spinnerHolder))->addWidget(new BusySpinner, 0, Qt::AlignCenter);
    m_pages->addWidget(spinnerHolder);

    // The chips above and the search below reach the model through m_model when their handlers
    // run; it must exist before render() is first called at the end of the constructor.
    m_model = new RecipientLogModel(m_services.recipients, m_inputs.campaignId, this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("recipientGrid"));
    m_grid->setModel(m_model);
    // The delegate reads records from this model by the view's row number, so the grid must show
    // the model directly. A sorting or filtering proxy in between would make it paint the wrong
    // recipients.
    m_grid->setItemDelegate(new RecipientLogDelegate(*m_model, m_grid));
    m_grid->setShowGrid(false);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setWordWrap(false);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->verticalHeader()->hide();
    // Every row is as tall as the others: the view never asks the rows below the screen.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 26);
    QHeaderView *header = m_grid->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(60);
    // A full date and time is wider than 145 in the application's font: the column grows to it
    // (the cell keeps 10 on either side) rather than cut the seconds off.
    const int dateWidth = std::max(145, QFontMetrics(m_grid->font()).horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 24);
    // The status column grows to the widest badge the language gives, so no state is cut.
    const int widths[] = {RecipientLogDelegate::statusColumnWidth(m_grid->font()), 235, 185, dateWidth, 0, 120};
    // widths has one entry per column, in column order, so a new column needs an entry there.
    for (int c = 0; c < RecipientLogModel::columnTotal; ++c) {
        // The outcome column takes whatever width the fixed ones leave. Its 0 in widths means that
        // no size is set for it below.
        header->setSectionResizeMode(c, c == RecipientLogModel::outcomeColumn ? QHeaderView::Stretch : QHeaderView::Fixed);
        if (widths[c] > 0)
            header->resizeSection(c, widths[c]);
    }
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background: %1; color: %2; font-weight: 700; font-size: 8pt;"
                                         " padding: 8px 10px; border: none; border-bottom: 1px solid %3; }")
                              .arg(AppTheme::css(AppTheme::subHeaderColor(this)), AppTheme::css(AppTheme::color(AppColors::mutedText)),
                                   AppTheme::css(AppTheme::borderColor(this))));
    m_grid->setStyleSheet(QStringLiteral("QTableView { border: none; background: transparent; }"));
    m_pages->addWidget(m_grid);
    m_empty = new QLabel;
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
    m_pages->addWidget(m_empty);
    column->addWidget(m_pages, 1);

    // The button starts without text because render() writes its label with the current count.
    m_copy = setActionsLeading(AppButtons::accent(QString(), AppIcons::icon(Glyph::fileMove, AppTheme::onHeaderColor(), 18)));
    m_copy->setObjectName(QStringLiteral("copyButton"));
    // In a QDialog push buttons are auto-default, so Return in the search field would otherwise
    // press one of them.
    m_copy->setAutoDefault(false);
    auto *close = addAction(AppButtons::neutral(I18n::tr(QStringLiteral("Chiudi"))));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);

    // textChanged also comes from the clear button, so emptying the field brings back the rows the
    // search had hidden.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        runUserAction([&] { m_model->setSearch(text); });
        render();
    });
    connect(m_grid, &QTableView::clicked, this, &RecipientLogDialog::openJourney);
    connect(m_copy, &QPushButton::clicked, this, &RecipientLogDialog::copyListed);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Gives the chips and the copy button their first values before load() has read anything.
    render();
}

QCoro::Task<> RecipientLogDialog::show(Inputs inputs, Services services, QWidget *parent)
{
    DialogHandle dialog(new RecipientLogDialog(std::move(inputs), services, parent ? parent->window() : nullptr));
    co_await dialog->run();
}

void RecipientLogDialog::firstShown()
{
    load();
}

// The counts and the listing are read when the dialog opens; the rows as they come into view. A
// failure shows as a campaign without recipients.
void RecipientLogDialog::load()
{
    try {
        m_model->load();
    } catch (...) {
    }
    // Reached after a failure as well, so the spinner gives way in either case.
    m_loading = false;
    render();
    // Sent after render(), so a listener finds the final page and counts in place.
    Q_EMIT loaded();
}

QString RecipientLogDialog::filterLabel() const
{
    return I18n::tr(RecipientLogFilter::label(m_model->filterKey()));
}

void RecipientLogDialog::render()
{
    const auto &counts = m_model->counts();
    for (size_t i = 0; i < m_chips.size(); ++i) {
        // The constructor puts nothing but RecipientFilterChip objects into m_chips, which is what
        // makes the static cast valid.
        auto *chip = static_cast<RecipientFilterChip *>(m_chips[i]);
        // The counts follow the order of RecipientLogFilter::keys, as the chips do.
        chip->setCount(counts[i]);
        chip->setChecked(RecipientLogFilter::keys[i] == m_model->filterKey());
    }
    const int listed = m_model->rowCount();
    // This is the number of rows left by the filter and the search, not the campaign's total.
    m_copy->setText(I18n::tr(QStringLiteral("Aggiungi contatti alla cartella ({count})"), {{QStringLiteral("count"), QString::number(listed)}}));
    // The chips and the copy button are already up to date here; only the choice of page waits for
    // the load.
    if (m_loading) {
        m_pages->setCurrentIndex(spinnerPage);
        return;
    }
    if (listed > 0) {
        m_pages->setCurrentIndex(gridPage);
        return;
    }
    // With no recipients at all the campaign itself is empty; otherwise the filter or the search
    // has excluded every row, and the text says so.
    m_empty->setText(m_model->totalCount() == 0 ? I18n::tr(QStringLiteral("Nessun destinatario associato a questa campagna."))
                                                : I18n::tr(QStringLiteral("Nessun risultato corrisponde ai criteri di ricerca.")));
    m_pages->setCurrentIndex(emptyPage);
}

void RecipientLogDialog::openJourney(const QModelIndex &index)
{
    // A click elsewhere in the row does nothing; only the journey column opens the dialog.
    if (!index.isValid() || index.column() != RecipientLogModel::journeyColumn)
        return;
    const RecipientRecord record = m_model->listedRecord(index.row());
    // The same test decides whether the delegate draws a track, so a cell that looks empty does
    // not react.
    if (!RecipientLogDelegate::hasTrack(record))
        return;
    runUserAction(EmailJourneyDialog::show(record, m_inputs.campaignName, this));
}

void RecipientLogDialog::copyListed()
{
    // The ids are taken at the moment of the click and follow the current filter and search. With
    // nothing listed, no dialog opens.
    const QList<qint64> ids = m_model->listedIds();
    if (ids.isEmpty())
        return;
    // The copy dialog receives the filter's translated label along with the ids and the campaign
    // name; the search text is not passed on.
    runUserAction(CopyRecipientsDialog::show({ids, m_inputs.campaignName, filterLabel()}, m_services.recipients,
                                             {m_services.folders, m_services.contacts}, m_services.prompts, this));
}
