// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sending/scheduling_dialogs.h"

#include "core/foundation/clock.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/date_time_pickers.h"
#include "ui/widgets/user_action.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// Shared by the schedule dialog and pickScheduleDateTime, so both date pickers carry the same
// caption.
QString dateHelp()
{
    return I18n::tr(QStringLiteral("Data di invio"));
}

QString timeHelp()
{
    return I18n::tr(QStringLiteral("Ora di invio"));
}

// Shown as the inline error of the schedule dialog and as the toast of pickScheduleDateTime.
QString futureOnly()
{
    return I18n::tr(QStringLiteral("Scegli una data e un'ora future."));
}

// A day can be chosen from today to the same day two years ahead.
QDate lastDay(const QDate &today)
{
    // From 29 February the result is 28 February, as the year two years on is not a leap year:
    // 2024-02-29 gives 2026-02-28.
    return today.addYears(2);
}

// Builds the inputs that the three dialogs here hand to their base class. Here `dismissible`
// decides only whether the close button is shown.
CustomAlertDialog::Inputs frame(Glyph glyph, const QString &title, bool dismissible, int maxWidth = 480)
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(glyph, AppTheme::onHeaderColor(), 24);
    inputs.title = title;
    inputs.showCloseButton = dismissible;
    inputs.maxWidth = maxWidth;
    return inputs;
}

QLabel *wrapped(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    // Campaign names and failure messages pass through here and must be shown literally, even if
    // they contain tags.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QString colorRule(const char *property, const QColor &color)
{
    // The HexArgb form keeps the alpha, which the plain "#rrggbb" name would drop: "color" with
    // opaque red gives "color: #ffff0000;".
    return QStringLiteral("%1: %2;").arg(QString::fromLatin1(property), color.name(QColor::HexArgb));
}

// Sets the alpha outright and does not scale it: 0x24 is 36 of 255, about 14 percent, and 0x80 is
// about half.
QColor tinted(QRgb rgb, int alpha)
{
    QColor color = AppTheme::color(rgb);
    color.setAlpha(alpha);
    return color;
}

// The dialog's body: a column of views, flush with the frame's padding.
QVBoxLayout *bodyColumn(CustomAlertDialog &dialog)
{
    auto *column = new QVBoxLayout(dialog.setContent(new QWidget));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return column;
}

// The window the unasked-for dialogs open on.
QWidget *rootContext()
{
    // May be null; each caller tests for that before opening a dialog.
    return AppNotify::host();
}

}

SchedulingTools SchedulingTools::standard()
{
    return {Clock::system(), DateTimePickers::standard()};
}

// --- schedule-send dialog ---------------------------------------------------------------------

QDateTime ScheduleSendDialog::proposal(const QDateTime &now)
{
    // Cuts the time to the full hour, then adds two hours, so the proposal is between one and two
    // hours ahead: 14:37 gives 16:00. Because the sum is made on the date and time together, 23:10
    // rolls over to 01:00 of the next day.
    return QDateTime(now.date(), QTime(now.time().hour(), 0)).addSecs(2 * 3600);
}

