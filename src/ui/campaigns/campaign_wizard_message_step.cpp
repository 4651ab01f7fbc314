// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaign_wizard_message_step.h"

#include "core/l10n/i18n.h"
#include "ui/campaigns/campaign_wizard_parts.h"
#include "ui/preview/email_preview_card.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

}

// Builds the wizard's message step once and from then on only adjusts it: the constructor creates
// each widget, and render sets texts, colours and visibility from a Look. The step keeps no
// message, error or preview state of its own; user actions leave as signals, and the owner answers
// with a new render. The owner should render once before showing the step, as the name error is
// not hidden here and the texts of the prompt and subject are still blank. The typed name is read
// through nameField(), while the tracking switches hold their own state and report changes.
CampaignWizardMessageStep::CampaignWizardMessageStep(bool trackReads, bool trackClicks, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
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
    // textEdited reports only the user's typing. Text the owner sets through nameField() does not
    // come back as nameEdited.
    connect(m_nameField, &QLineEdit::textEdited, this, &CampaignWizardMessageStep::nameEdited);
    nameColumn->addWidget(m_nameField);
    m_nameErrorLabel = plainLabel(I18n::tr(QStringLiteral("Campo obbligatorio")));
    m_nameErrorLabel->setStyleSheet(colorStyle(AppColors::danger));
    nameColumn->addWidget(m_nameErrorLabel);
    nameRow->addLayout(nameColumn, 1);
    m_chooseButton = AppButtons::outlined(I18n::tr(QStringLiteral("Scegli Messaggio")),
                                          AppIcons::icon(Glyph::folderOpen, AppTheme::color(AppColors::glyph), 18));
    m_chooseButton->setObjectName(QStringLiteral("chooseMessage"));
    m_chooseButton->setMinimumHeight(38);
    connect(m_chooseButton, &QPushButton::clicked, this, &CampaignWizardMessageStep::chooseMessageRequested);
    nameRow->addWidget(m_chooseButton, 0, Qt::AlignTop | Qt::AlignRight);
    // Item 0 of the row is the name column and item 1 the button, so a widget inserted before the
    // button would shift this index. The call replaces the alignment given to addWidget and sets
    // the button at the bottom of the row.
    nameRow->itemAt(1)->setAlignment(Qt::AlignBottom);
    column->addLayout(nameRow);

    // The order in which the two pages are added matters: render selects them by index, 0 for the
    // prompt and 1 for the chosen message.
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
    // The same signal as the button beside the name, so the owner has one path for choosing a
    // message.
    connect(choose, &QPushButton::clicked, this, &CampaignWizardMessageStep::chooseMessageRequested);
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
    // A click only asks for a width. Which chip is checked follows from mobilePreview in the next
    // render, so the owner has to answer previewWidthChosen with one.
    connect(m_desktopToggle, &QPushButton::clicked, this, [this] { Q_EMIT previewWidthChosen(false); });
    connect(m_phoneToggle, &QPushButton::clicked, this, [this] { Q_EMIT previewWidthChosen(true); });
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
    // Builds one switch with its caption below it. The box comes in by reference to the member
    // pointer, so the new check box is stored there, and `toggled` is the signal of this class
    // that passes its changes on.
    auto addSwitch = [&](QCheckBox *&box, const QString &label, const QString &line, bool checked,
                         void (CampaignWizardMessageStep::*toggled)(bool)) {
        auto *cell = new QVBoxLayout;
        box = new QCheckBox(label);
        // Set before the connect below, so the starting value is not announced as if the user had
        // changed it.
        box->setChecked(checked);
        connect(box, &QCheckBox::toggled, this, toggled);
        cell->addWidget(box);
        QLabel *caption = plainLabel(line);
        caption->setStyleSheet(colorStyle(AppColors::mutedText));
        cell->addWidget(caption);
        switchRow->addLayout(cell, 1);
    };
    addSwitch(m_trackReadsSwitch, I18n::tr(QStringLiteral("Tracciamento letture")),
              I18n::tr(QStringLiteral("Inserisce un pixel invisibile per scoprire chi apre l'email")), trackReads,
              &CampaignWizardMessageStep::trackReadsToggled);
    addSwitch(m_trackClicksSwitch, I18n::tr(QStringLiteral("Tracciamento click")),
              I18n::tr(QStringLiteral("Riscrive i link per tracciare chi ci clicca sopra")), trackClicks,
              &CampaignWizardMessageStep::trackClicksToggled);
    column->addWidget(switches);
}

// Changes the existing widgets instead of rebuilding them, so the name field keeps its text,
// cursor and focus while the user types. The name and the tracking switches are not touched here.
void CampaignWizardMessageStep::render(const Look &look)
{
    m_nameErrorLabel->setVisible(look.nameError);
    m_chooseButton->setText(look.message ? I18n::tr(QStringLiteral("Cambia Messaggio"))
                                         : I18n::tr(QStringLiteral("Scegli Messaggio")));
    m_messageArea->setCurrentIndex(look.message ? 1 : 0);
    // An error turns the frame of the prompt to the danger colour and widens it from 1px to 2px.
    // The colours are read anew on each call, so a render after a theme change brings them up to
    // date.
    const QColor frame = look.messageError ? AppTheme::color(AppColors::danger) : AppTheme::borderColor(this);
    m_emptyMessage->setStyleSheet(QStringLiteral("#noMessageBox { border: %1px solid %2; border-radius: 12px; }")
                                      .arg(look.messageError ? 2 : 1)
                                      .arg(AppTheme::css(frame)));
    m_emptyMessageIcon->setVisible(look.messageError);
    // Drawn for the current device pixel ratio, so the icon stays sharp when the window has moved
    // to another screen and is rendered again.
    m_emptyMessageIcon->setPixmap(AppIcons::pixmap(Glyph::warning, AppTheme::color(AppColors::danger), 32, devicePixelRatioF()));
    m_emptyMessageText->setText(look.messageError
                                    ? I18n::tr(QStringLiteral("Seleziona un messaggio per poter proseguire con l'invio"))
                                    : I18n::tr(QStringLiteral("Nessun messaggio selezionato da inviare")));
    m_emptyMessageText->setStyleSheet(look.messageError ? colorStyle(AppColors::danger) : QString());
    // Everything below reads look.message, which is empty here. The other page keeps its old
    // subject and preview, unseen because the stack shows the prompt.
    if (!look.message)
        return;
    // A subject made only of spaces counts as none: "  " is trimmed to nothing, and the line shows
    // the placeholder in muted italics.
    const QString subject = look.message->subject.trimmed();
    m_subjectLine->setText(I18n::tr(QStringLiteral("Oggetto: "))
                           + (subject.isEmpty() ? I18n::tr(QStringLiteral("(Nessun oggetto impostato per questa email)"))
                                                : subject));
    // The font rule can be appended directly because colorStyle ends its rule with a semicolon.
    m_subjectLine->setStyleSheet(subject.isEmpty() ? colorStyle(AppColors::mutedText) + QStringLiteral("font-style: italic;")
                                                   : QString());
    m_desktopToggle->setChecked(!look.mobilePreview);
    m_phoneToggle->setChecked(look.mobilePreview);
    EmailPreviewCard::Inputs preview;
    preview.html = look.html;
    // The document is handed over only when the message has one; otherwise the preview's field
    // keeps its default and the html stands alone.
    if (!look.message->json.isEmpty())
        preview.documentJson = look.message->json;
    preview.isMobile = look.mobilePreview;
    m_preview->render(preview);
}
