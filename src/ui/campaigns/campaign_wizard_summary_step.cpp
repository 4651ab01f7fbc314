// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaign_wizard_summary_step.h"

#include "core/l10n/i18n.h"
#include "ui/campaigns/campaign_wizard_parts.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Mode = CampaignRecipientsMode;

// Builds and redraws the last check before a campaign is sent. The constructor creates the cards
// once and turns clicks into signals; render() then writes a whole Look into them, so nothing is
// shown from the caller's state until it runs. The order of this array ties three things together:
// the texts in the constructor, the rows in m_recipientRows and the counts read in render(). A new
// mode has to take the same position in each.
const std::array<Mode, 3> kModes{Mode::wholeFolder, Mode::selectedInFolder, Mode::selectedInDatabase};

}

// The folder name is used here for the option texts and not kept, so another folder needs a new
// step. Everything that can change later is left blank for render() to fill.
CampaignWizardSummaryStep::CampaignWizardSummaryStep(const std::optional<QString> &folderName, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);
    column->addWidget(plainLabel(I18n::tr(QStringLiteral("Controlla i dati prima di procedere con l'invio."))));

    auto *firstRow = new QHBoxLayout;
    firstRow->setSpacing(12);
    auto *recipients = new QWidget;
    auto *recipientColumn = new QVBoxLayout(recipients);
    recipientColumn->setContentsMargins(0, 0, 0, 0);
    // The spinner row and the option rows share one column and take turns: render() shows the
    // spinner while the recipients are being counted and the options afterwards.
    m_countingRow = new QWidget;
    auto *counting = new QHBoxLayout(m_countingRow);
    counting->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new BusySpinner;
    spinner->setFixedSize(18, 18);
    counting->addWidget(spinner);
    counting->addWidget(plainLabel(I18n::tr(QStringLiteral("Calcolo destinatari..."))), 1);
    recipientColumn->addWidget(m_countingRow);
    const bool named = folderName.has_value();
    const QString folder = folderName.value_or(QString());
    // In the order of kModes. With the folder "Clienti" the first two subtitles name it; without a
    // folder they speak of all valid contacts and of the current view. The third covers the whole
    // database, so it reads the same either way.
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
        // The mode is captured by value, since `i` and `mode` are gone by the time a row is
        // tapped.
        connect(row, &CampaignOptionRow::chosen, this, [this, mode] { Q_EMIT recipientsModeChosen(mode); });
        m_recipientRows << row;
        recipientColumn->addWidget(row);
    }
    recipientColumn->addStretch(1);
    // The recipients card and the right column both get stretch 1, so they share the width evenly.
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
    // The two chips are the two answers to one question, sent as true or false. `clicked` comes
    // from the user and not from setChecked(), so render() can set the chips without sending a
    // choice back.
    connect(m_consentOnly, &QPushButton::clicked, this, [this] { Q_EMIT trackingReachChosen(true); });
    connect(m_toAll, &QPushButton::clicked, this, [this] { Q_EMIT trackingReachChosen(false); });
    toggle->addWidget(m_consentOnly);
    toggle->addWidget(m_toAll);
    toggle->addStretch(1);
    pixelColumn->addLayout(toggle);
    m_pixelCaption = plainLabel();
    m_pixelCaption->setStyleSheet(colorStyle(AppColors::mutedText));
    pixelColumn->addWidget(m_pixelCaption);
    rightColumn->addWidget(campaignSummaryCard(I18n::tr(QStringLiteral("Tracciamento Aperture (Pixel)")), pixel));
    rightColumn->addStretch(1);
    firstRow->addLayout(rightColumn, 1);
    column->addLayout(firstRow);

    // Sits between the two rows of cards, and takes up no room while render() keeps it hidden.
    m_summaryError = boldLabel();
    m_summaryError->setObjectName(QStringLiteral("recipientsError"));
    m_summaryError->setStyleSheet(colorStyle(AppColors::danger));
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
    // `activated` fires on a user's pick, not when items are added or the index is set in code.
    // With currentIndexChanged, each refill in render() would report choices nobody made.
    connect(m_groupBox, &QComboBox::activated, this, [this](int index) {
        // The first entry carries no data, so its invalid QVariant becomes an unset choice. Other
        // entries give their number: a group's id, or newGroup for the last one.
        const QVariant value = m_groupBox->itemData(index);
        Q_EMIT groupChosen(value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt);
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
}

// Redraws every card from `look`, with no comparison to what was shown before. The text typed for
// a new group's name is the exception: it is not part of Look and is left as it stands.
void CampaignWizardSummaryStep::render(const Look &look)
{
    m_countingRow->setVisible(look.calculatingRecipients);
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        CampaignOptionRow *row = m_recipientRows[int(i)];
        const RecipientCount &count = look.counts.of(kModes[i]);
        const bool chosen = look.recipientsMode == kModes[i];
        row->setVisible(!look.calculatingRecipients);
        // The mark follows `look` and not the last tap, so the caller's mode decides which row is
        // framed.
        row->setChosen(chosen);
        row->setBadge(QString::number(count.valid));
        // The exclusions are told on the chosen row alone, and just when there are some. With 120
        // valid and 5 excluded, the badge reads 120 and the note says 5; an empty text takes the
        // note away.
        row->setNote(chosen && count.excluded > 0
                         ? I18n::tr(QStringLiteral("({count} esclusi: opt-out, Block List o Nuove Rimozioni)"),
                                    {{QStringLiteral("count"), QString::number(count.excluded)}})
                         : QString());
    }

    const std::optional<SenderAccountModel> &sender = look.sender;
    m_summarySenderName->setText(sender ? sender->nomeConfigurazione : I18n::tr(QStringLiteral("Nessuno")));
    m_summarySenderAddress->setText(sender ? sender->emailMittente : QString());
    // Hidden without a sender, so a pixmap left from an earlier render is not seen.
    m_summarySenderIcon->setVisible(sender.has_value());
    if (sender) {
        // Drawn for the screen's pixel ratio, so the 28-pixel glyph stays sharp on high-density
        // displays.
        m_summarySenderIcon->setPixmap(AppIcons::pixmap(senderKindGlyph(sender->tipoConnessione),
                                                        AppTheme::color(AppColors::glyph, this), 28, devicePixelRatioF()));
        m_summarySenderIcon->setToolTip(I18n::tr(QStringLiteral("Connessione: {type}"),
                                                 {{QStringLiteral("type"), sender->tipoConnessione}}));
    }

    m_consentOnly->setChecked(look.trackingOnlyWithConsent);
    m_toAll->setChecked(!look.trackingOnlyWithConsent);
    m_pixelCaption->setText(
        look.trackingOnlyWithConsent
            ? I18n::tr(QStringLiteral("Pixel iniettato solo se il flag \"Tracking\" è attivo (conforme Privacy)."))
            : I18n::tr(QStringLiteral("Pixel iniettato a tutti i destinatari inviati nella campagna.")));

    m_summaryError->setText(look.recipientsError.value_or(QString()));
    m_summaryError->setVisible(look.recipientsError.has_value());

    // `look.message` may be unset, so both texts fall back to empty ones. A missing message gets
    // its own wording, while an empty subject reads the same whether the message is missing or has
    // none.
    const QString name = look.message ? look.message->name : QString();
    const QString subject = look.message ? look.message->subject : QString();
    m_summaryMessage->setText(I18n::tr(QStringLiteral("Messaggio: {name}"),
                                       {{QStringLiteral("name"), look.message ? name
                                                                              : I18n::tr(QStringLiteral("(Non selezionato)"))}}));
    m_summarySubject->setText(I18n::tr(QStringLiteral("Oggetto: {subject}"),
                                       {{QStringLiteral("subject"),
                                         subject.isEmpty() ? I18n::tr(QStringLiteral("(Nessun oggetto)")) : subject}}));
    m_summarySize->setText(I18n::tr(QStringLiteral("Dimensione HTML: {count} caratteri"),
                                    {{QStringLiteral("count"), QString::number(look.htmlSize)}}));

    // Refilled from scratch each time, which also drops the current index; it is set again below
    // from `look.groupChoice`.
    m_groupBox->clear();
    m_groupBox->addItem(I18n::tr(QStringLiteral("Nessun gruppo (Campagna singola)")));
    for (const CampaignGroupRow &group : look.groups)
        m_groupBox->addItem(group.nome.value_or(I18n::tr(QStringLiteral("Gruppo"))), group.id);
    // Kept as the last entry, since the next line colours the item at count() - 1. The cast stores
    // the number as the same type that findData() is asked for below.
    m_groupBox->addItem(I18n::tr(QStringLiteral("+ Crea nuovo gruppo...")), qlonglong(newGroup));
    m_groupBox->setItemData(m_groupBox->count() - 1, AppTheme::color(AppColors::confirm), Qt::ForegroundRole);
    // With groups 4 and 9 the entries hold nothing, 4, 9 and -1, so choice 9 gives index 2 and
    // newGroup gives 3. A group that is no longer listed gives -1, which the max() turns into 0,
    // the entry for no group.
    const int chosen = look.groupChoice ? m_groupBox->findData(qlonglong(*look.groupChoice)) : 0;
    m_groupBox->setCurrentIndex(std::max(chosen, 0));
    m_groupName->setVisible(look.groupChoice == newGroup);
}