ScheduleSendDialog::ScheduleSendDialog(bool schedulerEnabled, SchedulingTools tools, QWidget *parent)
    : CustomAlertDialog(frame(Glyph::schedule, I18n::tr(QStringLiteral("Programma Invio")), false), parent)
    , m_schedulerEnabled(schedulerEnabled)
    , m_tools(tools)
{
    setObjectName(QStringLiteral("scheduleSendDialog"));
    QVBoxLayout *column = bodyColumn(*this);

    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    const QColor glyph = AppTheme::color(AppColors::glyph);
    // Both buttons start without text; setChosen writes the date and time on them.
    m_dateButton = AppButtons::neutral(QString());
    m_dateButton->setIcon(AppIcons::icon(Glyph::calendar, glyph, 18));
    m_timeButton = AppButtons::neutral(QString());
    m_timeButton->setIcon(AppIcons::icon(Glyph::clock, glyph, 18));
    for (QPushButton *button : {m_dateButton, m_timeButton}) {
        // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press
        // one of them by accident.
        button->setAutoDefault(false);
        button->setMinimumHeight(44);
        pickers->addWidget(button, 1);
    }
    column->addLayout(pickers);

    m_errorLabel = wrapped(QString());
    m_errorLabel->setObjectName(QStringLiteral("scheduleError"));
    m_errorLabel->setStyleSheet(colorRule("color", AppTheme::color(AppColors::danger)));
    // Stays hidden until schedule() turns down a choice that is no longer in the future.
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    auto *note = wrapped(I18n::tr(QStringLiteral("L'applicazione deve restare aperta all'ora di invio. L'elenco dei "
                                                 "destinatari è quello di adesso e non cambia fino all'invio.")));
    note->setStyleSheet(colorRule("color", AppTheme::color(AppColors::mutedText)));
    column->addWidget(note);

    // The warning box and its check box are built only when the scheduler is off. Code that reads
    // m_enableBox must therefore test m_schedulerEnabled first, as schedule() does.
    if (!m_schedulerEnabled) {
        m_warningBox = new QFrame;
        m_warningBox->setObjectName(QStringLiteral("schedulerOffWarning"));
        m_warningBox->setStyleSheet(
            QStringLiteral("QFrame#schedulerOffWarning { %1 border: 1px solid %2; border-radius: 8px; }")
                .arg(colorRule("background", tinted(AppColors::toastWarning, 0x24)),
                     tinted(AppColors::toastWarning, 0x80).name(QColor::HexArgb)));
        auto *box = new QVBoxLayout(m_warningBox);
        box->setContentsMargins(14, 12, 14, 12);
        box->setSpacing(8);
        auto *textRow = new QHBoxLayout;
        textRow->setSpacing(10);
        auto *icon = new QLabel;
        icon->setPixmap(AppIcons::pixmap(Glyph::warning, AppTheme::color(AppColors::toastWarning), 20));
        textRow->addWidget(icon, 0, Qt::AlignTop);
        const QString off = I18n::tr(QStringLiteral("Il controllo delle campagne programmate è disattivato nelle "
                                                    "Impostazioni: se rimane disattivato la campagna non verrà "
                                                    "inviata all'ora scelta."));
        textRow->addWidget(wrapped(off), 1);
        box->addLayout(textRow);
        m_enableBox = new QCheckBox(I18n::tr(QStringLiteral("Attiva il controllo")));
        m_enableBox->setObjectName(QStringLiteral("enableSchedulerBox"));
        // Checked from the start, so a user who just confirms also asks for the scheduler to be
        // switched on.
        m_enableBox->setChecked(true);
        box->addWidget(m_enableBox);
        // A press anywhere on the box, not only on the check box, flips the choice.
        m_warningBox->installEventFilter(this);
        m_warningBox->setCursor(Qt::PointingHandCursor);
        column->addWidget(m_warningBox);
    }

    m_cancelButton = addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this));
    m_cancelButton->setAutoDefault(false);
    m_scheduleButton = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Programma")),
                                                    AppIcons::icon(Glyph::schedule, AppTheme::onHeaderColor(), 16)));
    m_scheduleButton->setObjectName(QStringLiteral("scheduleButton"));
    m_scheduleButton->setAutoDefault(false);

    connect(m_dateButton, &QPushButton::clicked, this, [this] { runUserAction(pickDate()); });
    connect(m_timeButton, &QPushButton::clicked, this, [this] { runUserAction(pickTime()); });
    connect(m_scheduleButton, &QPushButton::clicked, this, &ScheduleSendDialog::schedule);
    // Must come after the buttons and the error label are built, since setChosen writes to all
    // three.
    setChosen(proposal(m_tools.clock.now()));
}

