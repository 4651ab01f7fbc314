// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/edit_campaign_dialog.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/iso_dates.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/mail/email_html_generator.h"
#include "ui/preview/email_preview_card.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/app_notify.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// Keeps a draft of a campaign's changes in memory and writes it in one go when the user saves. The
// constructor reads the campaign's body, the sender accounts and the saved messages from the
// source, then draws the list and the preview. Choosing a saved message, or going back to the
// campaign's own, replaces the draft body and usually the subject, and both redraw the two panes
// from that state. Saving gathers the fields and the body into one CampaignEdit, writes it, closes
// the dialog and only then awaits the caller's callback.
constexpr int kMessageRole = Qt::UserRole + 1;

// Gives an empty string both for a missing date and for one that cannot be parsed, so renderList
// needs a single test to leave the date line out. A value parsed as 5 March 2024, 14:07 reads
// "05/03/2024 14:07".
QString shortDate(const std::optional<QString> &stored)
{
    const std::optional<QDateTime> when = stored ? IsoDates::parse(*stored) : std::nullopt;
    return when ? when->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

// The field has no parent yet; the layout that takes it gives it one. The placeholder doubles as
// the tooltip because it vanishes once there is text, which would leave a filled field without a
// name.
QLineEdit *field(const QString &placeholder, Glyph glyph)
{
    auto *line = new QLineEdit;
    line->setPlaceholderText(placeholder);
    line->setToolTip(placeholder);
    line->setMinimumHeight(38);
    line->addAction(AppIcons::icon(glyph, AppTheme::color(AppColors::fieldGlyph), 18), QLineEdit::LeadingPosition);
    return line;
}

}

