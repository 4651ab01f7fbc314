// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/import_export/import_source_selector_dialog.h"

#include "core/foundation/iso_dates.h"
#include "core/foundation/json.h"
#include "core/import_export/import_rows.h"
#include "core/integrations/integration_import_source.h"
#include "core/l10n/i18n.h"
#include "core/state/integrations_notifier.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/message_tool_parts.h"
#include "ui/widgets/user_action.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;
namespace Parts = MessageToolParts;

Glyph glyphOf(IntegrationIcon icon)
{
    switch (icon) {
    case IntegrationIcon::filePresent: return Glyph::filePresent;
    case IntegrationIcon::shoppingCart: return Glyph::shoppingCart;
    case IntegrationIcon::storefront: return Glyph::storefront;
    case IntegrationIcon::shoppingBag: return Glyph::shoppingBag;
    case IntegrationIcon::apartment: return Glyph::apartment;
    case IntegrationIcon::shoppingBasket: return Glyph::shoppingBasket;
    case IntegrationIcon::language: return Glyph::globe;
    case IntegrationIcon::hub: return Glyph::hub;
    case IntegrationIcon::trendingUp: return Glyph::trendingUp;
    case IntegrationIcon::cloud: return Glyph::cloud;
    case IntegrationIcon::business: return Glyph::building;
    case IntegrationIcon::markEmailUnread: return Glyph::mailUnread;
    case IntegrationIcon::receiptLong: return Glyph::receiptLong;
    case IntegrationIcon::accountBalanceWallet: return Glyph::wallet;
    case IntegrationIcon::settingsApplications: return Glyph::settingsApps;
    }
    return Glyph::document;
}

constexpr int categoryRole = Qt::UserRole + 1;
constexpr int brandRole = Qt::UserRole + 2;

// A source of the drop-down list: its icon and name, and its category as a small badge in the
// source's colour at the right.
class SourceItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 36));
        size.setWidth(size.width() + badgeWidth(option, index) + 24);
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain(option);
        const int badge = badgeWidth(option, index);
        plain.rect.setRight(option.rect.right() - badge - 16);
        QStyledItemDelegate::paint(painter, plain, index);
        const QColor brand = index.data(brandRole).value<QColor>();
        const QRect box(option.rect.right() - badge - 8, option.rect.center().y() - 10, badge, 20);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Parts::tint(brand, 38));
        painter->drawRoundedRect(box, 6, 6);
        painter->setPen(brand);
        painter->setFont(badgeFont(option));
        painter->drawText(box, Qt::AlignCenter, index.data(categoryRole).toString());
        painter->restore();
    }

private:
    static QFont badgeFont(const QStyleOptionViewItem &option)
    {
        QFont font = Parts::resized(option.font, -2);
        font.setWeight(QFont::DemiBold);
        return font;
    }

    static int badgeWidth(const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        return QFontMetrics(badgeFont(option)).horizontalAdvance(index.data(categoryRole).toString()) + 16;
    }
};

CustomAlertDialog::Inputs frame()
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(Glyph::arrowDownward, AppTheme::onHeaderColor(), 24);
    frame.title = I18n::tr(QStringLiteral("Importa Contatti"));
    frame.subtitle = I18n::tr(QStringLiteral("Scegli la sorgente da cui importare i contatti nella tua rubrica"));
    frame.maxWidth = 600;
    return frame;
}

