// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/import_export/import_wizard_dialog.h"

#include "core/l10n/i18n.h"
#include "core/state/contacts_notifier.h"
#include "core/integrations/integration_import_source.h"
#include "core/state/folders_notifier.h"
#include "core/state/integrations_notifier.h"
#include "core/state/navigation_notifier.h"
#include "ui/import_export/import_preview_model.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/import_export/import_mapping_strip.h"
#include "ui/import_export/import_progress_view.h"
#include "ui/import_export/import_source_selector_dialog.h"
#include "ui/widgets/user_action.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

using AppIcons::Glyph;

// Builds the import wizard out of four stacked pages (loading, error, main, progress) and drives
// the flow around it. Control runs in a circle: a widget signal calls a setter of the
// ImportWizardModel, the model's changed signal runs render(), and render() writes the state back
// into the widgets. The pages must therefore exist before the first render(), which the
// constructor reaches through renderFolders(). importContactsFromFile() is the outer coroutine: it
// awaits the source selector, hands the chosen source to a model and its dialog, then reloads the
// contacts and announces the count. Dialogs can vanish during an await, so their handles are
// checked afterwards.
constexpr int contentPadding = 20;
// The header's share of the dialog's height.
constexpr int headerAllowance = 110;
// Size of the whole card during an import, header included. resizeForImport() takes the header off
// the height, because it animates the height of the pages and not that of the card.
constexpr QSize importingCard{450, 350};

// Size of the top-level window that holds `parent`; both the card's width limit and the body's
// fixed size are taken from it. Without a parent it falls back to 1280 x 800, so the proportions
// still have something to work on.
QSize windowRoom(const QWidget *parent)
{
    const QWidget *window = parent ? parent->window() : nullptr;
    return window ? window->size() : QSize(1280, 800);
}

// A free function that takes the model, because it runs in the constructor's base initialiser,
// before m_wizard or another member of the dialog is set.
CustomAlertDialog::Inputs frameOf(const ImportWizardModel &wizard, const QWidget *parent)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(Glyph::document, AppTheme::onHeaderColor(), 24);
    frame.title = wizard.source().title();
    frame.contentPadding = QMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    // 90 % of the window's width and 80 % of its height.
    frame.maxWidth = qRound(windowRoom(parent).width() * 0.9);
    return frame;
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    return label;
}

// Each entry carries its enum value as item data. The activated handler reads that data and
// render() searches for it, so entries can be reordered or retranslated without touching either.
QComboBox *makeStrategyCombo()
{
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("strategyCombo"));
    combo->addItem(I18n::tr(QStringLiteral("Salta duplicati (Ignora se email esiste già)")), int(DeduplicationStrategy::skip));
    combo->addItem(I18n::tr(QStringLiteral("Fondi / Unisci dati (Aggiorna campi vuoti)")), int(DeduplicationStrategy::merge));
    combo->addItem(I18n::tr(QStringLiteral("Sovrascrivi contatto (Sostituisci tutti i campi)")),
                   int(DeduplicationStrategy::overwrite));
    combo->addItem(I18n::tr(QStringLiteral("Importa tutto senza controlli (Crea duplicati)")),
                   int(DeduplicationStrategy::importAll));
    return combo;
}

}

