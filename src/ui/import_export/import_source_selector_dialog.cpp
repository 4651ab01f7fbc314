// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/import_export/import_source_selector_dialog.h"

#include "core/foundation/iso_dates.h"
#include "core/import_export/import_rows.h"
#include "core/integrations/integration_import_source.h"
#include "core/l10n/i18n.h"
#include "core/state/integrations_notifier.h"
#include "ui/import_export/import_connection_form.h"
#include "ui/import_export/import_source_combo.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/message_tool_parts.h"
#include "ui/widgets/user_action.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;
namespace Parts = MessageToolParts;

// Lets the user choose a file or a service connection and closes with the matching result. The
// chosen source, the selected connection's id, the status message and the busy flags are the
// shared state; the user's gestures change them, and render redraws the widgets from them. A file
// choice ends once a path is picked, while a service import stores the connection, fetches one
// page and wraps it in a source object. Both set their result just before accept. The three
// coroutines check after their wait that the dialog still exists before they touch its members.
CustomAlertDialog::Inputs frame()
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(Glyph::arrowDownward, AppTheme::onHeaderColor(), 24);
    frame.title = I18n::tr(QStringLiteral("Importa Contatti"));
    frame.subtitle = I18n::tr(QStringLiteral("Scegli la sorgente da cui importare i contatti nella tua rubrica"));
    frame.maxWidth = 600;
    return frame;
}

}