QLabel *fieldLabel(const QString &text = {})
{
    auto *label = Parts::text(text, QFont::DemiBold);
    return label;
}

}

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

    layout->addWidget(fieldLabel(I18n::tr(QStringLiteral("Tipo di Importazione (Sorgente):"))));
    m_sources = new QComboBox;
    m_sources->setObjectName(QStringLiteral("sourceCombo"));
    m_sources->setItemDelegate(new SourceItemDelegate(m_sources));
    m_sources->setIconSize(QSize(20, 20));
    const bool dark = AppTheme::isDark(this);
    for (const IntegrationDefinition &source : IntegrationCatalog::all()) {
        const QColor brand = source.brandColorFor(dark);
        m_sources->addItem(AppIcons::icon(glyphOf(source.icon), brand, 20), I18n::tr(source.name), source.key);
        m_sources->setItemData(m_sources->count() - 1, I18n::tr(source.category), categoryRole);
        m_sources->setItemData(m_sources->count() - 1, brand, brandRole);
    }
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
    savedHead->addWidget(fieldLabel(I18n::tr(QStringLiteral("Connessione Salvata:"))), 1);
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
        const QVariant id = m_connections->itemData(index);
        selectConnection(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    saved->addWidget(m_connections);
    layout->addWidget(m_savedRow);

    layout->addWidget(buildConnectionBox());
    layout->addStretch(1);

    m_action = addAction(AppButtons::accent(QString()));
    m_action->setObjectName(QStringLiteral("importActionButton"));
    m_actionSpinner = Parts::buttonSpinner(m_action, AppTheme::onHeaderColor());
    connect(m_action, &QPushButton::clicked, this, [this] {
        runUserAction(m_source == IntegrationCatalog::fileKey ? chooseFile() : startApiImport());
    });

    connect(&m_integrations, &Notifier::changed, this, &ImportSourceSelectorDialog::renderConnections);
    m_sources->setCurrentIndex(0);
    render();
}

ImportSourceSelectorDialog::~ImportSourceSelectorDialog() = default;

QLineEdit *ImportSourceSelectorDialog::maskedField(const QString &name)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    auto *eye = field->addAction(AppIcons::icon(Glyph::eye, AppTheme::color(AppColors::quietGlyph), 18),
                                 QLineEdit::TrailingPosition);
    eye->setObjectName(name + QStringLiteral("Eye"));
    eye->setToolTip(I18n::tr(QStringLiteral("Mostra o nascondi")));
    connect(eye, &QAction::triggered, field, [field, eye] {
        const bool masked = field->echoMode() == QLineEdit::Password;
        field->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
        eye->setIcon(AppIcons::icon(masked ? Glyph::eyeOff : Glyph::eye, AppTheme::color(AppColors::quietGlyph), 18));
    });
    return field;
}

QWidget *ImportSourceSelectorDialog::buildConnectionBox()
{
    m_connectionBox = Parts::box(QStringLiteral("connectionBox"), Qt::transparent, AppTheme::borderColor(this));
    auto *box = new QVBoxLayout(m_connectionBox);
    box->setContentsMargins(16, 14, 16, 16);
    box->setSpacing(8);
    m_boxHeading = Parts::text(QString(), QFont::Bold, 1);
    m_boxHeading->setObjectName(QStringLiteral("connectionHeading"));
    box->addWidget(m_boxHeading);

    box->addWidget(fieldLabel(I18n::tr(QStringLiteral("Nome Connessione / Account"))));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("connectionNameField"));
    m_name->setPlaceholderText(I18n::tr(QStringLiteral("Es: Negozio Italia, Account CRM Principale")));
    box->addWidget(m_name);
    m_urlLabel = fieldLabel();
    box->addWidget(m_urlLabel);
    m_url = new QLineEdit;
    m_url->setObjectName(QStringLiteral("urlField"));
    box->addWidget(m_url);
    m_keyLabel = fieldLabel();
    box->addWidget(m_keyLabel);
    m_key = maskedField(QStringLiteral("apiKeyField"));
    box->addWidget(m_key);
    m_secretLabel = fieldLabel();
    box->addWidget(m_secretLabel);
    m_secret = maskedField(QStringLiteral("apiSecretField"));
    box->addWidget(m_secret);

    m_advanced = new QWidget;
    m_advanced->setObjectName(QStringLiteral("advancedSection"));
    m_customLayout = new QVBoxLayout(m_advanced);
    m_customLayout->setContentsMargins(0, 6, 0, 0);
    m_customLayout->setSpacing(8);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::borderColor(this))));
    m_customLayout->addWidget(divider);
    auto *advancedHeading = Parts::text(I18n::tr(QStringLiteral("Impostazioni Avanzate")), QFont::DemiBold, -1);
    Parts::setTextColor(advancedHeading, AppTheme::color(AppColors::mutedText));
    m_customLayout->addWidget(advancedHeading);
    box->addWidget(m_advanced);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(10);
    m_test = AppButtons::secondary(I18n::tr(QStringLiteral("Testa Connessione")),
                                   AppIcons::icon(Glyph::check, AppTheme::onHeaderColor(), 16));
    m_test->setObjectName(QStringLiteral("testConnectionButton"));
    m_testSpinner = Parts::buttonSpinner(m_test, AppTheme::onHeaderColor());
    connect(m_test, &QPushButton::clicked, this, [this] { runUserAction(testCurrentConnection()); });
    m_save = AppButtons::confirm(I18n::tr(QStringLiteral("Salva Connessione")),
                                 AppIcons::icon(Glyph::save, AppTheme::onHeaderColor(), 16));
    m_save->setObjectName(QStringLiteral("saveConnectionButton"));
    connect(m_save, &QPushButton::clicked, this, &ImportSourceSelectorDialog::saveCurrentConnection);
    m_delete = AppButtons::danger(I18n::tr(QStringLiteral("Elimina")), AppIcons::icon(Glyph::trash, AppTheme::onHeaderColor(), 16));
    m_delete->setObjectName(QStringLiteral("deleteConnectionButton"));
    connect(m_delete, &QPushButton::clicked, this, &ImportSourceSelectorDialog::deleteCurrentConnection);
    buttons->addWidget(m_test);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    buttons->addWidget(m_delete);
    box->addLayout(buttons);

    m_banner = Parts::box(QStringLiteral("statusBanner"), Qt::transparent, Qt::transparent);
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->setSpacing(10);
    m_bannerIcon = new QLabel;
    bannerRow->addWidget(m_bannerIcon, 0, Qt::AlignTop);
    m_bannerText = Parts::text(QString());
    m_bannerText->setObjectName(QStringLiteral("statusText"));
    m_bannerText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bannerRow->addWidget(m_bannerText, 1);
    box->addWidget(m_banner);
    return m_connectionBox;
}