// The order matters here: m_preview must exist before buildMainPage() gives it to the table, and
// all four pages before renderFolders(), whose render() writes to their widgets without null
// checks. `wizard` and `folders` are kept as references, so they have to outlive the dialog's use
// of them.
ImportWizardDialog::ImportWizardDialog(ImportWizardModel &wizard, FoldersNotifier &folders, QWidget *parent)
    : CustomAlertDialog(frameOf(wizard, parent), parent)
    , m_wizard(wizard)
    , m_folders(folders)
{
    setObjectName(QStringLiteral("importWizardDialog"));
    m_subtitle = setHeaderBottom(new QLabel);
    m_subtitle->setObjectName(QStringLiteral("dialogSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);

    m_preview = new ImportPreviewModel(this);
    m_pages = setContent(new QStackedWidget);
    m_loadingPage = buildLoadingPage();
    m_errorPage = buildErrorPage();
    m_mainPage = buildMainPage();
    m_progress = new ImportProgressView;
    for (QWidget *page : {m_loadingPage, m_errorPage, m_mainPage, static_cast<QWidget *>(m_progress)})
        m_pages->addWidget(page);
    connect(m_progress, &ImportProgressView::pauseRequested, this, [this] { m_wizard.pause(); });
    connect(m_progress, &ImportProgressView::resumeRequested, this, [this] { m_wizard.resume(); });
    // Closing from the progress page goes straight to done(), since reject() returns without
    // effect while the state says importing. The model is cancelled first, so the run is told to
    // end before the dialog closes.
    connect(m_progress, &ImportProgressView::closeRequested, this, [this] {
        m_wizard.cancel();
        done(QDialog::Rejected);
    });

    const QSize room = windowRoom(parent);
    // The body is what remains of 90 % by 80 % of the window once padding and header are taken
    // off. For 1280 x 800 that is 1152 - 40 = 1112 wide and 640 - 110 - 40 = 490 high. A window
    // 500 high would give 400 - 150 = 250, so the lower bound of 260 applies.
    m_fullBody = QSize(qRound(room.width() * 0.9) - 2 * contentPadding,
                       std::max(260, qRound(room.height() * 0.8) - headerAllowance - 2 * contentPadding));
    // A fixed size keeps the card from jumping when render() switches between pages of different
    // natural size.
    m_pages->setFixedSize(m_fullBody);

    connect(&m_wizard, &Notifier::changed, this, &ImportWizardDialog::render);
    connect(&m_folders, &Notifier::changed, this, &ImportWizardDialog::renderFolders);
    renderFolders();
}

QWidget *ImportWizardDialog::buildLoadingPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(new BusySpinner, 0, Qt::AlignCenter);
    auto *text = new QLabel(I18n::tr(QStringLiteral("Lettura ed analisi del file in corso...")));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return page;
}

QWidget *ImportWizardDialog::buildErrorPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(Glyph::errorCircle, AppTheme::color(AppColors::danger), 56));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = heading(I18n::tr(QStringLiteral("Errore di lettura file")));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // Left empty here; render() fills it from the state's error. As plain text it shows markup
    // characters in a message as they are, and it is selectable so that the message can be copied.
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_errorText);
    m_retry = AppButtons::accent(I18n::tr(QStringLiteral("Riprova")),
                                 AppIcons::icon(Glyph::refresh, AppTheme::onHeaderColor(), 16));
    m_retry->setObjectName(QStringLiteral("retryButton"));
    column->addWidget(m_retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    // Runs the same load as firstShown(); render() then picks the page from the state that load
    // leaves.
    connect(m_retry, &QPushButton::clicked, this, [this] { runUserAction(m_wizard.load()); });
    return page;
}

