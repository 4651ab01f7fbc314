// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/create_campaign_dialog.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/mail/email_html_generator.h"
#include "core/state/sender_accounts_notifier.h"
#include "core/services/scheduling_types.h"
#include "ui/campaigns/campaign_wizard_parts.h"
#include "ui/preview/email_preview_card.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/inline_images_blocked_dialog.h"
#include "ui/widgets/user_action.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;
using Mode = CampaignRecipientsMode;

constexpr int kNewGroup = -1;
const std::array<Mode, 3> kModes{Mode::wholeFolder, Mode::selectedInFolder, Mode::selectedInDatabase};

QString colored(QRgb color)
{
    return QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(color)));
}

QWidget *scrolled(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
}

QLabel *boldLabel(const QString &text = {}, int pixelSize = 0)
{
    QLabel *label = plainLabel(text);
    QFont font = label->font();
    font.setBold(true);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

Glyph kindGlyph(const QString &kind)
{
    return kind.compare(QLatin1String("SMTP"), Qt::CaseInsensitive) == 0 ? Glyph::server : Glyph::cloud;
}

}

CreateCampaignDialog::CreateCampaignDialog(CampaignAudience audience, std::optional<QString> folderName, Tools tools,
                                           QWidget *parent)
    : CustomAlertDialog(
          [] {
              CustomAlertDialog::Inputs frame;
              frame.icon = AppIcons::icon(Glyph::send, AppTheme::onHeaderColor(), 24);
              frame.title = I18n::tr(QStringLiteral("Nuova Campagna Email"));
              frame.subtitle = I18n::tr(QStringLiteral("Crea e invia un nuovo messaggio ai tuoi contatti"));
              frame.maxWidth = 960;
              frame.contentPadding = QMargins(24, 16, 24, 16);
              return frame;
          }(),
          parent)
    , m_audience(std::move(audience))
    , m_folderName(std::move(folderName))
    , m_tools(std::move(tools))
{
    setObjectName(QStringLiteral("createCampaignDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_stepHeader = new CampaignStepHeader({I18n::tr(QStringLiteral("Messaggio")), I18n::tr(QStringLiteral("Mittente")),
                                           I18n::tr(QStringLiteral("Riepilogo"))});
    connect(m_stepHeader, &CampaignStepHeader::stepTapped, this, [this](int step) {
        if (step < int(m_currentStep))
            setStep(Step(step));
        else if (step > int(m_currentStep))
            tryGoToStep(step);
    });
    column->addWidget(m_stepHeader, 0, Qt::AlignHCenter);
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildMessageStep());
    m_pages->addWidget(scrolled(buildSenderStep()));
    m_pages->addWidget(scrolled(buildSummaryStep()));
    m_pages->addWidget(buildProgress());
    m_pages->setMinimumHeight(360);
    column->addWidget(m_pages, 1);
    setContent(body);

    m_back = addAction(AppButtons::outlined(I18n::tr(QStringLiteral("Indietro"))));
    m_back->setObjectName(QStringLiteral("wizardBack"));
    connect(m_back, &QPushButton::clicked, this, &CreateCampaignDialog::handleCancel);
    m_schedule = addAction(AppButtons::outlined(I18n::tr(QStringLiteral("Invio programmato")),
                                                AppIcons::icon(Glyph::schedule, AppTheme::color(AppColors::glyph), 18)));
    m_schedule->setObjectName(QStringLiteral("wizardSchedule"));
    connect(m_schedule, &QPushButton::clicked, this, [this] { runUserAction(handleSchedule()); });
    m_continue = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Avanti")), onwardIcon()));
    m_continue->setObjectName(QStringLiteral("wizardContinue"));
    connect(m_continue, &QPushButton::clicked, this, [this] { runUserAction(handleContinue()); });
    m_sendNow = addAction(AppButtons::confirm(I18n::tr(QStringLiteral("Invia subito")),
                                              AppIcons::icon(Glyph::send, AppTheme::onHeaderColor(), 18)));
    m_sendNow->setObjectName(QStringLiteral("wizardSendNow"));
    connect(m_sendNow, &QPushButton::clicked, this, [this] { runUserAction(handleContinue()); });

    connect(&m_tools.accounts, &SenderAccountsNotifier::changed, this, [this] { renderSenderStep(); renderSummaryStep(); });
    runUserAction(calculateRecipients());
    loadCampaignGroups();
    // Once the current work is done: the accounts may have changed since the list was read.
    QPointer<CreateCampaignDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_tools.accounts.refreshAccounts();
    });
    render();
}

CreateCampaignDialog::~CreateCampaignDialog() = default;