const IntegrationDefinition &ImportSourceSelectorDialog::entry() const
{
    const IntegrationDefinition *found = IntegrationCatalog::getByKey(m_source);
    return found ? *found : IntegrationCatalog::all().first();
}

QList<IntegrationModel> ImportSourceSelectorDialog::savedConnections() const
{
    QList<IntegrationModel> mine;
    for (const IntegrationModel &connection : m_integrations.state().valueOr({})) {
        if (connection.tipo == m_source)
            mine.append(connection);
    }
    return mine;
}

void ImportSourceSelectorDialog::selectSource(const QString &key)
{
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
    const auto found = std::find_if(saved.cbegin(), saved.cend(), [&](const IntegrationModel &c) { return c.id == id; });
    populateForm(id && found != saved.cend() ? &*found : nullptr);
    showStatus(std::nullopt);
    render();
}

void ImportSourceSelectorDialog::newConnection()
{
    m_selected.reset();
    populateForm(nullptr);
    render();
}

void ImportSourceSelectorDialog::populateForm(const IntegrationModel *connection)
{
    const IntegrationDefinition *source = IntegrationCatalog::getByKey(connection ? connection->tipo : m_source);
    qDeleteAll(m_custom);
    m_custom.clear();
    if (source) {
        for (const IntegrationCustomField &custom : source->customFields) {
            auto *label = fieldLabel(I18n::tr(custom.label));
            auto *field = new QLineEdit;
            field->setObjectName(QStringLiteral("customField_") + custom.key);
            field->setPlaceholderText(I18n::tr(custom.hint));
            m_customLayout->addWidget(label);
            m_customLayout->addWidget(field);
            // The label goes with its field.
            connect(field, &QObject::destroyed, label, &QObject::deleteLater);
            m_custom.insert(custom.key, field);
        }
    }
    m_key->setEchoMode(QLineEdit::Password);
    m_secret->setEchoMode(QLineEdit::Password);
    if (!connection) {
        m_name->setText((source ? source->name : I18n::tr(QStringLiteral("Connessione"))) + QStringLiteral(" 1"));
        m_url->clear();
        m_key->clear();
        m_secret->clear();
        return;
    }
    m_name->setText(connection->nomeConnessione);
    m_url->setText(connection->urlEndpoint.value_or(QString()));
    m_key->setText(connection->apiKey.value_or(QString()));
    m_secret->setText(connection->apiSecret.value_or(QString()));
    const std::optional<OrderedJson> extra = Json::tryParse(connection->extraConfig.value_or(QString()).toUtf8());
    if (!extra || !extra->is_object())
        return;
    for (auto it = m_custom.cbegin(); it != m_custom.cend(); ++it) {
        const auto member = extra->find(Json::str(it.key()));
        if (member != extra->end())
            it.value()->setText(member->is_string() ? Json::qstr(member->get<std::string>()) : QString::fromUtf8(Json::dump(*member)));
    }
}