// Stores the moment and redraws everything that depends on it, including the error held in
// m_error. Callers therefore set or reset m_error first and call this afterwards.
void ScheduleSendDialog::setChosen(const QDateTime &chosen)
{
    m_chosen = chosen;
    m_dateButton->setText(chosen.toString(QStringLiteral("dd/MM/yyyy")));
    m_timeButton->setText(chosen.toString(QStringLiteral("HH:mm")));
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    // The constructor calls this before the dialog is on screen, when there is no shown size to
    // adjust. Later the error line can appear or go and change the height needed.
    if (isVisible())
        fitToContent();
}

QCoro::Task<> ScheduleSendDialog::pickDate()
{
    // The dialog can be destroyed while the picker is open. The coroutine then still resumes, and
    // must not touch a member before this pointer has been checked.
    QPointer<ScheduleSendDialog> self(this);
    const QDate today = m_tools.clock.now().date();
    const auto day = co_await m_tools.pickers.pickDate(dateHelp(), today, lastDay(today), m_chosen.date(), this);
    // A cancelled picker leaves the earlier choice, and an error already on show, as they were.
    if (!self || !day)
        co_return;
    m_error.reset();
    // Only the day changes. The result may still be in the past, for example today with an hour
    // already gone; schedule() is where that is checked.
    setChosen(QDateTime(*day, m_chosen.time()));
}

QCoro::Task<> ScheduleSendDialog::pickTime()
{
    QPointer<ScheduleSendDialog> self(this);
    const auto time = co_await m_tools.pickers.pickTime(timeHelp(), m_chosen.time(), this);
    if (!self || !time)
        co_return;
    m_error.reset();
    // Rebuilding the time from hour and minute drops seconds the picker may return, so 09:30:45
    // becomes 09:30:00, the moment the button shows.
    setChosen(QDateTime(m_chosen.date(), QTime(time->hour(), time->minute())));
}

void ScheduleSendDialog::schedule()
{
    // The clock is read again at the press because the dialog may have been open for long: a
    // proposal of 16:00 confirmed at 16:05 is refused. The comparison is strict, so a moment equal
    // to now is refused too.
    if (m_chosen > m_tools.clock.now()) {
        // With the scheduler already on there is nothing to switch on.
        m_result = ScheduleSendResult{m_chosen, !m_schedulerEnabled && m_enableBox->isChecked()};
        // The result is stored before this call because showScheduleSendDialog reads it once the
        // dialog has finished.
        accept();
        return;
    }
    m_error = futureOnly();
    // The choice stays the same; the call is made to bring the new error on screen.
    setChosen(m_chosen);
}

bool ScheduleSendDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A release on the text or the icon is not handled by those labels and travels up to the box,
    // where this filter sees it. The check box handles its own clicks, so they do not get here and
    // the choice is not flipped twice.
    if (watched == m_warningBox && event->type() == QEvent::MouseButtonRelease) {
        m_enableBox->toggle();
        return true;
    }
    return CustomAlertDialog::eventFilter(watched, event);
}

// --- overdue campaigns ------------------------------------------------------------------------

OverdueCampaignsDialog::OverdueCampaignsDialog(QList<OverdueCampaign> campaigns, OverdueCampaignActions &actions,
                                               SchedulingTools tools, QWidget *parent)
    : CustomAlertDialog(frame(Glyph::schedule, I18n::tr(QStringLiteral("Campagne programmate scadute")), true, 560),
                        parent)
    , m_campaigns(std::move(campaigns))
    , m_actions(actions)
    , m_tools(tools)
{
    setObjectName(QStringLiteral("overdueCampaignsDialog"));
    QVBoxLayout *column = bodyColumn(*this);
    column->addWidget(wrapped(I18n::tr(QStringLiteral("Queste campagne dovevano partire da più tempo della soglia di "
                                                      "ritardo impostata, quindi non sono state inviate in automatico. "
                                                      "Scegli cosa fare per ognuna."))));
    // Loops over the member, because the parameter has already been moved from.
    for (const OverdueCampaign &campaign : std::as_const(m_campaigns))
        column->addWidget(makeCard(campaign));
}

