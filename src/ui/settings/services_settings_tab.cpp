// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/services_settings_tab.h"

#include "core/foundation/iso_dates.h"
#include "core/l10n/i18n.h"
#include "core/services/background_services_manager.h"
#include "core/services/campaign_scheduler.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/toggle_switch.h"
#include "ui/widgets/user_action.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using AppIcons::Glyph;

namespace {

// Shows one card per background service and a last card for the campaign scheduler, and lets the
// user switch them, set their timing and start a service at once. The cards are built once and
// hold no settings of their own: the handlers pass the user's choice to the manager or the
// scheduler, and render() reads all values back from both whenever either reports a change. For
// this to work without a loop, the handlers listen to signals that only the user sets off, not to
// those that render() causes by updating the widgets.
constexpr int maxDelayChoices[] = {1, 2, 4, 8, 12, 24};

Glyph glyphOf(const QString &id)
{
    if (id == QLatin1String("bounce"))
        return Glyph::mail;
    if (id == QLatin1String("subscriptions"))
        return Glyph::personAdd;
    if (id == QLatin1String("unsubscribes"))
        return Glyph::personRemove;
    if (id == QLatin1String("stats"))
        return Glyph::chart;
    // A service with an id not listed here still gets a card, with the general sync glyph.
    return Glyph::sync;
}

// 30 gives "30 min" and 120 gives "2h". The division drops the rest, so 90 would read "1h"; from
// an hour upwards, choices must be whole hours.
QString intervalLabel(int minutes)
{
    return minutes < 60 ? QStringLiteral("%1 min").arg(minutes) : QStringLiteral("%1h").arg(minutes / 60);
}

void setBadge(QLabel *badge, const QString &text, QRgb colour)
{
    const QColor c = AppTheme::color(colour);
    badge->setText(text);
    // The background is the text's own colour at alpha 38 of 255, about 15 %. The sheet is
    // replaced as a whole on each call, so nothing of the previous state's colours remains.
    badge->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 38);")
                             .arg(c.name())
                             .arg(c.red())
                             .arg(c.green())
                             .arg(c.blue()));
}

void setActive(QFrame *card, bool active)
{
    // Skips the costly restyling when nothing changed, as render() calls this for each card on any
    // change. A property never set reads as false, so a new card that is off returns here with the
    // property still unset.
    if (card->property("active").toBool() == active)
        return;
    card->setProperty("active", active);
    // Qt does not apply style sheet rules again when a dynamic property changes; unpolish and
    // polish make it look up the rules for the new value of "active".
    card->style()->unpolish(card);
    card->style()->polish(card);
}

void setGlyph(QLabel *icon, Glyph glyph, bool active)
{
    // The colour is drawn into the pixmap, so a change of state needs a new pixmap and not just a
    // new style.
    icon->setPixmap(AppIcons::pixmap(glyph, active ? AppTheme::accentColor() : AppTheme::color(AppColors::hint), 28));
}

// Returns a layout without a parent; the caller adds it to the card's row, which takes it over.
// `choices` must already exist with the card as its parent.
QVBoxLayout *smallColumn(const QString &caption, QComboBox *choices, QWidget *parent)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *label = SettingsPage::text(caption, "serviceChoiceCaption", parent, true);
    label->setWordWrap(false);
    // One width for every card's list, so the lists line up down the tab.
    choices->setMinimumWidth(120);
    // The caption stays over its list however tall the card grows.
    column->addStretch(1);
    // The stretches above and below are equal, so caption and list stay together in the middle of
    // the card's height.
    column->addWidget(label);
    column->addWidget(choices);
    column->addStretch(1);
    return column;
}

}