QIcon CreateCampaignDialog::onwardIcon() const
{
    return AppIcons::icon(Glyph::arrowRight, AppTheme::onHeaderColor(), 18, layoutDirection());
}

void CreateCampaignDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange && m_continue)
        m_continue->setIcon(onwardIcon());
    CustomAlertDialog::changeEvent(event);
}

QCoro::Task<bool> CreateCampaignDialog::ask(CampaignAudience audience, std::optional<QString> folderName, Tools tools,
                                            QWidget *parent)
{
    DialogHandle dialog(new CreateCampaignDialog(std::move(audience), std::move(folderName), std::move(tools),
                                                 parent ? parent->window() : nullptr));
    const int code = co_await dialog->run();
    co_return code == QDialog::Accepted;
}

// --- Steps

QWidget *CreateCampaignDialog::buildMessageStep()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(plainLabel(I18n::tr(QStringLiteral("Configura la campagna selezionando il messaggio da inviare."))));

    auto *nameRow = new QHBoxLayout;
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(4);
    nameColumn->addWidget(boldLabel(I18n::tr(QStringLiteral("Nome della Campagna (Uso Interno)"))));
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("campaignName"));
    m_nameField->setPlaceholderText(I18n::tr(QStringLiteral("Es. Newsletter Promozionale Ottobre")));
    m_nameField->setMinimumHeight(38);
    connect(m_nameField, &QLineEdit::textEdited, this, [this] {
        if (m_nameError) {
            m_nameError = false;
            renderMessageStep();
        }
    });
    nameColumn->addWidget(m_nameField);
    m_nameErrorLabel = plainLabel(I18n::tr(QStringLiteral("Campo obbligatorio")));
    m_nameErrorLabel->setStyleSheet(colored(AppColors::danger));
    nameColumn->addWidget(m_nameErrorLabel);
    nameRow->addLayout(nameColumn, 1);
    m_chooseButton = AppButtons::outlined(I18n::tr(QStringLiteral("Scegli Messaggio")),
                                          AppIcons::icon(Glyph::folderOpen, AppTheme::color(AppColors::glyph), 18));
    m_chooseButton->setObjectName(QStringLiteral("chooseMessage"));
    m_chooseButton->setMinimumHeight(38);
    connect(m_chooseButton, &QPushButton::clicked, this, [this] { runUserAction(openChooseMessageDialog()); });
    nameRow->addWidget(m_chooseButton, 0, Qt::AlignTop | Qt::AlignRight);
    nameRow->itemAt(1)->setAlignment(Qt::AlignBottom);
    column->addLayout(nameRow);

    m_messageArea = new QStackedWidget;
    m_emptyMessage = new QFrame;
    m_emptyMessage->setObjectName(QStringLiteral("noMessageBox"));
    // Centred by stretches rather than by the layout's alignment: that would hold the wrapping
    // text to its preferred width, which breaks a short CJK or Devanagari line in two.
    auto *empty = new QVBoxLayout(m_emptyMessage);
    empty->addStretch(1);
    m_emptyMessageIcon = new QLabel;
    m_emptyMessageIcon->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyMessageIcon);
    m_emptyMessageText = plainLabel();
    m_emptyMessageText->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyMessageText);
    QPushButton *choose = AppButtons::accent(I18n::tr(QStringLiteral("Scegli Messaggio da Inviare")));
    connect(choose, &QPushButton::clicked, this, [this] { runUserAction(openChooseMessageDialog()); });
    empty->addWidget(choose, 0, Qt::AlignCenter);
    empty->addStretch(1);
    m_messageArea->addWidget(m_emptyMessage);

    auto *chosen = new QWidget;
    auto *chosenColumn = new QVBoxLayout(chosen);
    chosenColumn->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    m_subjectLine = plainLabel({}, false);
    m_subjectLine->setObjectName(QStringLiteral("messageSubject"));
    bar->addWidget(m_subjectLine, 1);
    m_desktopToggle = AppButtons::chip(I18n::tr(QStringLiteral("Desktop")));
    m_desktopToggle->setToolTip(I18n::tr(QStringLiteral("Visualizzazione Desktop (600px)")));
    m_phoneToggle = AppButtons::chip(I18n::tr(QStringLiteral("Smartphone")));
    m_phoneToggle->setToolTip(I18n::tr(QStringLiteral("Visualizzazione Smartphone (Mobile)")));
    connect(m_desktopToggle, &QPushButton::clicked, this, [this] { m_isMobilePreview = false; renderMessageStep(); });
    connect(m_phoneToggle, &QPushButton::clicked, this, [this] { m_isMobilePreview = true; renderMessageStep(); });
    bar->addWidget(m_desktopToggle);
    bar->addWidget(m_phoneToggle);
    chosenColumn->addLayout(bar);
    m_preview = new EmailPreviewCard;
    chosenColumn->addWidget(m_preview, 1);
    m_messageArea->addWidget(chosen);
    column->addWidget(m_messageArea, 1);

    auto *switches = new QFrame;
    switches->setProperty("card", true);
    auto *switchRow = new QHBoxLayout(switches);
    auto addSwitch = [&](QCheckBox *&box, const QString &label, const QString &line, bool &field) {
        auto *cell = new QVBoxLayout;
        box = new QCheckBox(label);
        box->setChecked(field);
        connect(box, &QCheckBox::toggled, this, [&field](bool on) { field = on; });
        cell->addWidget(box);
        QLabel *caption = plainLabel(line);
        caption->setStyleSheet(colored(AppColors::mutedText));
        cell->addWidget(caption);
        switchRow->addLayout(cell, 1);
    };
    addSwitch(m_trackReadsSwitch, I18n::tr(QStringLiteral("Tracciamento letture")),
              I18n::tr(QStringLiteral("Inserisce un pixel invisibile per scoprire chi apre l'email")), m_trackReads);
    addSwitch(m_trackClicksSwitch, I18n::tr(QStringLiteral("Tracciamento click")),
              I18n::tr(QStringLiteral("Riscrive i link per tracciare chi ci clicca sopra")), m_trackClicks);
    column->addWidget(switches);
    return page;
}

