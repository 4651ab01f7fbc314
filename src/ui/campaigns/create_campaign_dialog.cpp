// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/create_campaign_dialog.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/mail/email_html_generator.h"
#include "core/state/sender_accounts_notifier.h"
#include "core/services/scheduling_types.h"
#include "ui/campaigns/campaign_wizard_parts.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/inline_images_blocked_dialog.h"
#include "ui/widgets/user_action.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// Runs the wizard that creates an email campaign in three steps, message, sender and summary, and
// then launches or schedules it. The step widgets only display and emit signals; the choices,
// errors and counts live in the dialog, whose render methods push them back into the steps. Moving
// forward goes through checkLeaving(), and launchCampaign() checks everything again before it
// builds the request. Several methods are coroutines during which the wizard may be closed, so
// they hold a QPointer to it and copies of the tools they await.
constexpr int kNewGroup = CampaignWizardSummaryStep::newGroup;

// Lets a page taller than the dialog scroll, while setWidgetResizable keeps it as wide as the
// view. The scroll area takes ownership of the page.
QWidget *scrolled(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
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
    // Going back is free, going forward must pass the check of the step being left, and tapping
    // the current step does nothing. From the summary (2) a tap on 0 moves at once; from the
    // message (0) a tap on 2 first needs a name and a message.
    connect(m_stepHeader, &CampaignStepHeader::stepTapped, this, [this](int step) {
        if (step < int(m_currentStep))
            setStep(Step(step));
        else if (step > int(m_currentStep))
            tryGoToStep(step);
    });
    column->addWidget(m_stepHeader, 0, Qt::AlignHCenter);
    m_pages = new QStackedWidget;
    m_messageStep = new CampaignWizardMessageStep(m_trackReads, m_trackClicks);
    m_pages->addWidget(m_messageStep);
    m_senderStep = new CampaignWizardSenderStep;
    m_pages->addWidget(scrolled(m_senderStep));
    m_summaryStep = new CampaignWizardSummaryStep(m_folderName);
    m_pages->addWidget(scrolled(m_summaryStep));
    // The order of the pages matters: the first three match the values of Step, and this one is
    // index 3, which render() shows during a launch.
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
    // Shares its handler with the continue button; handleContinue() launches when the current step
    // is the summary, the only one where this button is shown.
    connect(m_sendNow, &QPushButton::clicked, this, [this] { runUserAction(handleContinue()); });

    connectSteps();
    // The summary shows the chosen sender's data, so it is redrawn along with the sender list.
    connect(&m_tools.accounts, &SenderAccountsNotifier::changed, this, [this] { renderSenderStep(); renderSummaryStep(); });
    // Counting may finish after the wizard is already on screen; calculateRecipients() redraws the
    // summary itself when the numbers arrive.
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

// Stores what the steps report and redraws just the step concerned. It must run after the
// constructor has created the message, sender and summary steps.
void CreateCampaignDialog::connectSteps()
{
    connect(m_messageStep, &CampaignWizardMessageStep::nameEdited, this, [this] {
        // Redraws only when there is an error to clear, not on each keystroke.
        if (m_nameError) {
            m_nameError = false;
            renderMessageStep();
        }
    });
    connect(m_messageStep, &CampaignWizardMessageStep::chooseMessageRequested, this,
            [this] { runUserAction(openChooseMessageDialog()); });
    connect(m_messageStep, &CampaignWizardMessageStep::previewWidthChosen, this, [this](bool mobile) {
        m_isMobilePreview = mobile;
        renderMessageStep();
    });
    // The tracking switches are only stored here, without a redraw; launchCampaign() reads them
    // when it fills the request.
    connect(m_messageStep, &CampaignWizardMessageStep::trackReadsToggled, this, [this](bool on) { m_trackReads = on; });
    connect(m_messageStep, &CampaignWizardMessageStep::trackClicksToggled, this, [this](bool on) { m_trackClicks = on; });
    connect(m_senderStep, &CampaignWizardSenderStep::senderChosen, this, &CreateCampaignDialog::chooseSender);
    connect(m_summaryStep, &CampaignWizardSummaryStep::recipientsModeChosen, this, &CreateCampaignDialog::chooseRecipientsMode);
    connect(m_summaryStep, &CampaignWizardSummaryStep::trackingReachChosen, this, [this](bool onlyWithConsent) {
        m_trackingOnlyWithConsent = onlyWithConsent;
        renderSummaryStep();
    });
    connect(m_summaryStep, &CampaignWizardSummaryStep::groupChosen, this, [this](std::optional<qint64> choice) {
        m_groupChoice = choice;
        renderSummaryStep();
        // The redraw comes first, so the step already knows the new choice when its name field
        // gets the focus. An empty choice never equals kNewGroup.
        if (m_groupChoice == kNewGroup)
            m_summaryStep->groupNameField()->setFocus();
    });
}

CreateCampaignDialog::~CreateCampaignDialog() = default;

// The arrow depends on the layout direction, so the icon has to be made again when the direction
// changes.
QIcon CreateCampaignDialog::onwardIcon() const
{
    return AppIcons::icon(Glyph::arrowRight, AppTheme::onHeaderColor(), 18, layoutDirection());
}

void CreateCampaignDialog::changeEvent(QEvent *event)
{
    // m_continue is tested because a change event can arrive before the constructor has created
    // the button.
    if (event->type() == QEvent::LayoutDirectionChange && m_continue)
        m_continue->setIcon(onwardIcon());
    CustomAlertDialog::changeEvent(event);
}

// Gives true only when the wizard was accepted, which launchCampaign() does after a campaign was
// created; closing it any other way gives false.
QCoro::Task<bool> CreateCampaignDialog::ask(CampaignAudience audience, std::optional<QString> folderName, Tools tools,
                                            QWidget *parent)
{
    DialogHandle dialog(new CreateCampaignDialog(std::move(audience), std::move(folderName), std::move(tools),
                                                 parent ? parent->window() : nullptr));
    const int code = co_await dialog->run();
    co_return code == QDialog::Accepted;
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
    // While launching, the progress page hides the current step without changing m_currentStep, so
    // a failed launch returns to the step it started from.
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
    m_messageStep->render({m_selectedMessage, m_messageHtml, m_nameError, m_messageError, m_isMobilePreview});
}

QList<SenderAccountModel> CreateCampaignDialog::verifiedAccounts() const
{
    // Stays empty while the accounts are still loading or failed to load, as state() then has no
    // value to offer.
    QList<SenderAccountModel> verified;
    if (const QList<SenderAccountModel> *accounts = m_tools.accounts.state().value())
        for (const SenderAccountModel &account : *accounts)
            if (account.verificato == 1)
                verified << account;
    return verified;
}

void CreateCampaignDialog::renderSenderStep()
{
    const QList<SenderAccountModel> verified = verifiedAccounts();
    m_senderStep->render(m_tools.accounts.state(), verified, m_senderError, m_selectedSenderId);
    const QList<qint64> &ids = m_senderStep->listedSenders();
    // On the sender step, the first verified account is chosen for the user when none of them is.
    if (m_currentStep == Step::sender && !verified.isEmpty() && (!m_selectedSenderId || !ids.contains(*m_selectedSenderId))) {
        // Deferred to the event loop because chooseSender() renders this step again, which would
        // nest inside the current render. With senders 4 and 7 listed and none chosen, 4 is
        // picked; the same happens if the chosen one, say 9, is no longer listed.
        QPointer<CreateCampaignDialog> self(this);
        const qint64 first = ids.first();
        QTimer::singleShot(0, this, [self, first] {
            // Checked again when the timer fires, since the user may have picked a sender in
            // between, and that pick must stand.
            if (self && (!self->m_selectedSenderId || !self->m_senderStep->listedSenders().contains(*self->m_selectedSenderId)))
                self->chooseSender(first);
        });
    }
}

void CreateCampaignDialog::renderSummaryStep()
{
    CampaignWizardSummaryStep::Look look;
    look.calculatingRecipients = m_isCalculatingRecipients;
    look.counts = m_counts;
    look.recipientsMode = m_recipientsMode;
    // Searches all accounts, not just the verified ones. Without a match, look.sender keeps its
    // default.
    if (const QList<SenderAccountModel> *accounts = m_tools.accounts.state().value())
        for (const SenderAccountModel &account : *accounts)
            if (m_selectedSenderId && account.id == m_selectedSenderId)
                look.sender = account;
    look.trackingOnlyWithConsent = m_trackingOnlyWithConsent;
    look.recipientsError = m_recipientsError;
    look.message = m_selectedMessage;
    look.htmlSize = m_messageHtml.size();
    look.groups = m_campaignGroups;
    look.groupChoice = m_groupChoice;
    m_summaryStep->render(look);
}

// --- Moves

void CreateCampaignDialog::setStep(Step step)
{
    // Changes the step without any check; callers that move forward call checkLeaving() first.
    m_currentStep = step;
    render();
}

// Tells whether the given step is complete and, if not, shows its errors. The summary passes here
// because launchCampaign() does its own checks.
bool CreateCampaignDialog::checkLeaving(Step step)
{
    if (step == Step::message) {
        // Both conditions are evaluated before returning, so a missing name and a missing message
        // are reported together.
        m_nameError = nameField()->text().trimmed().isEmpty();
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
    // The summary has returned above, so the sum stays within the steps: 0 becomes 1, and 1
    // becomes 2.
    setStep(Step(int(m_currentStep) + 1));
}

// Goes back one step without checking anything and without closing the wizard; on the first step
// it does nothing.
void CreateCampaignDialog::handleCancel()
{
    if (m_currentStep != Step::message)
        setStep(Step(int(m_currentStep) - 1));
}

// Checks only the step being left, even when the tap skips one. A sender missed this way is caught
// in launchCampaign().
void CreateCampaignDialog::tryGoToStep(int step)
{
    if (checkLeaving(m_currentStep))
        setStep(Step(step));
}

QCoro::Task<> CreateCampaignDialog::handleSchedule()
{
    QPointer<CreateCampaignDialog> self(this);
    // The callables are copied into the coroutine because the wizard, and m_tools with it, may be
    // destroyed while the question is open.
    auto ask = m_tools.askSchedule;
    auto enable = m_tools.enableScheduler;
    QWidget *context = this;
    const std::optional<ScheduleSendResult> answer = co_await ask(context);
    if (!answer || !self)
        co_return;
    if (answer->enableScheduler)
        enable();
    // Tested once more because enable() runs code from outside the dialog, which might close it.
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
    // No answer means the choice was dismissed; the message, the name and their errors then stay
    // as they were.
    if (!answer || !self)
        co_return;
    QString html;
    // The HTML is generated from the JSON when there is some; the stored HTML serves when the JSON
    // is empty or yields nothing.
    if (!answer->json.isEmpty())
        html = EmailHtmlGenerator::buildHtmlFromJson(answer->json);
    if (html.isEmpty())
        html = answer->html;
    // Replaces whatever name was typed before with the message's own name, which the user can
    // still edit.
    nameField()->setText(answer->name);
    m_selectedMessage = *answer;
    m_messageHtml = html;
    m_messageError = false;
    m_nameError = false;
    render();
}

void CreateCampaignDialog::chooseRecipientsMode(CampaignRecipientsMode mode)
{
    // Ignored until the counts are known, since the active count would be taken from numbers not
    // yet loaded.
    if (m_isCalculatingRecipients)
        return;
    m_recipientsMode = mode;
    updateActiveRecipients();
    // The old error concerned the previous mode; launchCampaign() works it out again for the new
    // one.
    m_recipientsError.reset();
    renderSummaryStep();
}

// Also called by the deferred preselection in renderSenderStep(). The id is stored before
// rendering, so that render finds a listed sender and schedules no further preselection.
void CreateCampaignDialog::chooseSender(qint64 accountId)
{
    m_selectedSenderId = accountId;
    renderSenderStep();
    renderSummaryStep();
}

// Must run after each change of m_counts or of the mode. With 120 valid recipients in the chosen
// mode the active count is 120; with 0 the launch is refused.
void CreateCampaignDialog::updateActiveRecipients()
{
    m_activeRecipientsCount = m_counts.of(m_recipientsMode).valid;
}

QCoro::Task<> CreateCampaignDialog::calculateRecipients()
{
    QPointer<CreateCampaignDialog> self(this);
    // The shared pointer and the copied audience keep the counting independent of the wizard,
    // which may be closed before it ends.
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
    // Also reached after a failure, with counts at their defaults, so the summary leaves its
    // calculating state either way.
    m_counts = counts;
    m_isCalculatingRecipients = false;
    updateActiveRecipients();
    renderSummaryStep();
}

void CreateCampaignDialog::loadCampaignGroups()
{
    // A failure is only logged: groups are optional, and the wizard opens without the list.
    try {
        m_campaignGroups = m_tools.launcher->campaignGroups();
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Reading the campaign groups: ") + QString::fromUtf8(error.what()));
    }
}

// Launches at once when scheduledAt is empty, otherwise for the given time. Members are touched
// after the wait only if self still points to the wizard.
QCoro::Task<> CreateCampaignDialog::launchCampaign(std::optional<QDateTime> scheduledAt)
{
    // A second press that arrives before the progress view replaced the buttons.
    if (m_launchRequested)
        co_return;
    m_launchRequested = true;
    QPointer<CreateCampaignDialog> self(this);
    // Clears the flag on each way out, including early returns and errors, so a refused launch can
    // be tried again.
    const auto release = qScopeGuard([self] {
        if (self)
            self->m_launchRequested = false;
    });

    CampaignLaunchRequest request;
    request.name = nameField()->text().trimmed();
    request.subject = m_selectedMessage ? m_selectedMessage->subject.trimmed() : QString();
    request.html = m_messageHtml;
    // All the errors are worked out before the first return, so each step already shows its own
    // when the user gets there. With both message and sender missing, the wizard jumps to the
    // message step, the earliest one at fault.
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
    // Asked before anything is created, because the answer depends on the sender together with the
    // HTML. The wizard moves to the sender step first, so that another account can be chosen once
    // the explanation is closed.
    if (const std::optional<QString> refusal = m_tools.launcher->inlineImagesRefusal(m_selectedSenderId, request.html)) {
        setStep(Step::sender);
        QWidget *context = this;
        QString reason = *refusal;
        co_await showInlineImagesBlockedDialog(context, std::move(reason));
        co_return;
    }

    // Has a value here: an empty one set m_senderError and returned above.
    request.senderId = *m_selectedSenderId;
    // kNewGroup is a marker and must not reach the request as a group id. A blank name for the new
    // group sets neither field.
    if (m_groupChoice == kNewGroup) {
        const QString groupName = groupNameField()->text().trimmed();
        if (!groupName.isEmpty())
            request.newGroupName = groupName;
    } else {
        request.groupId = m_groupChoice;
    }
    request.trackReads = m_trackReads;
    request.trackClicks = m_trackClicks;
    request.trackingOnlyWithConsent = m_trackingOnlyWithConsent;
    request.mode = m_recipientsMode;
    // Copied, not moved, because a failed launch leaves the wizard open and a second try needs the
    // audience again.
    request.audience = m_audience;
    request.scheduledAt = scheduledAt;
    request.now = m_tools.now();
    // Set together with the redraw: the progress page replaces the step, the buttons disappear and
    // Escape is ignored until the launch ends.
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
        // Outside the test on self, so the failure is reported even if the wizard has been closed.
        AppNotify::error(I18n::tr(QStringLiteral("Impossibile creare la campagna: {error}"), {{QStringLiteral("error"), reason}}));
        co_return;
    }
    // The launch found nobody to send to, although the count made when the wizard opened was above
    // 0. The wizard returns to the step with an error in place of a new campaign.
    if (!result.campaignId) {
        if (self) {
            m_isLaunching = false;
            m_recipientsError = I18n::tr(QStringLiteral(
                "Nessun destinatario valido per l'invio (controlla Opt-in, Block List e Nuove Rimozioni)"));
            render();
        }
        co_return;
    }
    // Only a scheduled campaign is announced here, with its date; an immediate one just closes the
    // wizard.
    if (scheduledAt)
        AppNotify::success(I18n::tr(QStringLiteral("Campagna programmata per il {date}."),
                                    {{QStringLiteral("date"), Scheduling::formatDateTime(*scheduledAt)}}));
    // Accepting is what makes ask() return true.
    if (self)
        self->accept();
}

void CreateCampaignDialog::keyPressEvent(QKeyEvent *event)
{
    // Swallows Escape while a launch runs, so the key can't close the progress view; the base
    // class handles it otherwise.
    if (event->key() == Qt::Key_Escape && m_isLaunching) {
        event->accept();
        return;
    }
    CustomAlertDialog::keyPressEvent(event);
}