// Builds one card and registers its buttons in m_cards under the campaign id. Ids have to be
// unique in the list, as handle, setCardBusy and removeCard find a card by id alone.
QFrame *OverdueCampaignsDialog::makeCard(const OverdueCampaign &campaign)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("overdueCard"));
    card->setStyleSheet(QStringLiteral("QFrame#overdueCard { %1 border: 1px solid %2; border-radius: 10px; }")
                            .arg(colorRule("background", AppTheme::subHeaderColor()), AppTheme::borderColor().name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto *name = wrapped(campaign.campaignName);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);
    auto *when = wrapped(I18n::tr(QStringLiteral("Programmata per il {date}"),
                                  {{QStringLiteral("date"), Scheduling::formatDateTime(campaign.scheduledFor)}}));
    when->setStyleSheet(colorRule("color", AppTheme::color(AppColors::mutedText)));
    column->addWidget(when);
    column->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    Card entry{card, {}};
    const struct
    {
        Action action;
        QPushButton *button;
    } row[] = {
        {Action::cancel, AppButtons::neutral(I18n::tr(QStringLiteral("Annulla")))},
        {Action::reschedule, AppButtons::outlined(I18n::tr(QStringLiteral("Riprogramma")),
                                                  AppIcons::icon(Glyph::schedule, AppTheme::accentColor(), 16))},
        {Action::sendNow, AppButtons::accent(I18n::tr(QStringLiteral("Invia ora")),
                                             AppIcons::icon(Glyph::send, AppTheme::onHeaderColor(), 16))},
    };
    // The handlers capture the id and not the campaign, because removeCard later takes entries out
    // of m_campaigns and a reference into it would dangle.
    const qint64 id = campaign.campaignId;
    for (const auto &[action, button] : row) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
        entry.buttons.insert(action, button);
        connect(button, &QPushButton::clicked, this, [this, id, action] { runUserAction(handle(id, action)); });
    }
    column->addLayout(buttons);
    // Stored only after the loop: the map gets a copy, so buttons added to `entry` later would be
    // missing from it.
    m_cards.insert(id, entry);
    return card;
}

// Gives null for an id without a card, which includes a card already removed, and for an action
// without a button.
QPushButton *OverdueCampaignsDialog::button(qint64 campaignId, Action action) const
{
    const auto card = m_cards.constFind(campaignId);
    return card == m_cards.cend() ? nullptr : card->buttons.value(action);
}

// An unknown id is ignored. The guard in handle relies on this, as it runs after removeCard has
// taken the card out of the map.
void OverdueCampaignsDialog::setCardBusy(qint64 campaignId, bool busy)
{
    const auto card = m_cards.constFind(campaignId);
    if (card == m_cards.cend())
        return;
    for (QPushButton *button : card->buttons)
        button->setEnabled(!busy);
}

// Runs one button's action: the card is locked, the action carried out, and the card removed.
// Leaving early, through a cancelled picker or an exception, skips the removal and unlocks the
// card. Other cards stay usable meanwhile, so several of these coroutines can be in progress at
// once.
QCoro::Task<> OverdueCampaignsDialog::handle(qint64 campaignId, Action action)
{
    // A card that is already gone has nothing left to do, and its action must not run a second
    // time.
    if (!m_cards.contains(campaignId))
        co_return;
    QPointer<OverdueCampaignsDialog> self(this);
    // A database error ends the action with a toast; the card stays for another try.
    setCardBusy(campaignId, true);
    // Runs on every way out of the coroutine. It captures the guarded pointer because the dialog
    // may have been destroyed while an action was awaited.
    auto release = qScopeGuard([self, campaignId] {
        if (self)
            self->setCardBusy(campaignId, false);
    });
    switch (action) {
    case Action::sendNow:
        // A start that fails reaches the user through the scheduler's failure list.
        co_await m_actions.startNow(campaignId);
        break;
    case Action::reschedule: {
        // Proposes one hour from now, since the campaign's own time has passed.
        const auto when = co_await pickScheduleDateTime(this, m_tools.clock.now().addSecs(3600), m_tools);
        // When the user cancels, the card stays and the guard enables its buttons again. When the
        // dialog is gone, m_actions must not be read through it.
        if (!self || !when)
            co_return;
        m_actions.reschedule(campaignId, *when);
        break;
    }
    case Action::cancel:
        m_actions.cancel(campaignId);
        break;
    }
    // After startNow the dialog may no longer exist, although the action itself has been carried
    // out.
    if (self)
        self->removeCard(campaignId);
}

