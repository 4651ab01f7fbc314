// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_tools/ai_text_assistant_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/message_tool_parts.h"
#include "ui/widgets/user_action.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

using AppIcons::Glyph;
namespace Parts = MessageToolParts;

// Builds and drives the AI text dialog as a small state machine: the busy flag, the error, the
// current action and the cached results are changed first, then render() redraws the widgets from
// them. Tabs, the retry button and the first showing all enter through runAction(), which either
// shows a cached result or sends fetch() to the service. Improve and shorten share one editable
// text box, while variants appear as selectable cards. applyAndClose() stores the chosen text
// before accepting, so ask() can hand it to its caller once the dialog has closed.
struct ActionLook
{
    QString action;
    QString tab;
    QRgb accent;
    Glyph glyph;
};

// The list order is the tab order. The labels are translated on the first call and then kept for
// the life of the process. Each action here gets a tab from buildSelector(), and render() relies
// on that when it looks the tabs up.
const QList<ActionLook> &looks()
{
    static const QList<ActionLook> list{
        {AiActions::improve, I18n::tr(QStringLiteral("Migliora")), AppColors::aiImprove, Glyph::sparkle},
        {AiActions::shorten, I18n::tr(QStringLiteral("Accorcia")), AppColors::aiShorten, Glyph::compress},
        {AiActions::variants, I18n::tr(QStringLiteral("Genera varianti")), AppColors::aiVariants, Glyph::list},
    };
    return list;
}

// Any action other than shorten and variants gets the improve wording.
QString busyTextOf(const QString &action)
{
    if (action == AiActions::shorten)
        return I18n::tr(QStringLiteral("Sintesi e riduzione del testo con DeepSeek AI in corso..."));
    if (action == AiActions::variants)
        return I18n::tr(QStringLiteral("Generazione di 3 varianti con stili differenti in corso..."));
    return I18n::tr(QStringLiteral("Ottimizzazione del testo con DeepSeek AI in corso..."));
}

// Repeats three accents however many variants come back: index 3 gives 3 % 3 = 0 and so the first
// colour again. The index must not be negative.
QColor cardColor(int index)
{
    static const QRgb cycle[] = {AppColors::aiImprove, AppColors::aiShorten, AppColors::aiVariants};
    return AppTheme::color(cycle[index % 3]);
}

QToolButton *copyButton(const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setIcon(AppIcons::icon(Glyph::copy, AppTheme::color(AppColors::glyph), 16));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// One variant: a card the user taps to choose it and double-taps to use it.
class VariantCard : public QFrame
{
public:
    // Both callbacks are called without a check, so neither may be empty.
    VariantCard(std::function<void()> onTap, std::function<void()> onDoubleTap)
        : m_onTap(std::move(onTap))
        , m_onDoubleTap(std::move(onDoubleTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The base handler is not called, so the press stays accepted and goes no further than the
    // card, even for buttons other than the left one. Qt sends a press before a double-click
    // event, so a double tap runs m_onTap first and m_onDoubleTap after it.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onTap();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onDoubleTap();
    }

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onDoubleTap;
};

// The selection flag affects only the subtitle; icon, title and width are the same in both cases.
CustomAlertDialog::Inputs frameOf(bool isSelection)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(Glyph::sparkle, AppTheme::onHeaderColor(), 24);
    frame.title = I18n::tr(QStringLiteral("Assistente AI Testo"));
    frame.subtitle = isSelection
        ? I18n::tr(QStringLiteral("Porzione selezionata • Migliora e Accorcia: 1 token ciascuno • Varianti: 2 token"))
        : I18n::tr(QStringLiteral("Intero blocco di testo • Migliora e Accorcia: 1 token ciascuno • Varianti: 2 token"));
    frame.maxWidth = 640;
    return frame;
}

}