// The option widgets start without the model's values: their handlers pass a choice to the model,
// and render() sets what is shown. A new option needs both halves.
QWidget *ImportWizardDialog::buildMainPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("mainPage"));

    m_folder = new QComboBox;
    m_folder->setObjectName(QStringLiteral("folderCombo"));
    m_folder->setPlaceholderText(I18n::tr(QStringLiteral("Seleziona una cartella")));
    // activated fires for a choice made by the user and not for setCurrentIndex(), so filling the
    // combo from the state does not come back as a new choice.
    connect(m_folder, &QComboBox::activated, this,
            [this](int index) { m_wizard.setTargetFolder(m_folder->itemData(index).toLongLong()); });
    m_strategy = makeStrategyCombo();
    connect(m_strategy, &QComboBox::activated, this, [this](int index) {
        m_wizard.setStrategy(DeduplicationStrategy(m_strategy->itemData(index).toInt()));
    });

    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(heading(I18n::tr(QStringLiteral("Cartella di destinazione:"))));
    left->addWidget(m_folder);
    left->addSpacing(8);
    left->addWidget(heading(I18n::tr(QStringLiteral("Gestione contatti duplicati:"))));
    left->addWidget(m_strategy);
    left->addStretch(1);

    // Built for every source, even when it is hidden further down, because render() sets
    // m_delimiter, m_custom and their companions unconditionally.
    m_textOptions = buildTextOptions();
    m_headings = new QCheckBox(I18n::tr(QStringLiteral("La prima riga contiene le intestazioni delle colonne")));
    m_headings->setObjectName(QStringLiteral("headingsCheck"));
    connect(m_headings, &QCheckBox::toggled, this, [this](bool on) { m_wizard.setFirstRowHoldsHeadings(on); });
    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(m_textOptions);
    right->addWidget(m_headings);
    right->addStretch(1);
    // A service import hides both controls; the delimiter box also needs a text file, told by a
    // non-empty extension. The answer is taken once, while the page is built.
    const bool file = !m_wizard.isServiceImport();
    m_headings->setVisible(file);
    m_textOptions->setVisible(file && !m_wizard.textFileExtension().isEmpty());

    auto *top = new QHBoxLayout;
    top->setSpacing(24);
    top->addLayout(left, 1);
    top->addLayout(right, 1);

    m_strip = new ImportMappingStrip;
    connect(m_strip, &ImportMappingStrip::columnKeyChosen, this,
            [this](int column, const std::optional<QString> &key) { m_wizard.setColumnKey(column, key); });
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("previewTable"));
    m_table->setModel(m_preview);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    // The hidden header still decides the column widths. Fixed sections of the strip's own
    // columnWidth keep each mapping above its column.
    m_table->horizontalHeader()->setDefaultSectionSize(ImportMappingStrip::columnWidth);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Per-pixel scrolling makes the scroll bar's value a pixel distance, which the strip takes
    // over as its offset; per-item scrolling would count in columns instead.
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setAlternatingRowColors(true);
    // The strip cannot be scrolled by itself: it follows the body.
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, m_strip, &ImportMappingStrip::setOffset);

    auto *previewWithStrip = new QWidget;
    auto *stack = new QVBoxLayout(previewWithStrip);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_strip);
    stack->addWidget(m_table, 1);
    m_empty = new QLabel(I18n::tr(QStringLiteral("Nessun dato da mostrare")));
    m_empty->setObjectName(QStringLiteral("emptyPreview"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("role", QStringLiteral("muted"));
    // Index 0 is the strip with the table, index 1 the empty notice. render() relies on that order
    // when it asks for widget(0).
    m_previewArea = new QStackedWidget;
    m_previewArea->addWidget(previewWithStrip);
    m_previewArea->addWidget(m_empty);

    m_warning = new QLabel(I18n::tr(QStringLiteral("Attenzione: Associa almeno una colonna del file al campo \"Email "
                                                   "(Obbligatorio)\" per poter procedere.")));
    m_warning->setObjectName(QStringLiteral("emailWarning"));
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::color(AppColors::danger).name()));
    m_start = AppButtons::accent(I18n::tr(QStringLiteral("Avvia Importazione")),
                                 AppIcons::icon(Glyph::arrowDownward, AppTheme::onHeaderColor(), 16));
    m_start->setObjectName(QStringLiteral("startButton"));
    // A push button inside a QDialog is auto-default, so Enter pressed in the custom delimiter
    // field could otherwise start the import as well as apply the symbol.
    m_start->setAutoDefault(false);
    connect(m_start, &QPushButton::clicked, this, &ImportWizardDialog::start);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_warning, 1);
    bottom->addWidget(m_start, 0, Qt::AlignRight | Qt::AlignVCenter);

    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(top);
    column->addWidget(heading(I18n::tr(QStringLiteral("Anteprima dati e mappatura dei campi nel Database:"))));
    column->addWidget(m_previewArea, 1);
    column->addLayout(bottom);
    return page;
}

