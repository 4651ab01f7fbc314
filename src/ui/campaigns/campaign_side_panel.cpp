// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaign_side_panel.h"

#include "core/campaigns/campaign_status.h"
#include "core/constants/send_states.h"
#include "core/foundation/clock.h"
#include "core/foundation/iso_dates.h"
#include "core/l10n/i18n.h"
#include "core/services/scheduling_types.h"
#include "ui/campaigns/campaign_cards.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// A figure of a side panel: the label in small bold letters, the value large in the colour.
QFrame *statCard(const QString &label, int value, QRgb color)
{
    auto *card = new QFrame;
    // The style sheet below selects by this name, so the tint and border stay on the frame and do
    // not spread to the labels inside it.
    card->setObjectName(QStringLiteral("statCard"));
    // The background is the figure's own colour at alpha 24 of 255, about a tenth opaque, while
    // the border and the number use it in full.
    QColor tint = AppTheme::color(color);
    tint.setAlpha(24);
    card->setStyleSheet(QStringLiteral("#statCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(AppTheme::css(tint), AppTheme::css(AppTheme::color(color))));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(10, 8, 10, 8);
    QLabel *caption = campaignTextLabel(label, false);
    QFont small = caption->font();
    small.setBold(true);
    small.setPixelSize(11);
    caption->setFont(small);
    column->addWidget(caption);
    QLabel *number = campaignTextLabel(QString::number(value), false);
    number->setObjectName(QStringLiteral("statValue"));
    QFont large = number->font();
    large.setBold(true);
    large.setPixelSize(26);
    number->setFont(large);
    number->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(color))));
    column->addWidget(number);
    return card;
}

// The values must come in the order sent, opened, clicked, failed: they are matched to the
// captions and colours below by index alone, so a swapped pair would compile and show under the
// wrong heading. Both panel builders pass their totals this way.
QWidget *statCards(const std::array<int, 4> &values, bool narrow)
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const std::array<std::pair<QString, QRgb>, 4> cards{{
        {I18n::tr(QStringLiteral("Inviate")), AppColors::campaignDone},
        {I18n::tr(QStringLiteral("Letture")), AppColors::campaignOpens},
        {I18n::tr(QStringLiteral("Click (CTR)")), AppColors::campaignClicks},
        {I18n::tr(QStringLiteral("Fallite")), AppColors::danger},
    }};
    // Narrow gives two rows of two, wide one row of four. Card 2 (clicks) lands at row 2 / 2 = 1,
    // column 2 % 2 = 0 when narrow, and at row 0, column 2 when wide.
    for (int i = 0; i < 4; ++i)
        grid->addWidget(statCard(cards[i].first, values[i], cards[i].second), narrow ? i / 2 : 0, narrow ? i % 2 : i);
    return box;
}

// Gives a button its name and common size without connecting it or placing it. addPanelAction
// builds on this; the report buttons call it directly and do their own connecting.
QPushButton *panelAction(const QString &name, QPushButton *button)
{
    button->setObjectName(name);
    button->setMinimumHeight(36);
    // The buttons fill the panel and centre their text: the theme's wide side padding only cut
    // the longest label ("Sciogli Gruppo (Torna a Campagne Singole)") on a 350-wide panel.
    button->setStyleSheet(QStringLiteral("padding-left: 6px; padding-right: 6px;"));
    return button;
}

// A button of the side panel, added to `column`: a click runs `onClick` (a signal of the panel,
// or a function) on `panel`.
template<typename OnClick>
QPushButton *addPanelAction(QVBoxLayout *column, const QString &name, QPushButton *button, CampaignSidePanel *panel,
                            OnClick onClick)
{
    // The panel is the context object of the connection, so a function passed as `onClick` is no
    // longer called once the panel is destroyed. Adding the button to the column, which already
    // belongs to a widget, gives it its parent.
    panelAction(name, button);
    QObject::connect(button, &QPushButton::clicked, panel, onClick);
    column->addWidget(button);
    return button;
}