QWidget *CreateCampaignDialog::buildSenderStep()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(plainLabel(I18n::tr(QStringLiteral("Seleziona l'account con cui inviare la campagna."))));
    m_senderNotice = plainLabel();
    m_senderNotice->setObjectName(QStringLiteral("senderNotice"));
    m_senderNotice->setStyleSheet(colored(AppColors::danger));
    column->addWidget(m_senderNotice);
    m_senderErrorLabel = boldLabel();
    m_senderErrorLabel->setStyleSheet(colored(AppColors::danger));
    column->addWidget(m_senderErrorLabel);
    m_senderList = new QVBoxLayout;
    m_senderList->setSpacing(8);
    column->addLayout(m_senderList);
    column->addStretch(1);
    return page;
}

QWidget *CreateCampaignDialog::buildSummaryStep()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);
    column->addWidget(plainLabel(I18n::tr(QStringLiteral("Controlla i dati prima di procedere con l'invio."))));

    auto *firstRow = new QHBoxLayout;
    firstRow->setSpacing(12);
    auto *recipients = new QWidget;
    auto *recipientColumn = new QVBoxLayout(recipients);
    recipientColumn->setContentsMargins(0, 0, 0, 0);
    m_countingRow = new QWidget;
    auto *counting = new QHBoxLayout(m_countingRow);
    counting->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new BusySpinner;
    spinner->setFixedSize(18, 18);
    counting->addWidget(spinner);
    counting->addWidget(plainLabel(I18n::tr(QStringLiteral("Calcolo destinatari..."))), 1);
    recipientColumn->addWidget(m_countingRow);
    const bool named = m_folderName.has_value();
    const QString folder = m_folderName.value_or(QString());
    const std::array<std::pair<QString, QString>, 3> texts{{
        {I18n::tr(QStringLiteral("Intera cartella selezionata")),
         named ? I18n::tr(QStringLiteral("Cartella: {folder}"), {{QStringLiteral("folder"), folder}})
               : I18n::tr(QStringLiteral("Tutti i contatti validi"))},
        {I18n::tr(QStringLiteral("Contatti selezionati della cartella")),
         named ? I18n::tr(QStringLiteral("Solo selezionati in")) + QStringLiteral(" \"") + folder + QLatin1Char('"')
               : I18n::tr(QStringLiteral("Solo selezionati nella vista corrente"))},
        {I18n::tr(QStringLiteral("Contatti selezionati in tutto il database")),
         I18n::tr(QStringLiteral("Tutti i contatti con spunta attiva nel DB"))},
    }};
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        auto *row = new CampaignOptionRow(texts[i].first, texts[i].second);
        row->setObjectName(QStringLiteral("recipientOption%1").arg(i));
        const Mode mode = kModes[i];
        connect(row, &CampaignOptionRow::chosen, this, [this, mode] { chooseRecipientsMode(mode); });
        m_recipientRows << row;
        recipientColumn->addWidget(row);
    }
    recipientColumn->addStretch(1);
    firstRow->addWidget(campaignSummaryCard(I18n::tr(QStringLiteral("Destinatari")), recipients), 1);

    auto *rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(12);
    auto *sender = new QWidget;
    auto *senderRow = new QHBoxLayout(sender);
    senderRow->setContentsMargins(0, 0, 0, 0);
    auto *senderTexts = new QVBoxLayout;
    m_summarySenderName = boldLabel({}, 17);
    m_summarySenderName->setObjectName(QStringLiteral("summarySender"));
    senderTexts->addWidget(m_summarySenderName);
    m_summarySenderAddress = plainLabel();
    senderTexts->addWidget(m_summarySenderAddress);
    senderRow->addLayout(senderTexts, 1);
    m_summarySenderIcon = new QLabel;
    senderRow->addWidget(m_summarySenderIcon);
    rightColumn->addWidget(campaignSummaryCard(I18n::tr(QStringLiteral("Mittente")), sender));

    auto *pixel = new QWidget;
    auto *pixelColumn = new QVBoxLayout(pixel);
    pixelColumn->setContentsMargins(0, 0, 0, 0);
    auto *toggle = new QHBoxLayout;
    m_consentOnly = AppButtons::chip(I18n::tr(QStringLiteral("Solo con consenso")));
    m_consentOnly->setObjectName(QStringLiteral("pixelConsentOnly"));
    m_toAll = AppButtons::chip(I18n::tr(QStringLiteral("A tutti i contatti")));
    m_toAll->setObjectName(QStringLiteral("pixelToAll"));
    connect(m_consentOnly, &QPushButton::clicked, this, [this] { m_trackingOnlyWithConsent = true; renderSummaryStep(); });
    connect(m_toAll, &QPushButton::clicked, this, [this] { m_trackingOnlyWithConsent = false; renderSummaryStep(); });
    toggle->addWidget(m_consentOnly);
    toggle->addWidget(m_toAll);
    toggle->addStretch(1);
    pixelColumn->addLayout(toggle);
    m_pixelCaption = plainLabel();
    m_pixelCaption->setStyleSheet(colored(AppColors::mutedText));
    pixelColumn->addWidget(m_pixelCaption);
    rightColumn->addWidget(campaignSummaryCard(I18n::tr(QStringLiteral("Tracciamento Aperture (Pixel)")), pixel));
    rightColumn->addStretch(1);
    firstRow->addLayout(rightColumn, 1);
    column->addLayout(firstRow);

    m_summaryError = boldLabel();
    m_summaryError->setObjectName(QStringLiteral("recipientsError"));
    m_summaryError->setStyleSheet(colored(AppColors::danger));
    column->addWidget(m_summaryError);

    auto *secondRow = new QHBoxLayout;
    secondRow->setSpacing(12);
    auto *message = new QWidget;
    auto *messageColumn = new QVBoxLayout(message);
    messageColumn->setContentsMargins(0, 0, 0, 0);
    m_summaryMessage = plainLabel();
    m_summarySubject = plainLabel();
    m_summarySize = plainLabel();
    messageColumn->addWidget(m_summaryMessage);
    messageColumn->addWidget(m_summarySubject);
    messageColumn->addWidget(m_summarySize);
    messageColumn->addStretch(1);
    secondRow->addWidget(campaignSummaryCard(I18n::tr(QStringLiteral("Messaggio")), message), 1);

    auto *group = new QWidget;
    auto *groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->addWidget(plainLabel(I18n::tr(QStringLiteral(
        "Puoi raggruppare più invii per visualizzare statistiche cumulative e mantenere pulito l'elenco:"))));
    m_groupBox = new QComboBox;
    m_groupBox->setObjectName(QStringLiteral("groupChoice"));
    m_groupBox->setMinimumHeight(36);
    connect(m_groupBox, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_groupBox->itemData(index);
        m_groupChoice = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
        renderSummaryStep();
        if (m_groupChoice == kNewGroup)
            m_groupName->setFocus();
    });
    groupColumn->addWidget(m_groupBox);
    m_groupName = new QLineEdit;
    m_groupName->setObjectName(QStringLiteral("newGroupName"));
    m_groupName->setPlaceholderText(I18n::tr(QStringLiteral("Es. Newsletter Autunno 2026")));
    m_groupName->setToolTip(I18n::tr(QStringLiteral("Nome Nuovo Gruppo")));
    m_groupName->setMinimumHeight(36);
    groupColumn->addWidget(m_groupName);
    secondRow->addWidget(campaignSummaryCard(I18n::tr(QStringLiteral("Organizzazione Campagna (Gruppo)")), group), 1);
    column->addLayout(secondRow);
    column->addStretch(1);
    return page;
}