// Tab and a custom symbol are offered for the exact extension ".txt"; any other value gets the CSV
// heading and the three shared choices.
QWidget *ImportWizardDialog::buildTextOptions()
{
    auto *box = new QWidget;
    const bool txt = m_wizard.textFileExtension() == QLatin1String(".txt");
    m_delimiter = new QComboBox;
    m_delimiter->setObjectName(QStringLiteral("delimiterCombo"));
    m_delimiter->addItem(I18n::tr(QStringLiteral("Automatico")), int(DelimiterChoice::automatic));
    m_delimiter->addItem(I18n::tr(QStringLiteral("Punto e virgola (;)")), int(DelimiterChoice::semicolon));
    m_delimiter->addItem(I18n::tr(QStringLiteral("Virgola (,)")), int(DelimiterChoice::comma));
    if (txt) {
        m_delimiter->addItem(I18n::tr(QStringLiteral("Tabulazione (Tab)")), int(DelimiterChoice::tab));
        m_delimiter->addItem(I18n::tr(QStringLiteral("Altro (Specifica)")), int(DelimiterChoice::custom));
    }
    connect(m_delimiter, &QComboBox::activated, this, [this](int index) {
        runUserAction(m_wizard.chooseDelimiter(DelimiterChoice(m_delimiter->itemData(index).toInt())));
    });
    m_customLabel = new QLabel(I18n::tr(QStringLiteral("Simbolo")));
    m_custom = new QLineEdit;
    m_custom->setObjectName(QStringLiteral("customDelimiter"));
    m_custom->setMaximumWidth(90);
    // Typing hands the symbol to the model; applying it is a separate step, run by Enter here or
    // by the refresh button below.
    connect(m_custom, &QLineEdit::textEdited, this, [this](const QString &text) { m_wizard.setCustomDelimiter(text); });
    connect(m_custom, &QLineEdit::returnPressed, this, [this] { runUserAction(m_wizard.applyCustomDelimiter()); });
    m_refresh = new QToolButton;
    m_refresh->setObjectName(QStringLiteral("refreshPreview"));
    m_refresh->setIcon(AppIcons::icon(Glyph::refresh, AppTheme::color(AppColors::link, this), 20));
    m_refresh->setToolTip(I18n::tr(QStringLiteral("Aggiorna Anteprima")));
    m_refresh->setCursor(Qt::PointingHandCursor);
    connect(m_refresh, &QToolButton::clicked, this, [this] { runUserAction(m_wizard.applyCustomDelimiter()); });

    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->addWidget(heading(txt ? I18n::tr(QStringLiteral("Caratteristiche File di Testo:"))
                                : I18n::tr(QStringLiteral("Caratteristiche File CSV:"))),
                    0, 0, 1, 3);
    grid->addWidget(new QLabel(I18n::tr(QStringLiteral("Delimitatore dei campi"))), 1, 0);
    grid->addWidget(m_customLabel, 1, 1);
    grid->addWidget(m_delimiter, 2, 0);
    auto *customRow = new QHBoxLayout;
    customRow->addWidget(m_custom);
    customRow->addWidget(m_refresh);
    grid->addLayout(customRow, 2, 1);
    grid->setColumnStretch(2, 1);
    return box;
}

// The rows are read once the dialog and its spinner are on screen.
void ImportWizardDialog::firstShown()
{
    runUserAction(m_wizard.load());
}

// Refills the combo and then calls render(), because clear() drops the selection and it is the
// wizard's state that knows the target folder. A container without a value yields an empty list.
void ImportWizardDialog::renderFolders()
{
    {
        const QSignalBlocker quiet(m_folder);
        m_folder->clear();
        for (const FolderModel &folder : m_folders.state().valueOr({})) {
            // The folder's own colour keeps its alpha channel; a folder without one gets the hint
            // colour.
            const std::optional<QRgb> own = folder.displayColor();
            const QColor tint = own ? QColor::fromRgba(*own) : AppTheme::color(AppColors::hint);
            // The id is stored as qlonglong, the type render() passes to findData(). A folder
            // without an id is stored as 0.
            m_folder->addItem(AppIcons::icon(Glyph::folder, tint, 18), folder.nome, qlonglong(folder.id.value_or(0)));
        }
    }
    render();
}