// The base class is initialised first, so isSelection is read before `inputs` is moved from.
// m_currentAction copies from m_inputs, which works because m_inputs is declared ahead of it in
// the class. The pages and buttons must all exist before the render() at the end, which
// dereferences them.
AiTextAssistantDialog::AiTextAssistantDialog(Inputs inputs, AiTextAssistant &service, QWidget *parent)
    : CustomAlertDialog(frameOf(inputs.isSelection), parent)
    , m_inputs(std::move(inputs))
    , m_service(service)
    , m_currentAction(m_inputs.action)
{
    setObjectName(QStringLiteral("aiTextAssistantDialog"));
    auto *body = setContent(new QWidget);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(buildSelector());
    m_pages = new QStackedWidget;
    m_pages->setMinimumHeight(330);
    m_busyPage = buildBusyPage();
    m_errorPage = buildErrorPage();
    m_proposalPage = buildProposalPage();
    m_variantsPage = buildVariantsPage();
    for (QWidget *page : {m_busyPage, m_errorPage, m_proposalPage, m_variantsPage})
        m_pages->addWidget(page);
    column->addWidget(m_pages, 1);

    m_retry = setActionsLeading(AppButtons::outlined(I18n::tr(QStringLiteral("Riprova"))));
    m_retry->setObjectName(QStringLiteral("aiRetryButton"));
    m_retrySpinner = Parts::buttonSpinner(m_retry, AppTheme::color(AppColors::accent));
    // Retry passes true to skip the cached result and ask the service again, whereas a tab click
    // is content with what is held.
    connect(m_retry, &QPushButton::clicked, this, [this] { runAction(m_currentAction, true); });
    m_cancel = addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this));
    // Created without a label because render() sets one that fits the current action.
    m_apply = addAction(AppButtons::accent(QString(), AppIcons::icon(Glyph::check, AppTheme::onHeaderColor(), 16)));
    m_apply->setObjectName(QStringLiteral("aiApplyButton"));
    connect(m_apply, &QPushButton::clicked, this, &AiTextAssistantDialog::applyAndClose);
    render();
}

// Inputs is taken by value so that the coroutine owns it. The dialog can be destroyed while run()
// is awaited, so the handle is tested again before chosenText() is read; a dialog that has gone
// counts as cancelled.
QCoro::Task<std::optional<QString>> AiTextAssistantDialog::ask(Inputs inputs, AiTextAssistant &service, QWidget *parent)
{
    DialogHandle dialog(new AiTextAssistantDialog(std::move(inputs), service, parent ? parent->window() : nullptr));
    if (co_await dialog->run() != QDialog::Accepted || !dialog.get())
        co_return std::nullopt;
    co_return dialog->chosenText();
}

QWidget *AiTextAssistantDialog::buildSelector()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const ActionLook &look : looks()) {
        auto *tab = new QPushButton(look.tab);
        tab->setObjectName(QStringLiteral("aiTab_") + look.action);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMinimumHeight(40);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The action is copied into the lambda, so the click handler does not depend on the loop
        // variable.
        connect(tab, &QPushButton::clicked, this, [this, action = look.action] { runAction(action); });
        m_tabs.insert(look.action, tab);
        layout->addWidget(tab, 1);
    }
    return row;
}

QWidget *AiTextAssistantDialog::buildBusyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new BusySpinner, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    // Left empty here; render() fills it with the running action's message.
    m_busyText = Parts::text(QString(), QFont::DemiBold);
    m_busyText->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_busyText);
    QLabel *wait = Parts::text(I18n::tr(QStringLiteral("Attendi qualche secondo")));
    wait->setAlignment(Qt::AlignCenter);
    Parts::setTextColor(wait, AppTheme::color(AppColors::hint));
    layout->addWidget(wait);
    layout->addStretch(1);
    return page;
}