// Two overloads because the palette holds both plain QRgb values and ThemedColor entries; each is
// resolved by AppTheme::color and drawn at the same size of 18.
QIcon glyphIcon(Glyph glyph, QRgb color)
{
    return AppIcons::icon(glyph, AppTheme::color(color), 18);
}

QIcon glyphIcon(Glyph glyph, const ThemedColor &color)
{
    return AppIcons::icon(glyph, AppTheme::color(color), 18);
}

}

// Only the empty frame and its layout are made here, and it stays hidden until a render call
// brings a campaign or a group. The clock is kept by reference and must outlive the panel.
CampaignSidePanel::CampaignSidePanel(Clock &clock, Offers offers, QWidget *parent)
    : QFrame(parent)
    , m_clock(clock)
    , m_offers(offers)
{
    setObjectName(QStringLiteral("campaignSidePanel"));
    setProperty("card", true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

// Nothing is updated in place: each call drops the old content and builds new widgets, so pointers
// taken from buttons() or title() are good only until the next call. The caller has to render
// again whenever the details or the sync flags change.
void CampaignSidePanel::render(const std::optional<CampaignDetails> &campaign, const std::optional<GroupDetails> &group,
                               const Look &look)
{
    // deleteLater rather than delete, because a render may be set off by a click on one of the old
    // panel's own buttons, which is then still emitting its signal. The old content lives on until
    // the event loop runs, so it is hidden at once to leave the layout's space to the new one.
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    // The QPointers would turn null only when the old buttons are really deleted, which is later,
    // and m_title is a plain pointer that would dangle. Both are cleared now so the accessors
    // never hand out widgets of the dropped panel.
    m_buttons = {};
    m_title = nullptr;
    // With neither open the frame hides, no builder runs and m_panel stays null, which is why the
    // last step tests it.
    setVisible(campaign || group);
    setFixedWidth(look.narrow ? 350 : 520);
    if (campaign)
        m_panel = buildCampaignPanel(*campaign, look);
    else if (group)
        m_panel = buildGroupPanel(*group, look);
    if (m_panel)
        m_layout->addWidget(m_panel);
}

// Remembers the new title for title(), so each builder calls it once. The key keeps the two kinds
// apart: campaign 7 gets "detail_7" and group 7 gets "group_detail_7", though their ids are equal.
CampaignTitle *CampaignSidePanel::makeTitle(const QString &key, const QString &name, bool isGroup)
{
    m_title = new CampaignTitle(key, true, isGroup);
    m_title->setName(name);
    return m_title;
}

// The returned layout has no parent yet; the caller's addLayout takes ownership of it and moves
// the widgets into the panel body. The glyph is optional: the group panel passes a folder, the
// campaign panel none.
QHBoxLayout *CampaignSidePanel::panelHeader(std::optional<AppIcons::Glyph> glyph, const QString &text)
{
    auto *header = new QHBoxLayout;
    if (glyph) {
        auto *mark = new QLabel;
        mark->setPixmap(AppIcons::pixmap(*glyph, AppTheme::color(AppColors::selectedGroup), 20));
        header->addWidget(mark);
    }
    QLabel *heading = campaignTextLabel(text, false);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // The stretch gives the heading all spare width, which pushes the close button to the far
    // edge.
    header->addWidget(heading, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closePanel"));
    close->setAutoRaise(true);
    close->setIcon(glyphIcon(Glyph::close, AppColors::quietGlyph));
    // Closing is a request like the others: the content stays on show until the owner calls render
    // with nothing open.
    connect(close, &QToolButton::clicked, this, &CampaignSidePanel::closeRequested);
    header->addWidget(close);
    return header;
}

// Builds the column from top to bottom and fills m_buttons on the way. The state, the figures, the
// sync flags and m_offers decide which actions appear and which are enabled; an action left out
// keeps its null pointer from the reset in render. The whole column sits in a scroll area, since
// its actions can need more height than the screen gives.
QWidget *CampaignSidePanel::buildCampaignPanel(const CampaignDetails &details, const Look &look)
{
    const CampaignRow &row = details.row;
    const CampaignFigures &figures = details.figures;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(18, 14, 18, 18);
    column->setSpacing(10);
    column->addLayout(panelHeader(std::nullopt, I18n::tr(QStringLiteral("Report & Gestione"))));
    QFont bold = font();
    bold.setBold(true);
    column->addWidget(makeTitle(QStringLiteral("detail_%1").arg(row.id),
                                row.nomeCampagna.isEmpty() ? I18n::tr(QStringLiteral("Campagna Senza Nome")) : row.nomeCampagna,
                                false));
    // The line depends on the address: without one it is left out even when a sender name exists.
    // With both it shows the name followed by the address in angle brackets, with no name the
    // address alone.
    const QString email = row.emailMittente.value_or(QString());
    if (!email.isEmpty()) {
        const QString name = row.nomeMittente.value_or(QString());
        column->addWidget(campaignTextLabel(name.isEmpty() ? email : name + QStringLiteral(" <") + email + QLatin1Char('>')));
    }
    column->addWidget(campaignTextLabel(I18n::tr(QStringLiteral("Oggetto: {subject}"), {{QStringLiteral("subject"), row.oggetto}})));
    QLabel *state = campaignTextLabel(I18n::tr(QStringLiteral("Stato: {status}"),
                                               {{QStringLiteral("status"), CampaignStatus::label(row.stato)}}));
    state->setObjectName(QStringLiteral("panelState"));
    column->addWidget(state);
    column->addWidget(statCards({figures.totalSent, figures.totalOpened, figures.totalClicked, figures.totalFailed}, look.narrow));

    // The label says which sync holds the button back. When both flags are set, the campaign's own
    // sync is the one named.
    m_buttons.syncCampaign = addPanelAction(
        column, QStringLiteral("syncCampaignButton"),
        AppButtons::outlined(look.syncing      ? I18n::tr(QStringLiteral("Aggiornamento in corso..."))
                             : look.syncingAll ? I18n::tr(QStringLiteral("Sincronizzazione globale in corso..."))
                                               : I18n::tr(QStringLiteral("Aggiorna statistiche campagna")),
                             glyphIcon(Glyph::sync, AppColors::accent)),
        this, &CampaignSidePanel::syncCampaignRequested);
    // Either sync blocks a new request, so a campaign cannot be asked to sync while the global run
    // is still under way.
    m_buttons.syncCampaign->setEnabled(!look.syncing && !look.syncingAll);

    QLabel *queue = campaignTextLabel(I18n::tr(QStringLiteral("GESTIONE CODA & MESSAGGIO")), false);
    queue->setFont(bold);
    queue->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
    column->addWidget(queue);
    // A campaign waiting for its date shows that date and the three actions on the schedule: start
    // now, move it or cancel it.
    if (row.stato == CampaignState::inAttesa) {
        // When no date can be parsed from the row, the line shows the current time of m_clock
        // instead.
        std::optional<QDateTime> when = IsoDates::parse(row.dataProgrammata.value_or(QString()));
        column->addWidget(campaignTextLabel(I18n::tr(QStringLiteral("Programmata per il {date}"),
                                                     {{QStringLiteral("date"),
                                                       Scheduling::formatDateTime(when.value_or(m_clock.now()))}})));
        m_buttons.startNow = addPanelAction(
            column, QStringLiteral("startNowButton"),
            AppButtons::confirm(I18n::tr(QStringLiteral("Avvia ora")),
                                AppIcons::icon(Glyph::play, AppTheme::onHeaderColor(), 18)),
            this, &CampaignSidePanel::startNowRequested);
        m_buttons.reschedule = addPanelAction(
            column, QStringLiteral("rescheduleButton"),
            AppButtons::outlined(I18n::tr(QStringLiteral("Modifica data e ora")),
                                 glyphIcon(Glyph::calendar, AppColors::glyph)),
            this, &CampaignSidePanel::rescheduleRequested);
        m_buttons.cancelSchedule = addPanelAction(
            column, QStringLiteral("cancelScheduleButton"),
            AppButtons::dangerOutlined(I18n::tr(QStringLiteral("Annulla programmazione")),
                                       glyphIcon(Glyph::cancelCircle, AppColors::danger)),
            this, &CampaignSidePanel::cancelScheduleRequested);
    }
    // The two held states can always be resumed, whatever the queue holds. A programmato campaign
    // needs at least one queued message: with totalQueued 0 there is no button, with 1 it appears
    // and reads "Avvia Invio Ora" instead of "Riprendi Invio".
    if (row.stato == CampaignState::pausa || row.stato == CampaignState::sospeso
        || (row.stato == CampaignState::programmato && figures.totalQueued >= 1)) {
        m_buttons.resume = addPanelAction(
            column,
            QStringLiteral("resumeButton"),
            AppButtons::confirm(row.stato == CampaignState::programmato ? I18n::tr(QStringLiteral("Avvia Invio Ora"))
                                                                        : I18n::tr(QStringLiteral("Riprendi Invio")),
                                AppIcons::icon(Glyph::play, AppTheme::onHeaderColor(), 18)),
            this, &CampaignSidePanel::resumeRequested);
    }
    if (row.stato == CampaignState::inCorso) {
        m_buttons.pause = addPanelAction(
            column, QStringLiteral("pauseButton"),
            AppButtons::outlined(I18n::tr(QStringLiteral("Metti in Pausa")),
                                 glyphIcon(Glyph::pause, AppColors::campaignHeld)),
            this, &CampaignSidePanel::pauseRequested);
    }
    const int failed = figures.totalFailed;
    // The retry button is shown in every state, and its label carries the count only when
    // something has failed.
    m_buttons.retry = addPanelAction(
        column,
        QStringLiteral("retryButton"),
        AppButtons::outlined(failed >= 1 ? I18n::tr(QStringLiteral("Ritenta solo Falliti ({count})"),
                                                    {{QStringLiteral("count"), QString::number(failed)}})
                                         : I18n::tr(QStringLiteral("Ritenta solo Falliti")),
                             glyphIcon(Glyph::refresh, AppColors::glyph)),
        this, &CampaignSidePanel::retryRequested);
    // Retrying needs a completed campaign and at least one failure. With 3 failures during a
    // running send the label already reads "(3)" but the button stays disabled until the state
    // becomes completato.
    m_buttons.retry->setEnabled(row.stato.toUpper() == CampaignState::completato && failed > 0);
    m_buttons.edit = addPanelAction(
        column, QStringLiteral("editButton"),
        AppButtons::outlined(I18n::tr(QStringLiteral("Modifica Campagna (In Corso)")),
                             glyphIcon(Glyph::pencil, AppColors::glyph)),
        this, &CampaignSidePanel::editRequested);
    // Editing ends with completion, and it also needs the screen to offer an editor. In both cases
    // the button stays visible but disabled, unlike the log and report buttons, which disappear
    // when not offered.
    m_buttons.edit->setEnabled(row.stato.toUpper() != CampaignState::completato && m_offers.edit);
    if (m_offers.recipientLog) {
        m_buttons.recipientLog = addPanelAction(
            column, QStringLiteral("recipientLogButton"),
            AppButtons::outlined(I18n::tr(QStringLiteral("Visualizza Dettaglio Invii")),
                                 glyphIcon(Glyph::list, AppColors::glyph)),
            this, &CampaignSidePanel::recipientLogRequested);
    }
    auto *divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    if (m_offers.reports) {
        // The generic report comes first, then the detailed one; the flag picks the name, the
        // label and the member that receives the button.
        for (const bool detailed : {false, true}) {
            QPushButton *pdf = panelAction(detailed ? QStringLiteral("detailedReportButton") : QStringLiteral("simpleReportButton"),
                                           AppButtons::outlined(detailed ? I18n::tr(QStringLiteral("Report dettagliato in PDF"))
                                                                         : I18n::tr(QStringLiteral("Report generico in PDF")),
                                                                glyphIcon(Glyph::document, AppColors::glyph)));
            (detailed ? m_buttons.detailedReport : m_buttons.simpleReport) = pdf;
            // The lambda hands over its own copy of `detailed`. Connecting clicked straight to
            // reportRequested would also compile, as both carry a bool, but it would send the
            // button's checked state instead of the kind of report.
            connect(pdf, &QPushButton::clicked, this, [this, detailed] { Q_EMIT reportRequested(detailed); });
            column->addWidget(pdf);
        }
    }
    m_buttons.deleteCampaign = addPanelAction(
        column, QStringLiteral("deleteCampaignButton"),
        AppButtons::danger(I18n::tr(QStringLiteral("Elimina Definitivamente Campagna")),
                           AppIcons::icon(Glyph::trash, AppTheme::onHeaderColor(), 18)),
        this, &CampaignSidePanel::deleteRequested);
    // The stretch takes the spare height, so the actions stay packed at the top instead of
    // spreading out.
    column->addStretch(1);
    // The scroll area becomes the owner of the body, so deleting m_panel in the next render frees
    // the whole tree.
    scroll->setWidget(body);
    return scroll;
}

// The group's counterpart of buildCampaignPanel: shorter, without a scroll area and without any
// test of a state, since a group offers only its sync and its dissolving.
QWidget *CampaignSidePanel::buildGroupPanel(const GroupDetails &details, const Look &look)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(18, 14, 18, 18);
    column->setSpacing(10);
    column->addLayout(panelHeader(Glyph::folder, I18n::tr(QStringLiteral("Gruppo Campagne"))));
    // The placeholder stands in only for a missing name here, whereas the campaign title tests for
    // an empty one.
    column->addWidget(makeTitle(QStringLiteral("group_detail_%1").arg(details.id),
                                details.nome.value_or(I18n::tr(QStringLiteral("Gruppo"))), true));
    column->addWidget(campaignTextLabel(I18n::tr(QStringLiteral("Totale invii raggruppati: {count}"),
                                                 {{QStringLiteral("count"), QString::number(details.campaignsCount)}})));
    column->addWidget(statCards({details.totalSent, details.totalOpened, details.totalClicked, details.totalFailed}, look.narrow));
    m_buttons.syncGroup = addPanelAction(
        column, QStringLiteral("syncGroupButton"),
        AppButtons::outlined(look.syncing ? I18n::tr(QStringLiteral("Sincronizzazione in corso..."))
                                          : I18n::tr(QStringLiteral("Aggiorna statistiche gruppo")),
                             glyphIcon(Glyph::sync, AppColors::accent)),
        this, &CampaignSidePanel::syncGroupRequested);
    // Both flags disable the button, but only look.syncing changes its label: during the global
    // sync it keeps its normal text and is merely greyed out.
    m_buttons.syncGroup->setEnabled(!look.syncing && !look.syncingAll);
    auto *divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    // The id is copied into the lambda because `details` is a reference that may be gone by the
    // time of the click. The signal carries it, so the receiver need not look up which group was
    // open.
    m_buttons.dissolveGroup = addPanelAction(
        column, QStringLiteral("dissolveGroupButton"),
        AppButtons::dangerOutlined(I18n::tr(QStringLiteral("Sciogli Gruppo (Torna a Campagne Singole)"))),
        this, [this, id = details.id] { Q_EMIT dissolveGroupRequested(id); });
    column->addStretch(1);
    return body;
}