ServicesSettingsTab::ServicesSettingsTab(BackgroundServicesManager &manager, CampaignScheduler &scheduler,
                                         QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_scheduler(scheduler)
{
    setObjectName(QStringLiteral("settingsServicesTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(6);
    column->addWidget(SettingsPage::text(I18n::tr(QStringLiteral("Servizi in esecuzione")), "settingsTabTitle", this));
    column->addWidget(SettingsPage::text(I18n::tr(QStringLiteral("Gestisci l'esecuzione automatica e periodica delle operazioni "
                                                        "in background.")),
                                "settingsTabText", this, true));
    column->addSpacing(8);
    QVBoxLayout *list = SettingsPage::addCardColumn(column, 12, this);
    // The cards must be children of the widget this layout manages, not of the tab itself, so that
    // widget is fetched here and passed to the builders.
    QWidget *cards = list->parentWidget();
    // The order of services() is the order of the cards on the tab.
    for (const BackgroundServiceItem &item : BackgroundServicesManager::services()) {
        m_cards.append(buildServiceCard(item, cards));
        list->addWidget(m_cards.last().frame);
    }
    list->addWidget(buildSchedulerCard(cards));
    // Takes up the spare height, so the cards stay at the top and keep their natural size.
    list->addStretch(1);

    // Both sources lead to the same full render(); it needs no hint of what changed.
    connect(&manager, &BackgroundServicesManager::changed, this, &ServicesSettingsTab::render);
    connect(&scheduler, &CampaignScheduler::changed, this, &ServicesSettingsTab::render);
    // The cards are built with empty badges and run texts, so this first call gives them their
    // contents.
    render();
}

// Creates the widgets and the connections only; what depends on the service's state is filled in
// by render(). The returned struct holds plain pointers, and the widgets belong to the card's
// frame, so copying it into m_cards is harmless.
ServicesSettingsTab::ServiceCard ServicesSettingsTab::buildServiceCard(const BackgroundServiceItem &item, QWidget *parent)
{
    ServiceCard card;
    // The card keeps the id and looks the service up when needed, instead of holding on to `item`.
    card.id = item.id;
    card.frame = new QFrame(parent);
    card.frame->setObjectName(QStringLiteral("serviceCard_") + item.id);
    card.frame->setProperty("settingsCard", true);
    auto *row = new QHBoxLayout(card.frame);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    card.enabled = new ToggleSwitch(card.frame);
    row->addWidget(card.enabled, 0, Qt::AlignVCenter);
    card.icon = new QLabel(card.frame);
    row->addWidget(card.icon, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    card.title = SettingsPage::text(I18n::tr(item.title), "serviceTitle", card.frame);
    card.title->setWordWrap(false);
    titleRow->addWidget(card.title);
    // A hidden widget takes no room in a layout, so the badge moves up to the title when the
    // service is not running.
    card.spinner = new BusySpinner(card.frame);
    card.spinner->setDiameter(14);
    card.spinner->setColor(AppTheme::color(AppColors::badgeRunning));
    titleRow->addWidget(card.spinner);
    card.badge = SettingsPage::text(QString(), "serviceBadge", card.frame);
    card.badge->setProperty("badge", true);
    card.badge->setWordWrap(false);
    titleRow->addWidget(card.badge);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    texts->addWidget(SettingsPage::text(I18n::tr(item.description), "serviceDescription", card.frame, true));
    card.runs = SettingsPage::text(QString(), "serviceRuns", card.frame, true);
    QFont italic = card.runs->font();
    italic.setItalic(true);
    card.runs->setFont(italic);
    texts->addWidget(card.runs);
    row->addLayout(texts, 1);

    card.interval = new QComboBox(card.frame);
    card.interval->setObjectName(QStringLiteral("serviceInterval"));
    // The minutes travel as item data: the handler below reads them back, and render() finds the
    // row by them. The label is for show only.
    for (int minutes : intervalChoices(item.id))
        card.interval->addItem(intervalLabel(minutes), minutes);
    row->addLayout(smallColumn(I18n::tr(QStringLiteral("Esegui ogni")), card.interval, card.frame));

    card.runNow = new QToolButton(card.frame);
    card.runNow->setObjectName(QStringLiteral("serviceRunNow"));
    card.runNow->setToolTip(I18n::tr(QStringLiteral("Esegui adesso")));
    card.runNow->setIconSize(QSize(22, 22));
    card.runNow->setCursor(Qt::PointingHandCursor);
    row->addWidget(card.runNow, 0, Qt::AlignVCenter);

    // The handlers run long after `item` has gone out of scope, so they capture a copy of the id.
    const QString id = item.id;
    // clicked and not toggled: setChecked() in render() emits toggled, which would write the value
    // just read back into the manager.
    connect(card.enabled, &QAbstractButton::clicked, this, [this, id](bool on) {
        if (const BackgroundServiceItem *service = BackgroundServicesManager::find(id))
            m_manager.setEnabled(*service, on);
    });
    // activated is likewise not emitted by setCurrentIndex(), so showing the nearest choice never
    // overwrites the stored interval. The box is captured by pointer because `card` is a local
    // that ends with this function.
    connect(card.interval, &QComboBox::activated, this, [this, id, combo = card.interval](int index) {
        if (const BackgroundServiceItem *service = BackgroundServicesManager::find(id))
            m_manager.setIntervalMinutes(*service, combo->itemData(index).toInt());
    });
    connect(card.runNow, &QToolButton::clicked, this, [this, id] { runUserAction(m_manager.runService(id)); });
    return card;
}

// Laid out like a service card, but its widgets are members since there is only one. It has no
// spinner and no button to run it at once, and its list sets hours of delay in place of an
// interval.
QFrame *ServicesSettingsTab::buildSchedulerCard(QWidget *parent)
{
    m_schedulerCard = new QFrame(parent);
    m_schedulerCard->setObjectName(QStringLiteral("schedulerCard"));
    m_schedulerCard->setProperty("settingsCard", true);
    auto *row = new QHBoxLayout(m_schedulerCard);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    m_schedulerSwitch = new ToggleSwitch(m_schedulerCard);
    row->addWidget(m_schedulerSwitch, 0, Qt::AlignVCenter);
    m_schedulerIcon = new QLabel(m_schedulerCard);
    row->addWidget(m_schedulerIcon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *title = SettingsPage::text(I18n::tr(QStringLiteral("Controllo campagne programmate")), "serviceTitle", m_schedulerCard);
    title->setWordWrap(false);
    titleRow->addWidget(title);
    m_schedulerBadge = SettingsPage::text(QString(), "serviceBadge", m_schedulerCard);
    m_schedulerBadge->setProperty("badge", true);
    m_schedulerBadge->setWordWrap(false);
    titleRow->addWidget(m_schedulerBadge);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    texts->addWidget(SettingsPage::text(
        I18n::tr(QStringLiteral("Ogni minuto verifica le campagne programmate e avvia l'invio all'ora scelta. "
                                "L'applicazione deve essere aperta: se il controllo è disattivato le campagne "
                                "programmate non vengono inviate.")),
        "serviceDescription", m_schedulerCard, true));
    m_schedulerLastRun = SettingsPage::text(QString(), "serviceRuns", m_schedulerCard, true);
    QFont italic = m_schedulerLastRun->font();
    italic.setItalic(true);
    m_schedulerLastRun->setFont(italic);
    texts->addWidget(m_schedulerLastRun);
    row->addLayout(texts, 1);
    m_maxDelay = new QComboBox(m_schedulerCard);
    m_maxDelay->setObjectName(QStringLiteral("schedulerMaxDelay"));
    // The number of hours is the item data, used both by the handler and by the lookup in
    // render().
    for (int hours : maxDelayChoices)
        m_maxDelay->addItem(QStringLiteral("%1 h").arg(hours), hours);
    row->addLayout(smallColumn(I18n::tr(QStringLiteral("Ritardo massimo")), m_maxDelay, m_schedulerCard));

    // As on the service cards, clicked leaves out the changes that render() makes to the switch.
    connect(m_schedulerSwitch, &QAbstractButton::clicked, this, [this](bool on) { m_scheduler.setEnabled(on); });
    connect(m_maxDelay, &QComboBox::activated, this,
            [this](int index) { m_scheduler.setMaxDelayHours(m_maxDelay->itemData(index).toInt()); });
    return m_schedulerCard;
}

void ServicesSettingsTab::render()
{
    // Read once, so all cards judge "today" by the same moment even if midnight passes during the
    // loop.
    const QDateTime now = m_manager.now();
    for (const ServiceCard &card : std::as_const(m_cards)) {
        // Dereferenced without a test: the ids come from services(), and find() must know each of
        // them.
        const BackgroundServiceItem *item = BackgroundServicesManager::find(card.id);
        const bool enabled = m_manager.isEnabled(*item);
        const bool running = m_manager.isServiceRunning(card.id);
        card.enabled->setChecked(enabled);
        setGlyph(card.icon, glyphOf(card.id), enabled);
        setActive(card.frame, enabled);
        card.spinner->setVisible(running);
        // Running comes before enabled, because a service that is switched off can still be
        // started by hand and then shows as running.
        if (running)
            setBadge(card.badge, I18n::tr(QStringLiteral("In esecuzione...")), AppColors::badgeRunning);
        else if (enabled)
            setBadge(card.badge, I18n::tr(QStringLiteral("Attivo")), AppColors::badgeActive);
        else
            setBadge(card.badge, I18n::tr(QStringLiteral("Disattivato")), AppColors::badgeOff);
        QString runs = lastRunText(m_manager.getLastRun(*item));
        // A service without a next run shows the last run alone, with no separator after it.
        if (const std::optional<QDateTime> next = m_manager.getNextRun(*item))
            runs += QStringLiteral("  •  ") + nextRunText(*next, now);
        card.runs->setText(runs);
        // The stored interval may be none of the choices. The nearest one is shown, which
        // guarantees that findData() below finds a row, and the stored value is left as it is: for
        // "stats", a stored 30 shows as 2h.
        const int shown = nearestChoice(intervalChoices(card.id), m_manager.getIntervalMinutes(*item));
        card.interval->setCurrentIndex(card.interval->findData(shown));
        card.interval->setEnabled(enabled);
        // Depends only on whether the service is running, so a disabled one can be started by
        // hand, while its interval is locked.
        card.runNow->setEnabled(!running);
        // The icon is made anew in the colour that fits the button's state, since the accent
        // colour would make a disabled button look usable.
        card.runNow->setIcon(AppIcons::icon(Glyph::play, running ? AppTheme::disabledButtonForeground(this) : AppTheme::accentColor(), 22));
    }
    const bool schedulerOn = m_scheduler.isEnabled();
    m_schedulerSwitch->setChecked(schedulerOn);
    setGlyph(m_schedulerIcon, Glyph::schedule, schedulerOn);
    setActive(m_schedulerCard, schedulerOn);
    setBadge(m_schedulerBadge, schedulerOn ? I18n::tr(QStringLiteral("Attivo")) : I18n::tr(QStringLiteral("Disattivato")),
             schedulerOn ? AppColors::badgeActive : AppColors::badgeOff);
    m_schedulerLastRun->setText(lastRunText(m_scheduler.lastRun()));
    // Needs an exact match, unlike the intervals above: a value outside maxDelayChoices gives -1,
    // and the box then shows no selection.
    m_maxDelay->setCurrentIndex(m_maxDelay->findData(m_scheduler.maxDelayHours()));
    m_maxDelay->setEnabled(schedulerOn);
}

// Used both to fill the list and to find the row to show, so the two cannot drift apart. Lists
// must not be empty, as nearestChoice() starts from the first entry.
QList<int> ServicesSettingsTab::intervalChoices(const QString &serviceId)
{
    if (serviceId == QLatin1String("stats"))
        return {120, 240, 360, 480};
    return {30, 60, 120, 240};
}

int ServicesSettingsTab::nearestChoice(const QList<int> &choices, int minutes)
{
    int best = choices.first();
    for (int choice : choices) {
        // The strict comparison gives a tie to the earlier entry: among 30, 60, 120 and 240, a
        // stored 180 is 60 away from both 120 and 240 and gives 120.
        if (std::abs(choice - minutes) < std::abs(best - minutes))
            best = choice;
    }
    return best;
}

QString ServicesSettingsTab::lastRunText(const std::optional<QString> &stored)
{
    // No value and an empty text both count as never run.
    if (!stored || stored->isEmpty())
        return I18n::tr(QStringLiteral("Mai eseguito in questa sessione"));
    const std::optional<QDateTime> when = IsoDates::parse(*stored);
    // Text that does not parse as a date is shown as stored, so the user still sees something. In
    // the format, MM is the month and mm the minutes.
    const QString date = when ? when->toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : *stored;
    return I18n::tr(QStringLiteral("Ultima esecuzione: {date}"), {{QStringLiteral("date"), date}});
}

QString ServicesSettingsTab::nextRunText(const QDateTime &slot, const QDateTime &now)
{
    const QString time = slot.toString(QStringLiteral("HH:mm"));
    // Compares calendar days, not hours: at 23:45 on 4 March, a start at 00:30 reads "il 05/03
    // alle 00:30" although it is 45 minutes away. Both values must be in the same time zone for
    // the days to be comparable.
    if (slot.date() == now.date())
        return I18n::tr(QStringLiteral("Prossimo avvio: oggi alle {time}"), {{QStringLiteral("time"), time}});
    return I18n::tr(QStringLiteral("Prossimo avvio: il {date} alle {time}"),
                    {{QStringLiteral("date"), slot.toString(QStringLiteral("dd/MM"))}, {QStringLiteral("time"), time}});
}