QWidget *AiTextAssistantDialog::buildErrorPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    const QColor danger = AppTheme::color(AppColors::danger);
    layout->addWidget(Parts::glyph(Glyph::errorCircle, danger, 40), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    QLabel *heading = Parts::text(I18n::tr(QStringLiteral("Si è verificato un problema")), QFont::Bold, 1);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    m_errorLabel = Parts::text(QString());
    m_errorLabel->setObjectName(QStringLiteral("aiErrorText"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    // Lets the user select the error message and copy it.
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Parts::setTextColor(m_errorLabel, danger);
    layout->addWidget(m_errorLabel);
    layout->addStretch(1);
    return page;
}

// The original text is filled in once, as m_inputs does not change afterwards. The heading, icon,
// badge and accent of the proposal depend on the action and are left to render().
QWidget *AiTextAssistantDialog::buildProposalPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    const QColor border = AppTheme::borderColor(this);
    QFrame *original = Parts::box(QStringLiteral("aiOriginalBox"), AppTheme::subHeaderColor(this), border);
    auto *originalColumn = new QVBoxLayout(original);
    originalColumn->setContentsMargins(14, 10, 14, 12);
    originalColumn->setSpacing(6);
    auto *originalHead = new QHBoxLayout;
    QLabel *originalTitle = Parts::text(I18n::tr(QStringLiteral("TESTO ORIGINALE")), QFont::Bold, -1, false);
    Parts::setTextColor(originalTitle, AppTheme::color(AppColors::hint));
    originalHead->addWidget(originalTitle);
    originalHead->addStretch(1);
    // QString::size() counts UTF-16 units, so a character outside the basic plane, such as most
    // emoji, counts as two. The badge and the variant cards count the same way.
    QLabel *count = Parts::text(I18n::tr(QStringLiteral("{count} caratteri"),
                                         {{QStringLiteral("count"), QString::number(m_inputs.text.size())}}),
                                QFont::Normal, -1, false);
    Parts::setTextColor(count, AppTheme::color(AppColors::hint));
    originalHead->addWidget(count);
    originalColumn->addLayout(originalHead);
    auto *originalText = new Parts::ElidedText(4);
    originalText->setObjectName(QStringLiteral("aiOriginalText"));
    originalText->setFullText(m_inputs.text);
    originalColumn->addWidget(originalText);
    layout->addWidget(original);

    m_proposalBox = Parts::box(QStringLiteral("aiProposalBox"), AppTheme::cardBackgroundColor(this), border, 2);
    auto *proposalColumn = new QVBoxLayout(m_proposalBox);
    proposalColumn->setContentsMargins(14, 10, 14, 12);
    proposalColumn->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    m_proposalIcon = new QLabel;
    head->addWidget(m_proposalIcon);
    m_proposalHeading = Parts::text(QString(), QFont::Bold, -1, false);
    head->addWidget(m_proposalHeading);
    head->addStretch(1);
    m_badge = Parts::text(QString(), QFont::DemiBold, -1, false);
    m_badge->setObjectName(QStringLiteral("aiLengthBadge"));
    head->addWidget(m_badge);
    QToolButton *copy = copyButton(I18n::tr(QStringLiteral("Copia testo")));
    copy->setObjectName(QStringLiteral("aiCopyProposal"));
    // Reads the editor at click time, so the user's edits are copied too. Unlike applyAndClose(),
    // this does not trim the text.
    connect(copy, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_proposalEdit->toPlainText());
        AppNotify::success(I18n::tr(QStringLiteral("Testo copiato negli appunti")));
    });
    head->addWidget(copy);
    proposalColumn->addLayout(head);
    m_proposalEdit = new QPlainTextEdit;
    m_proposalEdit->setObjectName(QStringLiteral("aiProposal"));
    // The editor's height ranges from four to seven lines plus 16 pixels: with a line spacing of
    // 20 that is 96 to 156. Longer text scrolls inside it.
    const int line = m_proposalEdit->fontMetrics().lineSpacing();
    m_proposalEdit->setMinimumHeight(4 * line + 16);
    m_proposalEdit->setMaximumHeight(7 * line + 16);
    // Typing refreshes the length badge. setPlainText() fires this signal as well, so code that
    // fills the editor must have the rest of the state ready first, and the editor must stay
    // untouched until the constructor has created the buttons that render() uses.
    connect(m_proposalEdit, &QPlainTextEdit::textChanged, this, &AiTextAssistantDialog::render);
    proposalColumn->addWidget(m_proposalEdit);
    layout->addWidget(m_proposalBox);
    layout->addStretch(1);
    return page;
}