QWidget *CreateCampaignDialog::buildProgress()
{
    m_progress = new QWidget;
    auto *column = new QVBoxLayout(m_progress);
    column->setAlignment(Qt::AlignCenter);
    column->addWidget(new BusySpinner, 0, Qt::AlignCenter);
    column->addWidget(plainLabel(I18n::tr(QStringLiteral("Preparazione campagna in corso..."))), 0, Qt::AlignCenter);
    return m_progress;
}

// --- Drawing the state

void CreateCampaignDialog::render()
{
    m_stepHeader->setVisible(!m_isLaunching);
    m_stepHeader->setCurrent(int(m_currentStep));
    m_pages->setCurrentIndex(m_isLaunching ? 3 : int(m_currentStep));
    const bool footer = !m_isLaunching;
    m_back->setVisible(footer && m_currentStep != Step::message);
    m_schedule->setVisible(footer && m_currentStep == Step::summary);
    m_continue->setVisible(footer && m_currentStep != Step::summary);
    m_sendNow->setVisible(footer && m_currentStep == Step::summary);
    renderMessageStep();
    renderSenderStep();
    renderSummaryStep();
}

void CreateCampaignDialog::renderMessageStep()
{
    m_nameErrorLabel->setVisible(m_nameError);
    m_chooseButton->setText(m_selectedMessage ? I18n::tr(QStringLiteral("Cambia Messaggio"))
                                              : I18n::tr(QStringLiteral("Scegli Messaggio")));
    m_messageArea->setCurrentIndex(m_selectedMessage ? 1 : 0);
    const QColor frame = m_messageError ? AppTheme::color(AppColors::danger) : AppTheme::borderColor(this);
    m_emptyMessage->setStyleSheet(QStringLiteral("#noMessageBox { border: %1px solid %2; border-radius: 12px; }")
                                      .arg(m_messageError ? 2 : 1)
                                      .arg(AppTheme::css(frame)));
    m_emptyMessageIcon->setVisible(m_messageError);
    m_emptyMessageIcon->setPixmap(AppIcons::pixmap(Glyph::warning, AppTheme::color(AppColors::danger), 32, devicePixelRatioF()));
    m_emptyMessageText->setText(m_messageError
                                    ? I18n::tr(QStringLiteral("Seleziona un messaggio per poter proseguire con l'invio"))
                                    : I18n::tr(QStringLiteral("Nessun messaggio selezionato da inviare")));
    m_emptyMessageText->setStyleSheet(m_messageError ? colored(AppColors::danger) : QString());
    if (!m_selectedMessage)
        return;
    const QString subject = m_selectedMessage->subject.trimmed();
    m_subjectLine->setText(I18n::tr(QStringLiteral("Oggetto: "))
                           + (subject.isEmpty() ? I18n::tr(QStringLiteral("(Nessun oggetto impostato per questa email)"))
                                                : subject));
    m_subjectLine->setStyleSheet(subject.isEmpty() ? colored(AppColors::mutedText) + QStringLiteral("font-style: italic;")
                                                   : QString());
    m_desktopToggle->setChecked(!m_isMobilePreview);
    m_phoneToggle->setChecked(m_isMobilePreview);
    EmailPreviewCard::Inputs preview;
    preview.html = m_messageHtml;
    if (!m_selectedMessage->json.isEmpty())
        preview.documentJson = m_selectedMessage->json;
    preview.isMobile = m_isMobilePreview;
    m_preview->render(preview);
}