// Copies the model's state into the widgets whenever the model announces a change. While importing
// it updates the progress page and returns early, so the main page keeps its old contents until
// the state leaves the import.
void ImportWizardDialog::render()
{
    const ImportWizardState &s = m_wizard.state();
    // Acts on the change of the flag and not on its value: progress can bring render() here many
    // times during one run, and each pass would otherwise start another resize animation.
    if (s.importing != m_wasImporting) {
        m_wasImporting = s.importing;
        resizeForImport(s.importing);
    }
    if (s.importing) {
        m_pages->setCurrentWidget(m_progress);
        m_progress->render(s, m_wizard.isServiceImport(), m_wizard.dataRowCount());
        return;
    }
    // Loading comes before an error, so a retry shows the spinner even if the former message is
    // still in the state.
    m_pages->setCurrentWidget(s.loading ? m_loadingPage : s.error ? m_errorPage : m_mainPage);
    m_errorText->setText(s.error.value_or(QString()));

    // A source that knows its total wins over the row count, even while loading or after an error.
    // With neither a total nor readable rows the text is cleared and the label hidden.
    if (const std::optional<int> total = m_wizard.source().estimatedTotal())
        m_subtitle->setText(I18n::tr(QStringLiteral("Trovati {count} contatti stimati da importare"),
                                     {{QStringLiteral("count"), QString::number(*total)}}));
    else if (!s.loading && !s.error)
        m_subtitle->setText(I18n::tr(QStringLiteral("Trovate {rows} righe nel file ({count} contatti stimati da importare)"),
                                     {{QStringLiteral("rows"), QString::number(s.rows.size())},
                                      {QStringLiteral("count"), QString::number(m_wizard.dataRowCount())}}));
    else
        m_subtitle->clear();
    m_subtitle->setVisible(!m_subtitle->text().isEmpty());

    {
        const QSignalBlocker quietFolder(m_folder);
        // Index -1 deselects and brings up the placeholder. It results both from a state without a
        // target and from an id that findData() does not find in the list.
        m_folder->setCurrentIndex(s.targetFolderId ? m_folder->findData(qlonglong(*s.targetFolderId)) : -1);
        const QSignalBlocker quietStrategy(m_strategy);
        m_strategy->setCurrentIndex(m_strategy->findData(int(s.strategy)));
        const QSignalBlocker quietDelimiter(m_delimiter);
        // findData() gives -1 for a choice this combo does not offer, such as tab for a CSV file;
        // max() turns that into entry 0, the automatic one.
        m_delimiter->setCurrentIndex(std::max(0, m_delimiter->findData(int(s.delimiter))));
        // Unlike activated, toggled also fires for setChecked(). Without the blocker the state's
        // own value would be sent back to the model in the middle of a render.
        const QSignalBlocker quietHeadings(m_headings);
        m_headings->setChecked(s.firstRowHoldsHeadings);
    }
    const bool custom = s.delimiter == DelimiterChoice::custom;
    m_customLabel->setVisible(custom);
    m_custom->setVisible(custom);
    m_refresh->setVisible(custom);
    // A change announced while the user types leads back here. Writing only a differing text
    // leaves the cursor in place, as setText() would move it to the end.
    if (m_custom->text() != s.customDelimiter)
        m_custom->setText(s.customDelimiter);

    QStringList titles;
    for (int column = 0; column < m_wizard.columnCount(); ++column)
        titles.append(m_wizard.columnTitle(column));
    m_previewArea->setCurrentWidget(s.rows.isEmpty() ? static_cast<QWidget *>(m_empty) : m_previewArea->widget(0));
    m_strip->setColumns(titles);
    m_strip->setMapping(s.mapping);
    m_preview->setRows(s.rows, s.firstRowHoldsHeadings);
    // The warning covers the address column alone, while the button follows canStart(). The button
    // can thus be disabled with no warning shown, for instance when no folder is chosen.
    m_warning->setVisible(!m_wizard.isEmailMapped());
    m_start->setEnabled(m_wizard.canStart());
}

// Small while importing, back to full size otherwise, over 300 ms; the dialog stays centred.
void ImportWizardDialog::resizeForImport(bool importing)
{
    // Both sizes pair the width of the card with the height of the pages. In a window of 1280 x
    // 800 the large one is 1112 + 40 = 1152 by 490, the small one 450 by 350 - 110 + 20 = 260.
    const QSize large(m_fullBody.width() + 2 * contentPadding, m_fullBody.height());
    const QSize small(importingCard.width(), importingCard.height() - headerAllowance + contentPadding);
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(300);
    animation->setStartValue(importing ? large : small);
    animation->setEndValue(importing ? small : large);
    // Each step reads the centre before anything changes size, then moves the resized card back
    // onto it. The pages get the card's width less the padding on both sides, so a card of 450
    // leaves them 410.
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const QSize card = value.toSize();
        const QPoint centre = geometry().center();
        m_pages->setFixedSize(card.width() - 2 * contentPadding, card.height());
        resizeCard(card.width());
        QRect placed = geometry();
        placed.moveCenter(centre);
        move(placed.topLeft());
    });
    // Each call makes its own animation, which deletes itself at the end instead of piling up as a
    // child of the dialog.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// QDialog sends both Escape and a close request through reject(), so returning early here is