// Holds both the empty notice and the scroll area; renderVariants() shows one and hides the other.
QWidget *AiTextAssistantDialog::buildVariantsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_noVariants = Parts::text(I18n::tr(QStringLiteral("Nessuna variante disponibile.")));
    m_noVariants->setObjectName(QStringLiteral("aiNoVariants"));
    m_noVariants->setAlignment(Qt::AlignCenter);
    Parts::setTextColor(m_noVariants, AppTheme::color(AppColors::mutedText));
    layout->addWidget(m_noVariants);
    m_variantsScroll = new QScrollArea;
    m_variantsScroll->setWidgetResizable(true);
    m_variantsScroll->setFrameShape(QFrame::NoFrame);
    auto *cards = new QWidget;
    m_cardColumn = new QVBoxLayout(cards);
    m_cardColumn->setContentsMargins(0, 0, 4, 0);
    m_cardColumn->setSpacing(10);
    // The trailing stretch keeps the cards at the top. It must remain the last item, because
    // renderVariants() inserts each card just before it.
    m_cardColumn->addStretch(1);
    m_variantsScroll->setWidget(cards);
    layout->addWidget(m_variantsScroll, 1);
    return page;
}

// fetch() discards a reply that finds the dialog hidden, so the first action starts here and not
// in the constructor.
void AiTextAssistantDialog::firstShown()
{
    runAction(m_inputs.action);
}

void AiTextAssistantDialog::done(int result)
{
    // A request still running is cut off; its failure only reaches the developer log.
    delete m_client;
    // Cleared so that another done() or fetch() does not delete the same object twice.
    m_client = nullptr;
    CustomAlertDialog::done(result);
}

// Leaves the dialog either showing a cached result or busy with a request. On retry `action`
// refers to m_currentAction itself, which is harmless because the assignment below keeps its value
// and fetch() takes its own copy.
void AiTextAssistantDialog::runAction(const QString &action, bool forceRefresh)
{
    // The tabs stay enabled during a request, so this guard is what keeps to one request at a time
    // and stops m_currentAction from changing under a running fetch().
    if (m_busy)
        return;
    m_currentAction = action;
    // An error belongs to the last attempt only. If a retry fails after an earlier success,
    // clicking the same tab clears the error and brings the cached result back.
    m_error.reset();
    if (!forceRefresh) {
        // Tests for the key and not for a non-empty list, so a reply with no variants is also
        // remembered and shown as the empty notice until the user retries.
        if (action == AiActions::variants && m_variants.contains(action)) {
            m_selectedVariant = 0;
            render();
            return;
        }
        // Improve and shorten write to the same editor, so returning to either one must reload its
        // text from the cache.
        if (action != AiActions::variants && m_results.contains(action)) {
            m_proposalEdit->setPlainText(m_results.value(action)); // the user's edits go
            render();
            return;
        }
    }
    // Set and drawn before the request starts, so the busy page appears at once and further clicks
    // are turned away.
    m_busy = true;
    render();
    runUserAction(fetch(action));
}