void OverdueCampaignsDialog::removeCard(qint64 campaignId)
{
    // Taking the card out of the map first makes later lookups by this id fail, so the remaining
    // clean-up finds nothing to act on.
    const Card card = m_cards.take(campaignId);
    if (card.frame) {
        // Hidden at once so that fitToContent measures the dialog without it. Deletion is deferred
        // because the cancel action runs without suspending, inside the clicked signal of a button
        // on this very card, and deleting it there would destroy the sender mid-signal.
        card.frame->hide();
        card.frame->deleteLater();
    }
    m_campaigns.removeIf([campaignId](const OverdueCampaign &c) { return c.campaignId == campaignId; });
    // With the last card gone there is no choice left and the dialog closes. From three cards, the
    // first two removals shrink it and the third ends it.
    if (m_campaigns.isEmpty())
        accept();
    else
        fitToContent();
}

// --- failures ---------------------------------------------------------------------------------

ScheduledFailuresDialog::ScheduledFailuresDialog(const QList<ScheduledFailure> &failures, QWidget *parent)
    : CustomAlertDialog(frame(Glyph::warning, I18n::tr(QStringLiteral("Invio programmato non eseguito")), true), parent)
{
    setObjectName(QStringLiteral("scheduledFailuresDialog"));
    QVBoxLayout *column = bodyColumn(*this);
    const QPixmap warning = AppIcons::pixmap(Glyph::warning, AppTheme::color(AppColors::danger), 20);
    for (const ScheduledFailure &failure : failures) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *icon = new QLabel;
        icon->setPixmap(warning);
        row->addWidget(icon, 0, Qt::AlignTop);
        // The label is kept as well as shown, so messages() can read back the text on screen.
        m_messages.append(wrapped(failure.message()));
        row->addWidget(m_messages.last(), 1);
        column->addLayout(row);
    }
    auto *closing = wrapped(I18n::tr(
        QStringLiteral("La campagna è stata messa in sospeso: correggi il problema dall'elenco campagne e riavvia l'invio.")));
    closing->setStyleSheet(colorRule("color", AppTheme::color(AppColors::mutedText)));
    column->addWidget(closing);
}

// Returns the texts in the order of the failures given to the constructor, without the closing
// note.
QStringList ScheduledFailuresDialog::messages() const
{
    QStringList texts;
    for (const QLabel *label : m_messages)
        texts.append(label->text());
    return texts;
}

// --- the entry points -------------------------------------------------------------------------

QCoro::Task<std::optional<ScheduleSendResult>> showScheduleSendDialog(QWidget *context, bool schedulerEnabled,
                                                                      SchedulingTools tools)
{
    // Without a context the dialog has no parent and opens as a top-level window.
    DialogHandle dialog(new ScheduleSendDialog(schedulerEnabled, tools, context ? context->window() : nullptr));
    co_await dialog->run();
    // A dialog destroyed during the wait counts as no choice.
    co_return dialog.get() ? dialog->result() : std::nullopt;
}