IntegrationModel ImportSourceSelectorDialog::buildCurrentModel() const
{
    const IntegrationDefinition &source = entry();
    IntegrationModel model;
    model.id = m_selected;
    model.tipo = source.key;
    model.nomeConnessione = m_name->text().trimmed().isEmpty() ? source.name : m_name->text().trimmed();
    model.urlEndpoint = m_url->text().trimmed();
    model.apiKey = m_key->text().trimmed();
    model.apiSecret = m_secret->text().trimmed();
    OrderedJson extra = OrderedJson::object();
    for (const IntegrationCustomField &custom : source.customFields) {
        const QLineEdit *field = m_custom.value(custom.key);
        if (field && !field->text().trimmed().isEmpty())
            extra[Json::str(custom.key)] = Json::str(field->text().trimmed());
    }
    if (!extra.empty())
        model.extraConfig = QString::fromUtf8(Json::dump(extra));
    model.stato = true;
    model.dataCreazione = IsoDates::nowIso();
    model.dataModifica = model.dataCreazione;
    // Saving again keeps when the connection was made and when it last fetched.
    for (const IntegrationModel &stored : savedConnections()) {
        if (m_selected && stored.id == m_selected) {
            model.dataCreazione = stored.dataCreazione;
            model.dataUltimaSinc = stored.dataUltimaSinc;
        }
    }
    return model;
}

QCoro::Task<> ImportSourceSelectorDialog::testCurrentConnection()
{
    QPointer<ImportSourceSelectorDialog> self(this);
    m_testing = true;
    showStatus(std::nullopt);
    render();
    // Held here: the dialog may close while the test runs.
    const std::shared_ptr<IntegrationConnections> service = m_service;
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
    if (!m_selected)
        return;
    try {
        m_integrations.deleteIntegration(*m_selected);
    } catch (const AppException &error) {
        showStatus(false, error.message());
        return;
    }
    m_selected.reset();
    populateForm(nullptr);
    render();
}

QCoro::Task<> ImportSourceSelectorDialog::startApiImport()
{
    QPointer<ImportSourceSelectorDialog> self(this);
    m_importing = true;
    m_progressText = I18n::tr(QStringLiteral("Preparazione...."));
    showStatus(std::nullopt);
    render();
    IntegrationModel connection = buildCurrentModel();
    if (!m_selected) {
        try {
            m_selected = m_integrations.saveIntegration(connection);
        } catch (const AppException &error) {
            m_importing = false;
            showStatus(false, error.message());
            render();
            co_return;
        }
        connection.id = m_selected;
        render();
    }
    const std::shared_ptr<IntegrationConnections> service = m_service;
    IntegrationFetchOptions preview;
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
    if (result.contacts.isEmpty()) {
        showStatus(false, I18n::tr(QStringLiteral("Nessun contatto o cliente trovato sulla piattaforma.")));
        render();
        co_return;
    }
    connection.dataUltimaSinc = IsoDates::nowIso();
    try {
        m_integrations.saveIntegration(connection);
    } catch (const AppException &error) {
        showStatus(false, error.message());
        render();
        co_return;
    }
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
    if (!self || !path)
        co_return;
    m_chosenFile = *path;
    accept();
}

void ImportSourceSelectorDialog::showStatus(std::optional<bool> success, const QString &message)
{
    m_statusSuccess = success;
    m_statusMessage = message;
}