QList<SenderAccountModel> CreateCampaignDialog::verifiedAccounts() const
{
    QList<SenderAccountModel> verified;
    if (const QList<SenderAccountModel> *accounts = m_tools.accounts.state().value())
        for (const SenderAccountModel &account : *accounts)
            if (account.verificato == 1)
                verified << account;
    return verified;
}

void CreateCampaignDialog::renderSenderStep()
{
    const auto &state = m_tools.accounts.state();
    m_senderErrorLabel->setText(m_senderError.value_or(QString()));
    m_senderErrorLabel->setVisible(m_senderError.has_value());
    const QList<SenderAccountModel> verified = verifiedAccounts();
    QList<qint64> ids;
    for (const SenderAccountModel &account : verified)
        ids << account.id.value_or(0);
    if (state.isLoading()) {
        m_senderNotice->setText(I18n::tr(QStringLiteral("Caricamento...")));
    } else if (state.hasError()) {
        m_senderNotice->setText(I18n::tr(QStringLiteral("Errore nel caricamento mittenti")));
    } else if (verified.isEmpty()) {
        const bool any = state.value() && !state.value()->isEmpty();
        m_senderNotice->setText(
            any ? I18n::tr(QStringLiteral("Nessun account mittente risulta testato con successo (Verificato = 1). Esegui il "
                                          "\"Test Connessione\" del tuo account nella finestra di gestione account prima di "
                                          "inviare una campagna."))
                : I18n::tr(QStringLiteral("Nessun account mittente configurato. Aggiungi e verifica un account dalla toolbar "
                                          "prima di inviare.")));
    }
    m_senderNotice->setVisible(state.isLoading() || state.hasError() || verified.isEmpty());

    if (ids != m_listedSenders) {
        m_listedSenders = ids;
        while (QLayoutItem *item = m_senderList->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const SenderAccountModel &account : verified) {
            auto *row = new CampaignOptionRow(account.nomeConfigurazione,
                                              account.emailMittente + QStringLiteral(" (") + account.tipoConnessione
                                                  + QLatin1Char(')'));
            row->setObjectName(QStringLiteral("sender_%1").arg(account.id.value_or(0)));
            row->setLeadingGlyph(kindGlyph(account.tipoConnessione));
            const qint64 id = account.id.value_or(0);
            connect(row, &CampaignOptionRow::chosen, this, [this, id] { chooseSender(id); });
            m_senderList->addWidget(row);
        }
    }
    for (int i = 0; i < m_senderList->count(); ++i)
        if (auto *row = qobject_cast<CampaignOptionRow *>(m_senderList->itemAt(i)->widget()))
            row->setChosen(m_listedSenders.value(i) == m_selectedSenderId);
    // On the sender step, the first verified account is chosen for the user when none of them is.
    if (m_currentStep == Step::sender && !verified.isEmpty() && (!m_selectedSenderId || !ids.contains(*m_selectedSenderId))) {
        QPointer<CreateCampaignDialog> self(this);
        const qint64 first = ids.first();
        QTimer::singleShot(0, this, [self, first] {
            if (self && (!self->m_selectedSenderId || !self->m_listedSenders.contains(*self->m_selectedSenderId)))
                self->chooseSender(first);
        });
    }
}