// Asks for the day, then the time. The caller gets a moment that was in the future when checked,
// or nothing; a cancelled picker, a vanished caller and a time already past all look the same to
// it.
QCoro::Task<std::optional<QDateTime>> pickScheduleDateTime(QWidget *context, std::optional<QDateTime> proposal,
                                                           SchedulingTools tools)
{
    QPointer<QWidget> caller(context);
    const QDateTime now = tools.clock.now();
    // A proposal that is absent or not later than now would start the pickers on an unusable
    // value. At 10:15 a proposal of 09:00 is replaced by 11:15.
    if (!proposal || *proposal <= now)
        proposal = now.addSecs(3600);
    const QDate today = now.date();
    const auto day = co_await tools.pickers.pickDate(dateHelp(), today, lastDay(today), proposal->date(), context);
    // The calling widget may have been closed or deleted while the first picker was open, and the
    // second must not open on it.
    if (!day || !caller || !caller->isVisible())
        co_return std::nullopt;
    // Leaves out the seconds that come from the clock: 14:37:25 is offered as 14:37.
    const QTime start(proposal->time().hour(), proposal->time().minute());
    const auto time = co_await tools.pickers.pickTime(timeHelp(), start, caller);
    if (!time)
        co_return std::nullopt;
    const QDateTime picked(*day, QTime(time->hour(), time->minute()));
    // Compared with a fresh reading, as minutes may have passed in the pickers since `now` was
    // taken.
    if (picked > tools.clock.now())
        co_return picked;
    AppNotify::warning(futureOnly());
    co_return std::nullopt;
}

QCoro::Task<> showOverdueCampaignsDialog(QList<OverdueCampaign> campaigns, OverdueCampaignActions &actions,
                                         SchedulingTools tools)
{
    QWidget *root = rootContext();
    // An overdue dialog closes itself when its last card is removed, so one opened with an empty
    // list would have no card to trigger that.
    if (!root || campaigns.isEmpty())
        co_return;
    // The list is moved into the dialog, but the actions are held by reference and must live until
    // the dialog is done.
    DialogHandle dialog(new OverdueCampaignsDialog(std::move(campaigns), actions, tools, root));
    co_await dialog->run();
}

QCoro::Task<> showScheduledFailuresDialog(QList<ScheduledFailure> failures)
{
    QWidget *root = rootContext();
    // Without failures the dialog would show nothing but the closing note.
    if (!root || failures.isEmpty())
        co_return;
    DialogHandle dialog(new ScheduledFailuresDialog(failures, root));
    co_await dialog->run();
}

QCoro::Task<bool> confirmCloseWithScheduledCampaigns(int waiting)
{
    QWidget *root = rootContext();
    // With no window to ask on, the answer is yes, so closing is not held up.
    if (!root)
        co_return true;
    ConfirmDialog::Inputs question;
    question.glyph = Glyph::warning;
    question.title = I18n::tr(QStringLiteral("Campagne programmate in attesa"));
    // Only exactly 1 takes the singular sentence, which has its number written in; other counts
    // fill the placeholder, so 3 gives "Hai 3 campagne".
    question.text = waiting == 1
                        ? I18n::tr(QStringLiteral("Hai 1 campagna programmata in attesa. Se chiudi l'applicazione la "
                                                  "campagna non verrà inviata: l'app deve restare aperta all'ora di invio."))
                        : I18n::tr(QStringLiteral("Hai {count} campagne programmate in attesa. Se chiudi l'applicazione "
                                                  "le campagne non verranno inviate: l'app deve restare aperta all'ora "
                                                  "di invio."),
                                   {{QStringLiteral("count"), QString::number(waiting)}});
    question.kind = ConfirmDialog::Kind::destructive;
    question.confirmLabel = I18n::tr(QStringLiteral("Chiudi comunque"));
    question.cancelLabel = I18n::tr(QStringLiteral("Resta nell'app"));
    question.dismissible = false;
    co_return co_await ConfirmDialog::ask(question, root);
}