// enough to hold the dialog open during a run.
void ImportWizardDialog::reject()
{
    if (m_wizard.state().importing)
        return;
    CustomAlertDialog::reject();
}

void ImportWizardDialog::start()
{
    // Checked again because start() is public and can be called without the button, whose enabled
    // state is the other guard.
    if (!m_wizard.canStart())
        return;
    // Set before the run begins, so a run that fails or is cancelled still counts as started and
    // has the contacts reloaded.
    m_started = true;
    runUserAction(runImport());
}

// The dialog may be destroyed while the import is awaited, so no member is touched until `self`
// has been checked. An outcome other than completed returns without closing the dialog.
QCoro::Task<> ImportWizardDialog::runImport()
{
    QPointer<ImportWizardDialog> self(this);
    const ImportWizardModel::RunResult result = co_await m_wizard.runImport();
    if (!self || result.outcome != ImportWizardModel::Outcome::completed)
        co_return;
    // Stored before accept(), as importContactsFromFile() reads importedCount() once the dialog's
    // run has ended.
    m_imported = result.imported;
    accept();
}

// `containers` and `connections` arrive by value and live in the coroutine's frame. `prompts` and
// the notifiers that `containers` refers to are not copied and must stay valid across the awaits.
QCoro::Task<> importContactsFromFile(ImportContainers containers, std::shared_ptr<IntegrationConnections> connections,
                                     DialogPrompts &prompts, QWidget *parent)
{
    QPointer<QWidget> window(parent ? parent->window() : nullptr);
    // Declared in this order so that the notifier, which is built on the store, is destroyed
    // before it. Both stay empty when the caller supplies a list.
    std::unique_ptr<IntegrationDao> ownStore;
    std::unique_ptr<IntegrationsNotifier> ownList;
    IntegrationsNotifier *integrations = containers.integrations;
    if (!integrations) {
        ownStore = std::make_unique<IntegrationDao>();
        ownList = std::make_unique<IntegrationsNotifier>(*ownStore);
        integrations = ownList.get();
    }
    std::shared_ptr<ImportSource> source;
    {
        DialogHandle selector(new ImportSourceSelectorDialog(std::move(connections), *integrations, prompts, window));
        const int code = co_await selector->run();
        if (!selector.get() || code != QDialog::Accepted)
            co_return;
        // The choice is taken out while the handle is still in scope. A file is wrapped in a
        // FileImportSource, otherwise the chosen service is used, and a null one is caught by the
        // check below.
        if (selector->chosenFile())
            source = std::make_shared<FileImportSource>(*selector->chosenFile());
        else
            source = selector->chosenService();
    }
    // `parent && !window` tells a caller whose window was destroyed during the selector from one
    // that passed no parent, which may go on. `parent` is compared with null here and not
    // dereferenced.
    if (!source || (parent && !window))
        co_return;
    std::optional<int> imported;
    {
        // The model has to exist before the dialog that refers to it, so it can become the
        // dialog's child only afterwards.
        auto *wizard = new ImportWizardModel(source, containers.navigation.state().selectedFolderId);
        DialogHandle dialog(new ImportWizardDialog(*wizard, containers.folders, window));
        // The model lives as long as the dialog; a run that a cancel left behind ends quietly.
        wizard->setParent(dialog.get());
        co_await dialog->run();
        // A wizard closed before the start needs no reload. One that was cancelled or failed
        // midway goes on, since some contacts may already be stored.
        if (!dialog.get() || !dialog->importStarted())
            co_return;
        imported = dialog->importedCount();
    }
    // The folder may now hold a great many contacts: the list is read on a worker.
    co_await containers.contacts.refreshContactsInBackground();
    // Empty means that the run started but did not complete: the list is reloaded by now, and no
    // success is announced. A completed import of no contacts holds 0 and is still announced.
    if (!imported)
        co_return;
    const MessageDialog::Inputs done{Glyph::checkCircle, I18n::tr(QStringLiteral("Importazione Completata")),
                                     I18n::tr(QStringLiteral("Importati con successo {count} contatti nella rubrica."),
                                              {{QStringLiteral("count"), QString::number(*imported)}}),
                                     I18n::tr(QStringLiteral("Ok"))};
    co_await prompts.inform(done, window);
}