void CreateCampaignDialog::renderSummaryStep()
{
    m_countingRow->setVisible(m_isCalculatingRecipients);
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        CampaignOptionRow *row = m_recipientRows[int(i)];
        const RecipientCount &count = m_counts.of(kModes[i]);
        const bool chosen = m_recipientsMode == kModes[i];
        row->setVisible(!m_isCalculatingRecipients);
        row->setChosen(chosen);
        row->setBadge(QString::number(count.valid));
        row->setNote(chosen && count.excluded > 0
                         ? I18n::tr(QStringLiteral("({count} esclusi: opt-out, Block List o Nuove Rimozioni)"),
                                    {{QStringLiteral("count"), QString::number(count.excluded)}})
                         : QString());
    }

    std::optional<SenderAccountModel> sender;
    if (const QList<SenderAccountModel> *accounts = m_tools.accounts.state().value())
        for (const SenderAccountModel &account : *accounts)
            if (m_selectedSenderId && account.id == m_selectedSenderId)
                sender = account;
    m_summarySenderName->setText(sender ? sender->nomeConfigurazione : I18n::tr(QStringLiteral("Nessuno")));
    m_summarySenderAddress->setText(sender ? sender->emailMittente : QString());
    m_summarySenderIcon->setVisible(sender.has_value());
    if (sender) {
        m_summarySenderIcon->setPixmap(AppIcons::pixmap(kindGlyph(sender->tipoConnessione), AppTheme::color(AppColors::glyph, this),
                                                        28, devicePixelRatioF()));
        m_summarySenderIcon->setToolTip(I18n::tr(QStringLiteral("Connessione: {type}"),
                                                 {{QStringLiteral("type"), sender->tipoConnessione}}));
    }

    m_consentOnly->setChecked(m_trackingOnlyWithConsent);
    m_toAll->setChecked(!m_trackingOnlyWithConsent);
    m_pixelCaption->setText(
        m_trackingOnlyWithConsent
            ? I18n::tr(QStringLiteral("Pixel iniettato solo se il flag \"Tracking\" è attivo (conforme Privacy)."))
            : I18n::tr(QStringLiteral("Pixel iniettato a tutti i destinatari inviati nella campagna.")));

    m_summaryError->setText(m_recipientsError.value_or(QString()));
    m_summaryError->setVisible(m_recipientsError.has_value());

    const QString name = m_selectedMessage ? m_selectedMessage->name : QString();
    const QString subject = m_selectedMessage ? m_selectedMessage->subject : QString();
    m_summaryMessage->setText(I18n::tr(QStringLiteral("Messaggio: {name}"),
                                       {{QStringLiteral("name"), m_selectedMessage ? name
                                                                                   : I18n::tr(QStringLiteral("(Non selezionato)"))}}));
    m_summarySubject->setText(I18n::tr(QStringLiteral("Oggetto: {subject}"),
                                       {{QStringLiteral("subject"),
                                         subject.isEmpty() ? I18n::tr(QStringLiteral("(Nessun oggetto)")) : subject}}));
    m_summarySize->setText(I18n::tr(QStringLiteral("Dimensione HTML: {count} caratteri"),
                                    {{QStringLiteral("count"), QString::number(m_messageHtml.size())}}));

    m_groupBox->clear();
    m_groupBox->addItem(I18n::tr(QStringLiteral("Nessun gruppo (Campagna singola)")));
    for (const CampaignGroupRow &group : m_campaignGroups)
        m_groupBox->addItem(group.nome.value_or(I18n::tr(QStringLiteral("Gruppo"))), group.id);
    m_groupBox->addItem(I18n::tr(QStringLiteral("+ Crea nuovo gruppo...")), qlonglong(kNewGroup));
    m_groupBox->setItemData(m_groupBox->count() - 1, AppTheme::color(AppColors::confirm), Qt::ForegroundRole);
    const int chosen = m_groupChoice ? m_groupBox->findData(qlonglong(*m_groupChoice)) : 0;
    m_groupBox->setCurrentIndex(std::max(chosen, 0));
    m_groupName->setVisible(m_groupChoice == kNewGroup);
}