// Takes the action by value because the coroutine outlives the call that started it, and a
// reference could dangle or change after the await.
QCoro::Task<> AiTextAssistantDialog::fetch(QString action)
{
    delete m_client;
    // A new owner object for each request, parented to the dialog so that it also goes when the
    // dialog is destroyed. The previous one is deleted just above, whether or not its request has
    // finished.
    m_client = new QObject(this);
    // Members may be touched after the await only once this pointer shows that the dialog still
    // exists.
    QPointer<AiTextAssistantDialog> self(this);
    AiTextAssistant &service = m_service;
    QPointer<const QObject> client(m_client); // named: see SpamScoreDialog::checkSpamScore
    const AiAssistantOutcome outcome = co_await service.run(action, m_inputs.text, std::move(client));
    // A reply for a destroyed or closed dialog is dropped without changing any state. The null
    // test must come first, since isVisible() needs a live object.
    if (!self || !self->isVisible())
        co_return;
    // Must precede the setPlainText() below, whose textChanged signal calls render(); with the
    // flag still set, that call would draw the busy page again.
    m_busy = false;
    // A failure leaves the caches alone, so an earlier result for this action survives.
    if (outcome.error) {
        m_error = outcome.error;
    } else if (action == AiActions::variants) {
        m_variants.insert(action, outcome.variants);
        // The old index could lie beyond the end of the new list, so the choice returns to the
        // first card.
        m_selectedVariant = 0;
    } else {
        // The cache keeps the service's text. Edits live only in the editor and are lost when the
        // result is loaded again.
        m_results.insert(action, outcome.resultText);
        m_proposalEdit->setPlainText(outcome.resultText);
    }
    render();
}

QString AiTextAssistantDialog::proposal() const
{
    return m_proposalEdit->toPlainText();
}

// Accepts any index without a check. One outside the list highlights no card, and applyAndClose()
// then finds no text to use.
void AiTextAssistantDialog::selectVariant(int index)
{
    m_selectedVariant = index;
    render();
}

// Variants are used exactly as received, while the edited proposal is trimmed, so one made only of
// spaces counts as empty. With nothing to apply the dialog stays open.
void AiTextAssistantDialog::applyAndClose()
{
    QString chosen;
    if (m_currentAction == AiActions::variants) {
        const QList<AiVariant> list = variants();
        // Covers both an empty list and an index out of range; `chosen` then stays empty and leads
        // to the warning.
        if (m_selectedVariant >= 0 && m_selectedVariant < list.size())
            chosen = list.at(m_selectedVariant).text;
    } else {
        chosen = m_proposalEdit->toPlainText().trimmed();
    }
    if (chosen.isEmpty()) {
        AppNotify::warning(I18n::tr(QStringLiteral("Nessun testo generato da applicare.")));
        return;
    }
    // Stored before accept(), because ask() reads it as soon as the dialog's run has ended.
    m_chosen = chosen;
    accept();
}

// The percentage is the change relative to the original: 200 to 150 characters gives -50 / 200 =
// -25%, with 50 fewer, and 200 to 250 gives +25%, with 50 more.
std::optional<AiTextAssistantDialog::LengthBadge> AiTextAssistantDialog::lengthBadge(qsizetype original,
                                                                                    qsizetype proposal)
{
    // A zero original would divide by zero below, and an empty proposal has nothing to compare.
    if (original == 0 || proposal == 0)
        return std::nullopt;
    // Rounded to a whole number, so a tiny change can read as 0%: 1000 to 999 is -0.1 and gives
    // "0%" with a count of 1. The branches below therefore compare the lengths, not the
    // percentage.
    const qint64 percent = qint64(std::round(double(proposal - original) / double(original) * 100.0));
    // The minus sign comes from the number itself, whereas the longer case has to write its plus
    // sign in the text.
    if (proposal < original)
        return LengthBadge{I18n::tr(QStringLiteral("{pct}% ({count} car. in meno)"),
                                    {{QStringLiteral("pct"), QString::number(percent)},
                                     {QStringLiteral("count"), QString::number(original - proposal)}}),
                           true};
    if (proposal > original)
        return LengthBadge{I18n::tr(QStringLiteral("+{pct}% ({count} car.)"),
                                    {{QStringLiteral("pct"), QString::number(percent)},
                                     {QStringLiteral("count"), QString::number(proposal - original)}}),
                           false};
    return LengthBadge{I18n::tr(QStringLiteral("Stessa lunghezza")), false};
}