void ImportSourceSelectorDialog::renderConnections()
{
    const QList<IntegrationModel> saved = savedConnections();
    const QSignalBlocker quiet(m_connections);
    m_connections->clear();
    m_connections->addItem(I18n::tr(QStringLiteral("-- Configura nuova connessione --")));
    QFont italic = m_connections->font();
    italic.setItalic(true);
    m_connections->setItemData(0, italic, Qt::FontRole);
    int current = 0;
    for (const IntegrationModel &connection : saved) {
        QString label = connection.nomeConnessione;
        if (connection.dataUltimaSinc && !connection.dataUltimaSinc->isEmpty())
            label += QLatin1Char(' ') + I18n::tr(QStringLiteral("(Ultima sinc: {date})"),
                                                 {{QStringLiteral("date"), connection.dataUltimaSinc->section(QLatin1Char('T'), 0, 0)}});
        m_connections->addItem(label, qlonglong(connection.id.value_or(0)));
        if (connection.id == m_selected)
            current = m_connections->count() - 1;
    }
    m_connections->setCurrentIndex(current);
    m_savedRow->setVisible(m_source != IntegrationCatalog::fileKey && !saved.isEmpty());
}

void ImportSourceSelectorDialog::render()
{
    const bool isFile = m_source == IntegrationCatalog::fileKey;
    const IntegrationDefinition &source = entry();
    const QColor brand = source.brandColorFor(AppTheme::isDark(this));
    m_sources->setCurrentIndex(std::max(0, m_sources->findData(source.key)));
    m_fileInfo->setVisible(isFile);
    m_connectionBox->setVisible(!isFile);
    renderConnections();

    m_boxHeading->setText(I18n::tr(QStringLiteral("Credenziali & Parametri API ({name})"), {{QStringLiteral("name"), I18n::tr(source.name)}}));
    Parts::setTextColor(m_boxHeading, brand);
    m_urlLabel->setText(I18n::tr(source.urlLabel));
    m_url->setPlaceholderText(I18n::tr(source.urlHint));
    m_urlLabel->setVisible(source.hasUrl);
    m_url->setVisible(source.hasUrl);
    m_keyLabel->setText(I18n::tr(source.apiKeyLabel));
    m_secretLabel->setText(I18n::tr(source.apiSecretLabel.value_or(QString())));
    m_secretLabel->setVisible(source.showsSecret());
    m_secret->setVisible(source.showsSecret());
    m_advanced->setVisible(!source.customFields.isEmpty());

    m_test->setEnabled(!m_testing);
    m_test->setText(m_testing ? I18n::tr(QStringLiteral("Verifica in corso...")) : I18n::tr(QStringLiteral("Testa Connessione")));
    Parts::setButtonBusy(m_test, m_testSpinner, m_testing, AppIcons::icon(Glyph::check, AppTheme::onHeaderColor(), 16));
    m_delete->setVisible(m_selected.has_value());

    m_banner->setVisible(m_statusSuccess.has_value());
    if (m_statusSuccess) {
        const QColor tone = AppTheme::color(*m_statusSuccess ? AppColors::confirm : AppColors::danger);
        Parts::restyleBox(m_banner, Parts::tint(tone, 30), Parts::tint(tone, 90));
        m_bannerIcon->setPixmap(AppIcons::pixmap(*m_statusSuccess ? Glyph::checkCircle : Glyph::errorCircle, tone, 20));
        m_bannerText->setText(m_statusMessage);
    }
    styleAction();
    fitToContent();
}

void ImportSourceSelectorDialog::styleAction()
{
    const bool isFile = m_source == IntegrationCatalog::fileKey;
    const QIcon icon = AppIcons::icon(isFile ? Glyph::filePresent : Glyph::cloudDownload, AppTheme::onHeaderColor(), 16);
    m_action->setEnabled(!m_importing);
    if (isFile) {
        m_action->setText(I18n::tr(QStringLiteral("Seleziona File dal PC")));
        m_action->setIcon(icon);
        m_action->setStyleSheet(QString());
        m_actionSpinner->hide();
        return;
    }
    m_action->setText(m_importing ? m_progressText.value_or(I18n::tr(QStringLiteral("Preparazione...."))) : I18n::tr(QStringLiteral("Continua")));
    m_action->setIcon(m_importing ? QIcon() : icon);
    const QColor brand = entry().brandColorFor(AppTheme::isDark(this));
    m_action->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-color: %1; color: white; %2 }")
                                .arg(AppTheme::css(brand), m_importing ? QStringLiteral("padding-left: 40px;") : QString()));
    m_actionSpinner->setVisible(m_importing);
}