// --- Moves

void CreateCampaignDialog::setStep(Step step)
{
    m_currentStep = step;
    render();
}

bool CreateCampaignDialog::checkLeaving(Step step)
{
    if (step == Step::message) {
        m_nameError = m_nameField->text().trimmed().isEmpty();
        m_messageError = !m_selectedMessage;
        renderMessageStep();
        return !m_nameError && !m_messageError;
    }
    if (step == Step::sender && !m_selectedSenderId) {
        m_senderError = I18n::tr(QStringLiteral("Selezionare un mittente"));
        renderSenderStep();
        return false;
    }
    return true;
}

QCoro::Task<> CreateCampaignDialog::handleContinue()
{
    if (!checkLeaving(m_currentStep))
        co_return;
    if (m_currentStep == Step::summary) {
        co_await launchCampaign();
        co_return;
    }
    setStep(Step(int(m_currentStep) + 1));
}

void CreateCampaignDialog::handleCancel()
{
    if (m_currentStep != Step::message)
        setStep(Step(int(m_currentStep) - 1));
}

void CreateCampaignDialog::tryGoToStep(int step)
{
    if (checkLeaving(m_currentStep))
        setStep(Step(step));
}

QCoro::Task<> CreateCampaignDialog::handleSchedule()
{
    QPointer<CreateCampaignDialog> self(this);
    auto ask = m_tools.askSchedule;
    auto enable = m_tools.enableScheduler;
    QWidget *context = this;
    const std::optional<ScheduleSendResult> answer = co_await ask(context);
    if (!answer || !self)
        co_return;
    if (answer->enableScheduler)
        enable();
    if (self) {
        std::optional<QDateTime> when = answer->dateTime;
        co_await self->launchCampaign(std::move(when));
    }
}

QCoro::Task<> CreateCampaignDialog::openChooseMessageDialog()
{
    QPointer<CreateCampaignDialog> self(this);
    auto choose = m_tools.chooseMessage;
    std::optional<qint64> preselected = selectedMessageId();
    QWidget *context = this;
    const std::optional<SavedMessage> answer = co_await choose(preselected, context);
    if (!answer || !self)
        co_return;
    QString html;
    if (!answer->json.isEmpty())
        html = EmailHtmlGenerator::buildHtmlFromJson(answer->json);
    if (html.isEmpty())
        html = answer->html;
    m_nameField->setText(answer->name);
    m_selectedMessage = *answer;
    m_messageHtml = html;
    m_messageError = false;
    m_nameError = false;
    render();
}

void CreateCampaignDialog::chooseRecipientsMode(CampaignRecipientsMode mode)
{
    if (m_isCalculatingRecipients)
        return;
    m_recipientsMode = mode;
    updateActiveRecipients();
    m_recipientsError.reset();
    renderSummaryStep();
}

void CreateCampaignDialog::chooseSender(qint64 accountId)
{
    m_selectedSenderId = accountId;
    renderSenderStep();
    renderSummaryStep();
}

void CreateCampaignDialog::updateActiveRecipients()
{
    m_activeRecipientsCount = m_counts.of(m_recipientsMode).valid;
}