// The notifier and the prompts are kept as references and must outlive the dialog; the service is
// shared, so a running call can hold on to it.
ImportSourceSelectorDialog::ImportSourceSelectorDialog(std::shared_ptr<IntegrationConnections> service, IntegrationsNotifier &integrations,
                                                       DialogPrompts &prompts, QWidget *parent)
    : CustomAlertDialog(frame(), parent)
    , m_service(std::move(service))
    , m_integrations(integrations)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("importSourceSelectorDialog"));
    auto *body = setContent(new QWidget);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    layout->addWidget(Parts::text(I18n::tr(QStringLiteral("Tipo di Importazione (Sorgente):")), QFont::DemiBold));
    m_sources = new ImportSourceCombo;
    // `activated` fires for a choice by the user and not for setCurrentIndex, so render can move
    // the combo without coming back here and clearing the form.
    connect(m_sources, &QComboBox::activated, this,
            [this](int index) { selectSource(m_sources->itemData(index).toString()); });
    layout->addWidget(m_sources);
    layout->addSpacing(6);

    // The file source: what a file import reads.
    auto *info = Parts::box(QStringLiteral("fileInfo"), Parts::tint(AppTheme::accentColor(), 20),
                            Parts::tint(AppTheme::accentColor(), 60));
    m_fileInfo = info;
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(14, 14, 14, 14);
    infoRow->setSpacing(12);
    infoRow->addWidget(Parts::glyph(Glyph::infoOutline, AppTheme::accentColor(), 24), 0, Qt::AlignTop);
    auto *infoTexts = new QVBoxLayout;
    infoTexts->setSpacing(6);
    // The first catalogue entry is taken to be the file source, here and in the fallback of
    // entry(). Reordering the catalogue would change this text.
    const IntegrationDefinition &file = IntegrationCatalog::all().first();
    infoTexts->addWidget(Parts::text(I18n::tr(file.description)));
    auto *formats = Parts::text(I18n::tr(QStringLiteral("Formati supportati: Microsoft Excel (.xlsx, .xls), CSV (.csv) e file di testo delimitati (.txt)."))
                                    + QLatin1Char('\n')
                                    + I18n::tr(QStringLiteral("Il wizard integrato ti consentirà di mappare i campi e gestire i duplicati.")),
                                QFont::Normal, -1.5);
    Parts::setTextColor(formats, AppTheme::color(AppColors::mutedText));
    infoTexts->addWidget(formats);
    infoRow->addLayout(infoTexts, 1);
    layout->addWidget(m_fileInfo);

    // The saved connections of the chosen service.
    m_savedRow = new QWidget;
    auto *saved = new QVBoxLayout(m_savedRow);
    saved->setContentsMargins(0, 0, 0, 0);
    saved->setSpacing(6);
    auto *savedHead = new QHBoxLayout;
    savedHead->addWidget(Parts::text(I18n::tr(QStringLiteral("Connessione Salvata:")), QFont::DemiBold), 1);
    m_newConnection = AppButtons::text(I18n::tr(QStringLiteral("+ Nuova Connessione")),
                                       AppIcons::icon(Glyph::plus, AppTheme::accentColor(), 16));
    m_newConnection->setObjectName(QStringLiteral("newConnectionButton"));
    connect(m_newConnection, &QPushButton::clicked, this, &ImportSourceSelectorDialog::newConnection);
    savedHead->addWidget(m_newConnection);
    saved->addLayout(savedHead);
    m_connections = new QComboBox;
    m_connections->setObjectName(QStringLiteral("connectionCombo"));
    m_connections->setPlaceholderText(I18n::tr(QStringLiteral("Seleziona una connessione salvata...")));
    connect(m_connections, &QComboBox::activated, this, [this](int index) {
        // The first row, for a new connection, carries no data. Its invalid variant becomes an
        // empty id, which selects no connection.
        const QVariant id = m_connections->itemData(index);
        selectConnection(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    saved->addWidget(m_connections);
    layout->addWidget(m_savedRow);

    m_form = new ImportConnectionForm;
    connect(m_form, &ImportConnectionForm::testRequested, this, [this] { runUserAction(testCurrentConnection()); });
    connect(m_form, &ImportConnectionForm::saveRequested, this, &ImportSourceSelectorDialog::saveCurrentConnection);
    connect(m_form, &ImportConnectionForm::deleteRequested, this, &ImportSourceSelectorDialog::deleteCurrentConnection);
    layout->addWidget(m_form);
    layout->addStretch(1);

    // The button starts without a text; styleAction gives it one on each render.
    m_action = addAction(AppButtons::accent(QString()));
    m_action->setObjectName(QStringLiteral("importActionButton"));
    m_actionSpinner = Parts::buttonSpinner(m_action, AppTheme::onHeaderColor());
    // The source is read at the moment of the click, so this one connection serves both kinds of
    // import.
    connect(m_action, &QPushButton::clicked, this, [this] {
        runUserAction(m_source == IntegrationCatalog::fileKey ? chooseFile() : startApiImport());
    });

    // A change in the stored connections redraws just their combo. A full render is not needed,
    // and what the user is typing in the form stays as it is.
    connect(&m_integrations, &Notifier::changed, this, &ImportSourceSelectorDialog::renderConnections);
    m_sources->setCurrentIndex(0);
    render();
}

ImportSourceSelectorDialog::~ImportSourceSelectorDialog() = default;

// An unknown key falls back to the first entry, so callers get a usable definition and need no
// null check.
const IntegrationDefinition &ImportSourceSelectorDialog::entry() const
{
    const IntegrationDefinition *found = IntegrationCatalog::getByKey(m_source);
    return found ? *found : IntegrationCatalog::all().first();
}

QList<IntegrationModel> ImportSourceSelectorDialog::savedConnections() const
{
    QList<IntegrationModel> mine;
    // As long as the notifier has no value, the list is empty and the dialog acts as if nothing
    // were saved.
    for (const IntegrationModel &connection : m_integrations.state().valueOr({})) {
        if (connection.tipo == m_source)
            mine.append(connection);
    }
    return mine;
}

void ImportSourceSelectorDialog::selectSource(const QString &key)
{
    // The source has to be set before populateForm, which passes it on to the form. The selected
    // id belonged to the previous source and must go, or a save would write over that connection.
    m_source = key;
    m_selected.reset();
    showStatus(std::nullopt);
    populateForm(nullptr);
    render();
}

void ImportSourceSelectorDialog::selectConnection(std::optional<qint64> id)
{
    m_selected = id;
    const QList<IntegrationModel> saved = savedConnections();
    // `saved` has to stay alive until populateForm returns, because the pointer passed to it
    // points into this list.
    const auto found = std::find_if(saved.cbegin(), saved.cend(), [&](const IntegrationModel &c) { return c.id == id; });
    // The test of `id` matters: two empty optionals compare equal, so an empty id could otherwise
    // match a connection that has none.
    populateForm(id && found != saved.cend() ? &*found : nullptr);
    showStatus(std::nullopt);
    render();
}

void ImportSourceSelectorDialog::newConnection()
{
    // Without a selected id, buildCurrentModel yields a model without one, and the next save adds
    // a connection instead of changing the old one.
    m_selected.reset();
    populateForm(nullptr);
    render();
}

// Null stands for a connection that is not stored yet.
void ImportSourceSelectorDialog::populateForm(const IntegrationModel *connection)
{
    m_form->populate(m_source, connection);
}

IntegrationModel ImportSourceSelectorDialog::buildCurrentModel() const
{
    const IntegrationDefinition &source = entry();
    IntegrationModel model;
    // An empty id marks a connection that has not been stored.
    model.id = m_selected;
    model.tipo = source.key;
    m_form->readInto(model, source);
    model.stato = true;
    // Both dates start as the same moment, which is right for a new connection. For a stored one
    // the loop below puts the creation date back and leaves the modification date at now.
    model.dataCreazione = IsoDates::nowIso();
    model.dataModifica = model.dataCreazione;
    // Saving again keeps when the connection was made and when it last fetched.
    for (const IntegrationModel &stored : savedConnections()) {
        // Without the check of `m_selected`, a new connection's empty id would equal any other
        // empty id and take over foreign dates.
        if (m_selected && stored.id == m_selected) {
            model.dataCreazione = stored.dataCreazione;
            model.dataUltimaSinc = stored.dataUltimaSinc;
        }
    }
    return model;
}

QCoro::Task<> ImportSourceSelectorDialog::testCurrentConnection()
{
    // Becomes null when the dialog is destroyed. After the wait it is the one thing to look at
    // before any member is used.
    QPointer<ImportSourceSelectorDialog> self(this);
    // The flag is set and drawn before the wait, so the form can show that a test is running.
    m_testing = true;
    showStatus(std::nullopt);
    render();
    // Held here: the dialog may close while the test runs.
    const std::shared_ptr<IntegrationConnections> service = m_service;
    // The form is read here, before the wait, so the result is about the values as they were when
    // the test began.
    QCoro::Task<IntegrationTestResult> testing = service->testConnection(buildCurrentModel());
    const IntegrationTestResult result = co_await std::move(testing);
    if (!self)
        co_return;
    m_testing = false;
    showStatus(result.success, result.message);
    render();
}

void ImportSourceSelectorDialog::saveCurrentConnection()
{
    const IntegrationModel model = buildCurrentModel();
    try {
        // The returned id becomes the selection, so a second save updates the same connection
        // instead of adding another. If the call throws, the assignment does not happen and the
        // selection stays as it was.
        m_selected = m_integrations.saveIntegration(model);
    } catch (const AppException &error) {
        showStatus(false, error.message());
        return;
    }
    showStatus(true, I18n::tr(QStringLiteral("Connessione \"{name}\" salvata nel database!"),
                              {{QStringLiteral("name"), model.nomeConnessione}}));
    render();
}

void ImportSourceSelectorDialog::deleteCurrentConnection()
{
    // Tests call this directly, so it may run with nothing selected; then there is nothing to
    // delete.
    if (!m_selected)
        return;
    try {
        m_integrations.deleteIntegration(*m_selected);
    } catch (const AppException &error) {
        showStatus(false, error.message());
        return;
    }
    // Reached just after a successful delete. Keeping the id would make the next save refer to a
    // connection that no longer exists.
    m_selected.reset();
    populateForm(nullptr);
    render();
}

QCoro::Task<> ImportSourceSelectorDialog::startApiImport()
{
    QPointer<ImportSourceSelectorDialog> self(this);
    // While this is set, styleAction disables the button, so a second click cannot start another
    // import.
    m_importing = true;
    m_progressText = I18n::tr(QStringLiteral("Preparazione...."));
    showStatus(std::nullopt);
    render();
    // A snapshot of the form: the fetch, the later save and the resulting source all use these
    // values, even if the form is edited during the wait.
    IntegrationModel connection = buildCurrentModel();
    // A new connection is stored before the fetch. A failed save ends the import here, with the
    // button enabled again.
    if (!m_selected) {
        try {
            m_selected = m_integrations.saveIntegration(connection);
        } catch (const AppException &error) {
            m_importing = false;
            showStatus(false, error.message());
            render();
            co_return;
        }
        // The snapshot was taken before the id existed. Without this line the save after the fetch
        // would carry no id and could add the connection a second time.
        connection.id = m_selected;
        render();
    }
    // A local share keeps the service alive through the wait, even if the dialog goes away, and is
    // then handed to the import source.
    const std::shared_ptr<IntegrationConnections> service = m_service;
    IntegrationFetchOptions preview;
    // One page is enough to show the user what the import will bring.
    preview.maxPages = 1;
    QCoro::Task<IntegrationFetchResult> fetching = service->fetchContacts(connection, std::move(preview));
    const IntegrationFetchResult result = co_await std::move(fetching);
    if (!self)
        co_return;
    m_importing = false;
    m_progressText.reset();
    if (!result.success) {
        showStatus(false, result.message.value_or(I18n::tr(QStringLiteral("Errore durante lo scaricamento contatti."))));
        render();
        co_return;
    }
    // A successful fetch without contacts counts as a failure here: the dialog stays open with a
    // message, as a wizard would have nothing to show.
    if (result.contacts.isEmpty()) {
        showStatus(false, I18n::tr(QStringLiteral("Nessun contatto o cliente trovato sulla piattaforma.")));
        render();
        co_return;
    }
    // The fetch date is stamped after a fetch that brought contacts, so a failed or empty one
    // leaves the stored date unchanged. If this save fails, the dialog does not close and no
    // source is set.
    connection.dataUltimaSinc = IsoDates::nowIso();
    try {
        m_integrations.saveIntegration(connection);
    } catch (const AppException &error) {
        showStatus(false, error.message());
        render();
        co_return;
    }
    // The rows already fetched go along with the total the service reported, so the source starts
    // with the first page at hand.
    m_chosenService = std::make_shared<IntegrationImportSource>(service, connection, ImportCells::fromRecords(result.contacts),
                                                                result.total);
    accept();
}

QCoro::Task<> ImportSourceSelectorDialog::chooseFile()
{
    QPointer<ImportSourceSelectorDialog> self(this);
    // No reader of the legacy binary .xls format is at hand: such files are not offered.
    const QStringList filters{I18n::tr(QStringLiteral("File di contatti")) + QStringLiteral(" (*.xlsx *.csv *.txt)")};
    const std::optional<QString> path = co_await m_prompts.openFilePath(I18n::tr(QStringLiteral("Importa Contatti")), filters, this);
    // No path means that the user cancelled the file prompt; the dialog then stays open as it was.
    if (!self || !path)
        co_return;
    m_chosenFile = *path;
    accept();
}

// Just stores the values; they appear with the next render. An empty `success` clears the banner's
// state, and the default message is empty.
void ImportSourceSelectorDialog::showStatus(std::optional<bool> success, const QString &message)
{
    m_statusSuccess = success;
    m_statusMessage = message;
}

void ImportSourceSelectorDialog::renderConnections()
{
    const QList<IntegrationModel> saved = savedConnections();
    // Clearing and refilling the combo changes its current index several times; the blocker keeps
    // these steps from being signalled.
    const QSignalBlocker quiet(m_connections);
    m_connections->clear();
    m_connections->addItem(I18n::tr(QStringLiteral("-- Configura nuova connessione --")));
    QFont italic = m_connections->font();
    italic.setItalic(true);
    m_connections->setItemData(0, italic, Qt::FontRole);
    // Row 0 stays current when the selected id is empty or not among this source's connections.
    int current = 0;
    for (const IntegrationModel &connection : saved) {
        QString label = connection.nomeConnessione;
        // The label shows the part of the stored text before the `T`, which is the day without the
        // time. A text without a `T` is shown whole.
        if (connection.dataUltimaSinc && !connection.dataUltimaSinc->isEmpty())
            label += QLatin1Char(' ') + I18n::tr(QStringLiteral("(Ultima sinc: {date})"),
                                                 {{QStringLiteral("date"), connection.dataUltimaSinc->section(QLatin1Char('T'), 0, 0)}});
        // Stored as qlonglong, the type the combo's handler reads back with toLongLong.
        m_connections->addItem(label, qlonglong(connection.id.value_or(0)));
        if (connection.id == m_selected)
            current = m_connections->count() - 1;
    }
    m_connections->setCurrentIndex(current);
    // With nothing saved, the whole row is hidden, its new-connection button included: the form is
    // then already the one for a new connection.
    m_savedRow->setVisible(m_source != IntegrationCatalog::fileKey && !saved.isEmpty());
}

void ImportSourceSelectorDialog::render()
{
    const bool isFile = m_source == IntegrationCatalog::fileKey;
    const IntegrationDefinition &source = entry();
    // findData gives -1 for a key that is not in the combo; the maximum turns that into row 0, in
    // step with the fallback of entry().
    m_sources->setCurrentIndex(std::max(0, m_sources->findData(source.key)));
    m_fileInfo->setVisible(isFile);
    m_form->setVisible(!isFile);
    renderConnections();
    m_form->render(source, m_testing, m_selected.has_value(), m_statusSuccess, m_statusMessage);
    styleAction();
    // Comes last, once the boxes above have been shown or hidden and the texts are set.
    fitToContent();
}

void ImportSourceSelectorDialog::styleAction()
{
    const bool isFile = m_source == IntegrationCatalog::fileKey;
    const QIcon icon = AppIcons::icon(isFile ? Glyph::filePresent : Glyph::cloudDownload, AppTheme::onHeaderColor(), 16);
    m_action->setEnabled(!m_importing);
    // The button is shared by both kinds of source, so this branch also has to undo what the
    // service branch leaves behind: its brand colours and its spinner.
    if (isFile) {
        m_action->setText(I18n::tr(QStringLiteral("Seleziona File dal PC")));
        m_action->setIcon(icon);
        m_action->setStyleSheet(QString());
        m_actionSpinner->hide();
        return;
    }
    m_action->setText(m_importing ? m_progressText.value_or(I18n::tr(QStringLiteral("Preparazione...."))) : I18n::tr(QStringLiteral("Continua")));
    // During an import the icon gives way to the spinner, and the left padding in the sheet below
    // moves the text clear of it.
    m_action->setIcon(m_importing ? QIcon() : icon);
    const QColor brand = entry().brandColorFor(AppTheme::isDark(this));
    // `%1` stands twice in the sheet and one argument fills both places, so background and border
    // get the same colour. `%2` is the padding, or nothing when idle.
    m_action->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-color: %1; color: white; %2 }")
                                .arg(AppTheme::css(brand), m_importing ? QStringLiteral("padding-left: 40px;") : QString()));
    m_actionSpinner->setVisible(m_importing);
}