// The initialisers lean on the order in which the class declares its members: m_campaign and
// m_source are filled by moving, and the sender id and the body are then read through those
// members, since the parameters have been emptied. An exception from messageHtml is not caught
// here and leaves the constructor.
EditCampaignDialog::EditCampaignDialog(CampaignDetails campaign, std::function<QCoro::Task<>()> onSaved, Tools tools,
                                       QWidget *parent)
    : CustomAlertDialog(
          [] {
              CustomAlertDialog::Inputs frame;
              frame.icon = AppIcons::icon(Glyph::pencil, AppTheme::onHeaderColor(), 24);
              frame.title = I18n::tr(QStringLiteral("Modifica Campagna in Corso"));
              frame.subtitle = I18n::tr(QStringLiteral("Aggiorna nome, oggetto o seleziona un messaggio salvato con anteprima grafica"));
              frame.maxWidth = 960;
              return frame;
          }(),
          parent)
    , m_campaign(std::move(campaign))
    , m_onSaved(std::move(onSaved))
    , m_source(std::move(tools.source))
    , m_senderId(m_campaign.row.idMittente)
    , m_originalHtml(m_source->messageHtml(m_campaign.row.messaggioId))
    , m_html(m_originalHtml)
{
    setObjectName(QStringLiteral("editCampaignDialog"));
    auto *body = new QWidget;
    body->setMinimumSize(900, 540);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *fields = new QHBoxLayout;
    m_name = field(I18n::tr(QStringLiteral("Nome Campagna (Uso Interno)")), Glyph::megaphone);
    m_name->setObjectName(QStringLiteral("editName"));
    m_name->setText(m_campaign.row.nomeCampagna);
    m_subject = field(I18n::tr(QStringLiteral("Oggetto Email")), Glyph::mail);
    m_subject->setObjectName(QStringLiteral("editSubject"));
    m_subject->setText(m_campaign.row.oggetto);
    // The stretch factors 5 and 6 are also those of the panes below, so the name sits over the
    // message list and the subject over the preview.
    fields->addWidget(m_name, 5);
    fields->addWidget(m_subject, 6);
    column->addLayout(fields);

    m_sender = new QComboBox;
    m_sender->setObjectName(QStringLiteral("editSender"));
    m_sender->setMinimumHeight(36);
    m_sender->setToolTip(I18n::tr(QStringLiteral("Account mittente")));
    // A failed read leaves the box empty but the dialog usable: m_senderId still holds the
    // campaign's account, so a save passes on the same sender.
    try {
        m_senders = m_source->senderAccounts(m_senderId);
    } catch (...) {
        AppNotify::error(I18n::tr(QStringLiteral("Errore nel caricamento degli account: {error}"),
                                  {{QStringLiteral("error"), AppException::textOf(std::current_exception())}}));
    }
    // The account id travels as the item's data, which the handler below reads back. An unverified
    // account is marked with a warning sign but can still be chosen.
    for (const SenderChoice &account : m_senders)
        m_sender->addItem(AppIcons::icon(Glyph::send, AppTheme::color(AppColors::glyph), 16),
                          account.nomeConfigurazione + QStringLiteral(" <") + account.emailMittente + QLatin1Char('>')
                              + (account.verified ? QString() : QStringLiteral("  ⚠")),
                          account.id);
    // Qt selects the first item added to an empty box, so the index is set explicitly. An account
    // missing from the list gives -1, like a campaign without a sender: nothing appears selected,
    // while m_senderId stays as it was.
    m_sender->setCurrentIndex(m_senderId ? m_sender->findData(*m_senderId) : -1);
    // activated fires for a choice made by the user, not for setCurrentIndex, so filling the box
    // cannot overwrite m_senderId.
    connect(m_sender, &QComboBox::activated, this,
            [this](int index) { m_senderId = m_sender->itemData(index).toLongLong(); });
    column->addWidget(m_sender);

    auto *panes = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_search = field(I18n::tr(QStringLiteral("Cerca per nome o oggetto...")), Glyph::search);
    m_search->setObjectName(QStringLiteral("editSearch"));
    m_search->setClearButtonEnabled(true);
    // Typing filters the messages already held in m_messages; the source is not read again.
    connect(m_search, &QLineEdit::textChanged, this, [this] { renderList(); });
    left->addWidget(m_search);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("editMessages"));
    m_list->setWordWrap(true);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Rows are told apart by data and flags: a saved message carries an id, the campaign's own
        // row has none but is selectable, and the heading and the "nothing found" row have
        // neither. The id is copied out first, because both calls below rebuild the list and so
        // delete the clicked item.
        const QVariant id = item->data(kMessageRole);
        if (id.isValid())
            selectSavedMessage(id.toLongLong());
        else if (item->flags() & Qt::ItemIsSelectable)
            restoreOriginalCampaignMessage();
    });
    left->addWidget(m_list, 1);
    // Holds the heading's text for the list; never shown, and freed with the dialog.
    m_heading = new QLabel(this);
    m_heading->hide();
    panes->addLayout(left, 5);

    auto *right = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    m_previewTitle = new QLabel;
    m_previewTitle->setTextFormat(Qt::PlainText);
    bar->addWidget(m_previewTitle, 1);
    m_desktop = AppButtons::chip(QString());
    m_desktop->setIcon(AppIcons::icon(Glyph::desktop, AppTheme::color(AppColors::glyph), 16));
    m_desktop->setToolTip(I18n::tr(QStringLiteral("Vista Desktop")));
    m_phone = AppButtons::chip(QString());
    m_phone->setIcon(AppIcons::icon(Glyph::smartphone, AppTheme::color(AppColors::glyph), 16));
    m_phone->setToolTip(I18n::tr(QStringLiteral("Vista Smartphone")));
    // Both chips take their checked state from m_isMobile in renderPreview, so the two are never
    // marked together.
    connect(m_desktop, &QPushButton::clicked, this, [this] { m_isMobile = false; renderPreview(); });
    connect(m_phone, &QPushButton::clicked, this, [this] { m_isMobile = true; renderPreview(); });
    bar->addWidget(m_desktop);
    bar->addWidget(m_phone);
    right->addLayout(bar);
    m_previewStack = new QStackedWidget;
    m_preview = new EmailPreviewCard;
    // The order of adding fixes the page numbers renderPreview uses: 0 for the card, 1 for the "no
    // content" label.
    m_previewStack->addWidget(m_preview);
    auto *none = new QLabel(I18n::tr(QStringLiteral("Nessun contenuto disponibile per l'anteprima.")));
    none->setAlignment(Qt::AlignCenter);
    m_previewStack->addWidget(none);
    right->addWidget(m_previewStack, 1);
    panes->addLayout(right, 6);
    column->addLayout(panes, 1);
    setContent(body);

    m_cancel = addAction(cancelButton([this] { reject(); }, this));
    m_save = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Salva Modifiche")),
                                          AppIcons::icon(Glyph::save, AppTheme::onHeaderColor(), 18)));
    m_save->setObjectName(QStringLiteral("saveCampaignEdit"));
    connect(m_save, &QPushButton::clicked, this, [this] { saveChanges(); });

    // Without the saved messages the list shows just the campaign's own one, and name, subject and
    // sender can still be edited. The cause goes to the log, the user gets a general text.
    try {
        m_messages = m_source->savedMessages();
    } catch (...) {
        Log::dev(QStringLiteral("Reading the saved messages: ") + AppException::textOf(std::current_exception()));
        AppNotify::error(I18n::tr(QStringLiteral("Impossibile caricare i messaggi salvati.")));
    }
    // Last, because both need the widgets and the messages set up above.
    renderList();
    renderPreview();
}