QCoro::Task<> CreateCampaignDialog::calculateRecipients()
{
    QPointer<CreateCampaignDialog> self(this);
    const std::shared_ptr<CampaignLaunchSource> launcher = m_tools.launcher;
    CampaignAudience audience = m_audience;
    RecipientCounts counts;
    try {
        QCoro::Task<RecipientCounts> counting = launcher->countRecipients(std::move(audience));
        counts = co_await std::move(counting);
    } catch (const std::exception &error) {
        // The counts stay 0, so a launch is refused until the wizard is opened again.
        Log::dev(QStringLiteral("Counting the campaign's recipients: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    m_counts = counts;
    m_isCalculatingRecipients = false;
    updateActiveRecipients();
    renderSummaryStep();
}

void CreateCampaignDialog::loadCampaignGroups()
{
    try {
        m_campaignGroups = m_tools.launcher->campaignGroups();
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Reading the campaign groups: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> CreateCampaignDialog::launchCampaign(std::optional<QDateTime> scheduledAt)
{
    // A second press that arrives before the progress view replaced the buttons.
    if (m_launchRequested)
        co_return;
    m_launchRequested = true;
    QPointer<CreateCampaignDialog> self(this);
    const auto release = qScopeGuard([self] {
        if (self)
            self->m_launchRequested = false;
    });

    CampaignLaunchRequest request;
    request.name = m_nameField->text().trimmed();
    request.subject = m_selectedMessage ? m_selectedMessage->subject.trimmed() : QString();
    request.html = m_messageHtml;
    updateActiveRecipients();
    m_nameError = request.name.isEmpty();
    m_messageError = !m_selectedMessage;
    m_senderError = m_selectedSenderId ? std::nullopt : std::optional(I18n::tr(QStringLiteral("Selezionare un mittente")));
    m_recipientsError = m_activeRecipientsCount == 0
        ? std::optional(I18n::tr(QStringLiteral("Nessun destinatario (Opt-in richiesto)")))
        : std::nullopt;
    if (m_nameError || m_messageError) {
        setStep(Step::message);
        co_return;
    }
    if (m_senderError) {
        setStep(Step::sender);
        co_return;
    }
    if (m_recipientsError) {
        render();
        co_return;
    }
    if (const std::optional<QString> refusal = m_tools.launcher->inlineImagesRefusal(m_selectedSenderId, request.html)) {
        setStep(Step::sender);
        QWidget *context = this;
        QString reason = *refusal;
        co_await showInlineImagesBlockedDialog(context, std::move(reason));
        co_return;
    }

    request.senderId = *m_selectedSenderId;
    if (m_groupChoice == kNewGroup) {
        const QString groupName = m_groupName->text().trimmed();
        if (!groupName.isEmpty())
            request.newGroupName = groupName;
    } else {
        request.groupId = m_groupChoice;
    }
    request.trackReads = m_trackReads;
    request.trackClicks = m_trackClicks;
    request.trackingOnlyWithConsent = m_trackingOnlyWithConsent;
    request.mode = m_recipientsMode;
    request.audience = m_audience;
    request.scheduledAt = scheduledAt;
    request.now = m_tools.now();
    m_isLaunching = true;
    render();

    // The launch goes on to its end even when the wizard is closed meanwhile.
    const std::shared_ptr<CampaignLaunchSource> launcher = m_tools.launcher;
    CampaignLaunchResult result;
    try {
        QCoro::Task<CampaignLaunchResult> launching = launcher->launch(std::move(request));
        result = co_await std::move(launching);
    } catch (...) {
        const QString reason = AppException::textOf(std::current_exception());
        if (self) {
            m_isLaunching = false;
            render();
        }
        AppNotify::error(I18n::tr(QStringLiteral("Impossibile creare la campagna: {error}"), {{QStringLiteral("error"), reason}}));
        co_return;
    }
    if (!result.campaignId) {
        if (self) {
            m_isLaunching = false;
            m_recipientsError = I18n::tr(QStringLiteral(
                "Nessun destinatario valido per l'invio (controlla Opt-in, Block List e Nuove Rimozioni)"));
            render();
        }
        co_return;
    }
    if (scheduledAt)
        AppNotify::success(I18n::tr(QStringLiteral("Campagna programmata per il {date}."),
                                    {{QStringLiteral("date"), Scheduling::formatDateTime(*scheduledAt)}}));
    if (self)
        self->accept();
}

void CreateCampaignDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_isLaunching) {
        event->accept();
        return;
    }
    CustomAlertDialog::keyPressEvent(event);
}