// The first three names go by position alone and ignore the label the service sent; from index 3
// on that label is shown.
QString AiTextAssistantDialog::variantCardLabel(int index, const AiVariant &variant)
{
    switch (index) {
    case 0:
        return I18n::tr(QStringLiteral("Persuasiva & Dinamica"));
    case 1:
        return I18n::tr(QStringLiteral("Coinvolgente & Informale"));
    case 2:
        return I18n::tr(QStringLiteral("Elegante & Istituzionale"));
    default:
        return variant.label;
    }
}

// render() runs on every edit of the proposal, so the stack is touched only when the page really
// changes.
void AiTextAssistantDialog::showPage(QWidget *page)
{
    if (m_pages->currentWidget() != page)
        m_pages->setCurrentWidget(page);
}

// Redraws everything from the current state and can be called at any time after construction. It
// must not change the editor's text, because textChanged leads straight back here.
void AiTextAssistantDialog::render()
{
    for (const ActionLook &look : looks()) {
        QPushButton *tab = m_tabs.value(look.action);
        const bool chosen = look.action == m_currentAction;
        const QColor accent = AppTheme::color(look.accent);
        tab->setIcon(AppIcons::icon(look.glyph, chosen ? AppTheme::onHeaderColor() : accent, 18));
        MessageToolParts::styleTab(tab, chosen, accent, this, 10);
    }

    const bool variantsView = m_currentAction == AiActions::variants;
    // The order of these tests sets the priority: a running request hides an old error, and an
    // error hides any result still in the cache.
    if (m_busy) {
        m_busyText->setText(busyTextOf(m_currentAction));
        showPage(m_busyPage);
    } else if (m_error) {
        m_errorLabel->setText(*m_error);
        showPage(m_errorPage);
    } else if (variantsView) {
        renderVariants();
        showPage(m_variantsPage);
    } else {
        const bool shortening = m_currentAction == AiActions::shorten;
        const QColor accent = AppTheme::color(shortening ? AppColors::aiShorten : AppColors::aiImprove);
        Parts::restyleBox(m_proposalBox, AppTheme::cardBackgroundColor(this), accent, 2);
        m_proposalIcon->setPixmap(AppIcons::pixmap(shortening ? Glyph::compress : Glyph::sparkle, accent, 18));
        m_proposalHeading->setText(shortening ? I18n::tr(QStringLiteral("PROPOSTA SINTETIZZATA (MODIFICABILE)"))
                                              : I18n::tr(QStringLiteral("PROPOSTA OTTIMIZZATA (MODIFICABILE)")));
        Parts::setTextColor(m_proposalHeading, accent);
        // Measures the editor's live, untrimmed text, so the badge follows each keystroke.
        // Clearing the editor yields no badge and hides the label.
        const auto badge = lengthBadge(m_inputs.text.size(), m_proposalEdit->toPlainText().size());
        m_badge->setVisible(badge.has_value());
        if (badge) {
            m_badge->setText(badge->text);
            Parts::setTextColor(m_badge, AppTheme::color(badge->shorter ? AppColors::verdictGood : AppColors::mutedText));
        }
        showPage(m_proposalPage);
    }

    m_retry->setEnabled(!m_busy);
    Parts::setButtonBusy(m_retry, m_retrySpinner, m_busy,
                         AppIcons::icon(Glyph::refresh, AppTheme::color(AppColors::accent), 16));
    m_apply->setText(variantsView ? I18n::tr(QStringLiteral("Usa questa variante"))
                                  : I18n::tr(QStringLiteral("Sostituisci nel blocco")));
    // Stays enabled when the editor or the variant list is empty; applyAndClose() handles that
    // case with a warning.
    m_apply->setEnabled(!m_busy && !m_error);
}