// The arguments are taken by value so that they live in the coroutine while the dialog is open.
// The result does not tell a save from a cancel; the caller learns of a save through onSaved.
QCoro::Task<> EditCampaignDialog::ask(CampaignDetails campaign, std::function<QCoro::Task<>()> onSaved, Tools tools,
                                      QWidget *parent)
{
    DialogHandle dialog(new EditCampaignDialog(std::move(campaign), std::move(onSaved), tools,
                                               parent ? parent->window() : nullptr));
    co_await dialog->run();
}

// Rebuilds the rows from m_messages, the search text and m_selectedId. The campaign's own message
// stays first whatever the query, and bold accent text marks the one in use. Filtering does not
// touch the selection: a chosen message hidden by the search is still the one a save takes.
void EditCampaignDialog::renderList()
{
    // Trimmed and lowered like the texts it is compared with, so " PROMO " finds "Promo di
    // maggio".
    const QString query = m_search->text().trimmed().toLower();
    m_list->clear();
    auto *own = new QListWidgetItem(I18n::tr(QStringLiteral("Messaggio Attuale della Campagna")) + QLatin1Char('\n')
                                    + I18n::tr(QStringLiteral("Oggetto: {subject}"),
                                               {{QStringLiteral("subject"), m_campaign.row.oggetto}}));
    QFont font = own->font();
    font.setBold(!m_selectedId);
    own->setFont(font);
    if (!m_selectedId)
        own->setForeground(AppTheme::accentColor());
    m_list->addItem(own);
    // Collected before any row is added, because the heading above them shows the count: 3 matches
    // out of 12 messages give 3.
    QList<SavedMessageChoice> shown;
    for (const SavedMessageChoice &message : m_messages)
        if (query.isEmpty() || message.nome.toLower().contains(query) || message.oggetto.value_or(QString()).toLower().contains(query))
            shown << message;
    m_heading->setText(I18n::tr(QStringLiteral("MESSAGGI SALVATI ({count})"), {{QStringLiteral("count"), QString::number(shown.size())}}));
    auto *heading = new QListWidgetItem(m_heading->text());
    heading->setFlags(Qt::NoItemFlags);
    QFont small = heading->font();
    small.setBold(true);
    heading->setFont(small);
    m_list->addItem(heading);
    if (shown.isEmpty()) {
        auto *empty = new QListWidgetItem(I18n::tr(QStringLiteral("Nessun messaggio salvato trovato.")));
        empty->setFlags(Qt::NoItemFlags);
        m_list->addItem(empty);
    }
    for (const SavedMessageChoice &message : shown) {
        QString text = message.nome + QLatin1Char('\n')
            + I18n::tr(QStringLiteral("Oggetto: {subject}"), {{QStringLiteral("subject"), message.oggetto.value_or(QString())}});
        const QString changed = shortDate(message.dataModifica);
        if (!changed.isEmpty())
            text += QLatin1Char('\n') + I18n::tr(QStringLiteral("Modificato: {date}"), {{QStringLiteral("date"), changed}});
        auto *item = new QListWidgetItem(text);
        item->setData(kMessageRole, message.id);
        // An empty optional equals no id, so no saved message is marked while the campaign's own
        // one is in use.
        if (m_selectedId == message.id) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setForeground(AppTheme::accentColor());
        }
        m_list->addItem(item);
    }
}