// Works in two steps: the cards are rebuilt only if the variants differ from those on show, then
// all of them are restyled for the current choice. Selecting a card therefore never replaces the
// widget whose mouse event is being handled.
void AiTextAssistantDialog::renderVariants()
{
    const QList<AiVariant> list = variants();
    m_noVariants->setVisible(list.isEmpty());
    m_variantsScroll->setVisible(!list.isEmpty());
    if (list != m_shownVariants) {
        // Deletion waits for the event loop, so the old cards may still sit in the layout while
        // the new ones are added.
        for (QFrame *card : std::as_const(m_cards))
            card->deleteLater();
        m_cards.clear();
        m_radios.clear();
        m_shownVariants = list;
        for (int index = 0; index < list.size(); ++index) {
            const AiVariant &variant = list.at(index);
            // The index is captured by value and stays right because cards are only appended, and
            // the whole set is dropped when the list changes.
            auto *card = new VariantCard([this, index] { selectVariant(index); },
                                         [this, index] {
                                             // The selection is set first because applyAndClose()
                                             // takes its text from m_selectedVariant.
                                             selectVariant(index);
                                             applyAndClose();
                                         });
            card->setObjectName(QStringLiteral("aiVariantCard"));
            auto *column = new QVBoxLayout(card);
            column->setContentsMargins(12, 10, 12, 12);
            column->setSpacing(6);
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *radio = new QRadioButton;
            radio->setObjectName(QStringLiteral("aiVariantRadio"));
            // The radio button handles its own mouse clicks, so they do not reach the card and
            // need this separate connection.
            connect(radio, &QRadioButton::clicked, this, [this, index] { selectVariant(index); });
            row->addWidget(radio);
            // m_radios and m_cards grow together, one entry per variant, and the styling loop
            // below uses one index for both.
            m_radios.append(radio);
            const QColor color = cardColor(index);
            QLabel *chip = Parts::text(variantCardLabel(index, variant), QFont::DemiBold, -1, false);
            // HexArgb keeps the alpha of the background tint, which the default colour name would
            // leave out.
            chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 2px 10px;")
                                    .arg(color.name(), Parts::tint(color, 0x26).name(QColor::HexArgb)));
            row->addWidget(chip);
            QLabel *count = Parts::text(I18n::tr(QStringLiteral("{count} car."),
                                                 {{QStringLiteral("count"), QString::number(variant.text.size())}}),
                                        QFont::Normal, -1, false);
            Parts::setTextColor(count, AppTheme::color(AppColors::hint));
            row->addWidget(count);
            row->addStretch(1);
            QToolButton *copy = copyButton(I18n::tr(QStringLiteral("Copia variante")));
            // Copies the text into the handler, since `variant` refers into a local list that is
            // gone by the time of a click.
            connect(copy, &QToolButton::clicked, this, [text = variant.text] {
                QGuiApplication::clipboard()->setText(text);
                AppNotify::success(I18n::tr(QStringLiteral("Variante copiata negli appunti")));
            });
            row->addWidget(copy);
            column->addLayout(row);
            QLabel *text = Parts::text(variant.text);
            text->setObjectName(QStringLiteral("aiVariantText"));
            column->addWidget(text);
            // Inserts before the trailing stretch: with only the stretch present, count() is 1 and
            // the card goes to 0; the next one goes to 1. Old cards awaiting deletion raise the
            // count but do not disturb the order of the new ones.
            m_cardColumn->insertWidget(m_cardColumn->count() - 1, card);
            m_cards.append(card);
        }
    }
    const QColor border = AppTheme::borderColor(this);
    for (int index = 0; index < m_cards.size(); ++index) {
        QFrame *card = m_cards.at(index);
        const bool chosen = index == m_selectedVariant;
        const QColor color = cardColor(index);
        Parts::restyleBox(card, chosen ? Parts::tint(color, 0x1A) : AppTheme::cardBackgroundColor(this),
                          chosen ? color : border, chosen ? 2 : 1);
        // Each radio button sits in its own card, so Qt's automatic exclusivity between siblings
        // does not link them and this loop has to uncheck the others. setChecked() does not emit
        // clicked, so selectVariant() is not called again.
        m_radios.at(index)->setChecked(chosen);
    }
}