void EditCampaignDialog::renderPreview()
{
    m_previewTitle->setText(m_selectedId ? I18n::tr(QStringLiteral("Anteprima: Messaggio Selezionato"))
                                         : I18n::tr(QStringLiteral("Anteprima: Messaggio Attuale")));
    m_desktop->setChecked(!m_isMobile);
    m_phone->setChecked(m_isMobile);
    // A body of nothing but white space counts as blank. The early return leaves the card's last
    // rendering in place, hidden behind the label.
    const bool blank = m_html.trimmed().isEmpty();
    m_previewStack->setCurrentIndex(blank ? 1 : 0);
    if (blank)
        return;
    EmailPreviewCard::Inputs inputs;
    inputs.html = m_html;
    inputs.documentJson = m_json;
    inputs.isMobile = m_isMobile;
    inputs.padding = QMargins(12, 16, 12, 16);
    m_preview->render(inputs);
}

// The database answers at once, so the latest choice is always the one applied.
void EditCampaignDialog::selectSavedMessage(qint64 messageId)
{
    // Clicking the chosen message again changes nothing, so a subject edited after the choice is
    // kept.
    if (m_selectedId == messageId)
        return;
    // Read and built before anything changes: a failure, or a saved message deleted meanwhile,
    // keeps the message shown before, so a save never writes an empty or half-taken body.
    std::optional<QString> json;
    QString html;
    std::optional<QString> subject;
    try {
        const std::optional<CampaignMessageChoice> content = m_source->savedMessage(messageId);
        if (!content)
            throw AppException(I18n::tr(QStringLiteral("Errore caricamento")));
        json = content->json;
        // The JSON document comes first and the HTML is built from it; the stored HTML serves when
        // there is no JSON or when building gives nothing.
        if (json && !json->isEmpty())
            html = EmailHtmlGenerator::buildHtmlFromJson(*json);
        if (html.isEmpty())
            html = content->html;
        subject = content->subject;
    } catch (...) {
        Log::dev(QStringLiteral("Reading a saved message: ") + AppException::textOf(std::current_exception()));
        AppNotify::error(I18n::tr(QStringLiteral("Errore caricamento")));
        return;
    }
    m_selectedId = messageId;
    m_json = std::move(json);
    m_html = std::move(html);
    // A saved message without a subject leaves the field's text alone.
    if (subject && !subject->isEmpty())
        m_subject->setText(*subject);
    renderList();
    renderPreview();
}

// Needs no read, since the body was kept from the opening. A subject typed meanwhile is replaced
// by the campaign's, even if its own message was already in use; name and sender stay as edited.
void EditCampaignDialog::restoreOriginalCampaignMessage()
{
    m_selectedId.reset();
    m_html = m_originalHtml;
    m_json.reset();
    m_subject->setText(m_campaign.row.oggetto);
    renderList();
    renderPreview();
}

QCoro::Task<> EditCampaignDialog::saveChanges()
{
    // Set before the write and cleared only when it fails, so after a successful save a further
    // press writes nothing.
    if (m_saving)
        co_return;
    CampaignEdit edit;
    edit.campaignId = m_campaign.row.id;
    // Stays the id of the campaign's own message even after a saved one was chosen: the choice
    // supplies a body and a subject, not a new link.
    edit.messageId = m_campaign.row.messaggioId;
    edit.name = m_name->text().trimmed();
    edit.subject = m_subject->text().trimmed();
    edit.html = m_html;
    edit.senderId = m_senderId;
    // Both checks come before the buttons are locked, so returning here leaves the dialog ready
    // for another try. The texts are trimmed, so spaces alone count as empty.
    if (edit.name.isEmpty()) {
        AppNotify::error(I18n::tr(QStringLiteral("Inserisci il nome della campagna")));
        co_return;
    }
    if (edit.subject.isEmpty()) {
        AppNotify::error(I18n::tr(QStringLiteral("Inserisci l'oggetto dell'email")));
        co_return;
    }
    m_saving = true;
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    try {
        m_source->saveEdit(edit);
    } catch (...) {
        // Unlocks the dialog with the fields untouched, so the user can try again.
        m_saving = false;
        m_save->setEnabled(true);
        m_cancel->setEnabled(true);
        AppNotify::error(I18n::tr(QStringLiteral("Errore durante il salvataggio: {error}"),
                                  {{QStringLiteral("error"), AppException::textOf(std::current_exception())}}));
        co_return;
    }
    // Copied into the coroutine before accept(), because the dialog may be gone once it has
    // closed; no member is used from here on. An empty callback is allowed and skipped.
    auto saved = m_onSaved;
    accept();
    AppNotify::success(I18n::tr(QStringLiteral("Campagna e messaggio aggiornati con successo")));
    if (saved)
        co_await saved();
}
