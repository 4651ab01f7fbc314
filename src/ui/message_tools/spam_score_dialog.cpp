// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_tools/spam_score_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/message_tools/spam_tab_page.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/inline_images_blocked_dialog.h"
#include "ui/widgets/message_tool_parts.h"
#include "ui/widgets/user_action.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <algorithm>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;
namespace Parts = MessageToolParts;

// Checks one message for spam from a chosen sender and shows how the check stands. The state sits
// in plain fields such as the loading, checked and error flags, the score and the rules; methods
// that change them call render(), which derives the sender row, the result card and the tabs from
// them. initSender() and checkSpamScore() are coroutines that await the checker and must make sure
// the dialog still exists before they touch it again. The checker is held by reference, so it has
// to outlive the dialog.
const int bodyHeight = 560;

// A free function because its result goes to the base class constructor, which runs before the
// dialog's own members are initialised.
CustomAlertDialog::Inputs frame()
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(Glyph::shield, AppTheme::onHeaderColor(), 24);
    inputs.title = I18n::tr(QStringLiteral("Analisi Spam Score"));
    inputs.subtitle = I18n::tr(QStringLiteral("Valutazione del rischio spam per l'oggetto e il corpo del messaggio"));
    inputs.maxWidth = 640;
    inputs.contentPadding = QMargins(20, 16, 20, 16);
    return inputs;
}

}

// Creates all widgets before the first render(), which uses them without null checks, and starts
// loading the senders last.
SpamScoreDialog::SpamScoreDialog(Inputs inputs, SpamChecker &checker, QWidget *parent)
    : CustomAlertDialog(frame(), parent)
    , m_inputs(std::move(inputs))
    , m_checker(checker)
    , m_loadingMessage(I18n::tr(QStringLiteral("Analisi in corso con motore SpamAssassin...")))
{
    setObjectName(QStringLiteral("spamScoreDialog"));
    auto *body = setContent(new QWidget);
    // With the total height fixed, the result cards keep their own height and the tab pages take
    // what is left through their stretch of 1.
    body->setFixedHeight(bodyHeight);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *senderRow = new QHBoxLayout;
    senderRow->setSpacing(8);
    senderRow->addWidget(Parts::glyph(Glyph::mail, AppTheme::color(AppColors::glyph), 18));
    senderRow->addWidget(Parts::text(I18n::tr(QStringLiteral("Mittente:")), QFont::DemiBold, 0, false));
    // Shares its place in the row with the sender box; renderSender() shows one and hides the
    // other. The member is a plain QLabel pointer that renderSender() casts back, so the object
    // made here must stay an ElidedText.
    m_senderText = new Parts::ElidedText(1);
    m_senderText->setObjectName(QStringLiteral("spamSenderText"));
    senderRow->addWidget(m_senderText, 1);
    m_senderBox = new SpamSenderBox;
    senderRow->addWidget(m_senderBox, 1);
    // activated comes only from a choice made by the user, not from setCurrentIndex(), so the
    // selection that render() sets doesn't come back here as a new choice.
    connect(m_senderBox, &QComboBox::activated, this,
            [this](int index) { chooseSender(m_senderBox->itemData(index).toLongLong()); });
    m_analyze = AppButtons::accent(QString());
    m_analyze->setObjectName(QStringLiteral("spamAnalyzeButton"));
    // Keeps the button from shrinking and growing as its text changes between the idle and the
    // busy wording.
    m_analyze->setMinimumWidth(130);
    m_analyzeSpinner = Parts::buttonSpinner(m_analyze, AppTheme::color(AppColors::disabledFilledText));
    connect(m_analyze, &QPushButton::clicked, this, [this] { runUserAction(checkSpamScore()); });
    senderRow->addWidget(m_analyze);
    column->addLayout(senderRow);

    m_cards = new SpamResultCards;
    // Retry runs the same method as the analyse button, so both go through the same busy guard and
    // refusal test.
    connect(m_cards, &SpamResultCards::retryRequested, this, [this] { runUserAction(checkSpamScore()); });
    column->addWidget(m_cards);

    auto *tabBar = new QHBoxLayout;
    tabBar->setSpacing(6);
    // The index is captured by value, so each button keeps its own number. The 3 must match the
    // page loop below, the title and glyph arrays in renderTabs() and the sizes of m_tabContents
    // and m_shownTabs.
    for (int index = 0; index < 3; ++index) {
        auto *tab = new QPushButton;
        tab->setObjectName(QStringLiteral("spamTab%1").arg(index));
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMinimumHeight(36);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(tab, &QPushButton::clicked, this, [this, index] { selectTab(index); });
        m_tabButtons.append(tab);
        tabBar->addWidget(tab, 1);
    }
    column->addLayout(tabBar);
    m_tabPages = new QStackedWidget;
    for (int index = 0; index < 3; ++index) {
        m_tabContents[index] = new SpamTabPage(index);
        m_tabPages->addWidget(m_tabContents[index]);
    }
    column->addWidget(m_tabPages, 1);

    // Shows the dialog's initial state at once; initSender() renders again when the sender's
    // address is known.
    render();
    runUserAction(initSender());
}

// The coroutine stays suspended until the dialog has finished running. Only the reference to the
// checker is kept meanwhile, so the checker must live until the returned task completes. Without a
// parent the dialog gets no parent window.
QCoro::Task<> SpamScoreDialog::showDialog(Inputs inputs, SpamChecker &checker, QWidget *parent)
{
    DialogHandle dialog(new SpamScoreDialog(std::move(inputs), checker, parent ? parent->window() : nullptr));
    co_await dialog->run();
}

// Reads the accounts, preselects the first one and awaits the address to start with. The results
// wait in locals and are written to the fields together after the await, so a render in between
// doesn't see a list without its selection.
QCoro::Task<> SpamScoreDialog::initSender()
{
    // The dialog can be destroyed while this coroutine is suspended; the pointer then turns null,
    // whereas `this` would dangle.
    QPointer<SpamScoreDialog> self(this);
    SpamChecker &checker = m_checker;
    QList<SenderAccountModel> senders = checker.loadSenders();
    // With no accounts nothing is selected, and renderSender() shows the address as plain text
    // instead of the list.
    std::optional<qint64> chosen = senders.isEmpty() ? std::nullopt : senders.first().id;
    const QString email = co_await checker.initialSender(senders);
    if (!self)
        co_return;
    // Moved only now, because initialSender() was given the same list.
    m_senders = std::move(senders);
    m_selectedSenderId = chosen;
    m_senderEmail = email;
    render();
}

// Gives the reason why this account can't send the message's HTML, or nothing if it can. Without a
// selected account there is no refusal, so a check can still run. An id that isn't in the list
// leaves the connection kind empty, and that empty kind is what the checker is asked about.
std::optional<QString> SpamScoreDialog::inlineImagesRefusal(std::optional<qint64> accountId) const
{
    if (!accountId)
        return std::nullopt;
    QString kind;
    for (const SenderAccountModel &account : m_senders)
        if (account.id == accountId)
            kind = account.tipoConnessione;
    return m_checker.refusalFor(kind, m_inputs.html);
}

// The choice stands even if the account is refused: the user is told here, and checkSpamScore()
// asks again before it starts.
void SpamScoreDialog::chooseSender(qint64 accountId)
{
    // Picking the current account again does nothing, so the refusal isn't shown a second time. An
    // empty selection equals no id, so a first pick passes.
    if (m_selectedSenderId == accountId)
        return;
    QString email;
    for (const SenderAccountModel &account : m_senders)
        if (account.id == accountId)
            email = account.emailMittente.trimmed();
    m_selectedSenderId = accountId;
    if (!email.isEmpty())
        m_senderEmail = email;
    render();
    if (const auto refusal = inlineImagesRefusal(accountId))
        runUserAction(showInlineImagesBlockedDialog(this, *refusal));
}

// Moves the state from idle to loading and then to a score or an error, rendering at each change.
// Both buttons end up here.
QCoro::Task<> SpamScoreDialog::checkSpamScore()
{
    // One check at a time: a second call while one is pending returns without touching the running
    // one.
    if (m_isLoading)
        co_return;
    // Asked before any field changes, so a refused check leaves an earlier score and its notes on
    // view.
    if (const auto refusal = inlineImagesRefusal(m_selectedSenderId)) {
        co_await showInlineImagesBlockedDialog(this, *refusal);
        co_return;
    }
    m_isLoading = true;
    // Set at the start rather than on success, because resultCardIndex() tests it first and would
    // otherwise keep the initial card up during the first check.
    m_hasChecked = true;
    // Drops the former result so that the tabs don't show old rules beside a new check.
    m_score.reset();
    m_rules.clear();
    m_error = false;
    // An earlier run may have left the text of its second attempt in the field.
    m_loadingMessage = I18n::tr(QStringLiteral("Analisi in corso con motore SpamAssassin..."));
    render();

    QPointer<SpamScoreDialog> self(this);
    SpamChecker &checker = m_checker;
    // Every argument of an awaited call is a named object: GCC 12 destroys a temporary made in
    // the call twice, which here unbalanced the dialog's guard and corrupted the heap.
    std::function<void()> beforeRetry = [self] {
        // The checker calls this while the coroutine is suspended, when the dialog may already be
        // closed or destroyed.
        if (!self || !self->isVisible())
            return;
        self->m_loadingMessage = I18n::tr(QStringLiteral("Coda server occupata, secondo tentativo in corso..."));
        self->render();
    };
    const SpamCheckOutcome outcome =
        co_await checker.check(m_senderEmail, m_inputs.subject, m_inputs.html, std::move(beforeRetry));
    // A check that outlives the dialog changes nothing.
    if (!self || !self->isVisible())
        co_return;
    m_isLoading = false;
    // An outcome without a result is the sign of failure. The score was cleared above and stays
    // empty, which leads resultCardIndex() to the error card.
    if (outcome.result) {
        m_score = outcome.result->score;
        m_rules = outcome.result->rules;
        m_error = false;
    } else {
        m_error = true;
    }
    render();
}

// Expects 0 to 2 and doesn't check it. The check's state is left alone.
void SpamScoreDialog::selectTab(int index)
{
    m_selectedTab = index;
    render();
}

// Computed anew on each call from the current fields. The values are passed by position, so their
// order must follow the fields of the input type.
QList<QualityCheck> SpamScoreDialog::qualityChecks() const
{
    return SpamScoreAnalysis::qualityChecks(
        {m_hasChecked, m_isLoading, m_score, m_rules, m_inputs.subject, m_senderEmail, m_inputs.html});
}

// Takes the same seven values in the same order as qualityChecks(); a change to one list belongs
// in the other.
QList<OptimizationTip> SpamScoreDialog::optimizationTips() const
{
    return SpamScoreAnalysis::optimizationTips(
        {m_hasChecked, m_isLoading, m_score, m_rules, m_inputs.subject, m_senderEmail, m_inputs.html});
}

// The order of the tests matters. During a check both m_hasChecked and m_isLoading are true, so
// loading has to be tested before the result. After a failure m_error is true and m_score empty,
// which leaves the error card, 3.
int SpamScoreDialog::resultCardIndex() const
{
    if (!m_hasChecked)
        return SpamResultCards::initialCard;
    if (m_isLoading)
        return SpamResultCards::loadingCard;
    if (!m_error || m_score)
        return SpamResultCards::scoreCard;
    return SpamResultCards::errorCard;
}

// Redraws everything from the fields and can be called at any time after construction; unchanged
// tab contents are left standing by renderTabs().
void SpamScoreDialog::render()
{
    renderSender();
    m_cards->render(SpamResultCards::Card(resultCardIndex()), m_loadingMessage, m_score);
    renderTabs();
}

void SpamScoreDialog::renderSender()
{
    const bool list = !m_senders.isEmpty();
    m_senderText->setVisible(!list);
    m_senderBox->setVisible(list);
    // The cast relies on the constructor having created an ElidedText. It is given the full
    // address, since the label shortens it to the space it has.
    static_cast<Parts::ElidedText *>(m_senderText)->setFullText(m_senderEmail);
    if (list)
        m_senderBox->render(m_senders, m_selectedSenderId);
    // Locked during a check, so the account on view stays the one the running check was started
    // with.
    m_senderBox->setEnabled(!m_isLoading);
    m_analyze->setEnabled(!m_isLoading);
    m_analyze->setText(m_isLoading ? I18n::tr(QStringLiteral("Verifica...")) : I18n::tr(QStringLiteral("Analizza")));
    Parts::setButtonBusy(m_analyze, m_analyzeSpinner, m_isLoading,
                         AppIcons::icon(Glyph::shield, AppTheme::onHeaderColor(), 16));
}

// Titles, icons and the selected tab are refreshed on each call. The rows are rebuilt only if the
// list of strings describing them differs from the one kept in m_shownTabs.
void SpamScoreDialog::renderTabs()
{
    const QList<QualityCheck> checks = qualityChecks();
    const QList<OptimizationTip> tips = optimizationTips();
    // passed has three states, and the comparison with true counts only one of them: with two
    // passed, one failed and one pending check the title says 2.
    const qsizetype passed = std::count_if(checks.cbegin(), checks.cend(),
                                           [](const QualityCheck &check) { return check.passed == true; });
    const QString titles[] = {
        I18n::tr(QStringLiteral("Controlli ({count})"), {{QStringLiteral("count"), QString::number(passed)}}),
        m_rules.isEmpty() ? I18n::tr(QStringLiteral("Note Motore"))
                          : I18n::tr(QStringLiteral("Note Motore ({count})"),
                                     {{QStringLiteral("count"), QString::number(m_rules.size())}}),
        tips.isEmpty() ? I18n::tr(QStringLiteral("Suggerimenti"))
                       : I18n::tr(QStringLiteral("Suggerimenti ({count})"),
                                  {{QStringLiteral("count"), QString::number(tips.size())}}),
    };
    const Glyph glyphs[] = {Glyph::check, Glyph::list, Glyph::lightbulb};
    const QColor accent = AppTheme::color(AppColors::accent);
    for (int index = 0; index < 3; ++index) {
        QPushButton *tab = m_tabButtons.at(index);
        const bool chosen = index == m_selectedTab;
        tab->setText(titles[index]);
        tab->setIcon(AppIcons::icon(glyphs[index], chosen ? AppTheme::onHeaderColor() : AppTheme::color(AppColors::glyph), 16));
        Parts::styleTab(tab, chosen, accent, this, 8);
    }
    m_tabPages->setCurrentIndex(m_selectedTab);

    // Each tab is rebuilt only when what it shows changed.
    QStringList shownChecks;
    // Writes the three states as 1, 0 and a dash, so a check that goes from pending to failed is
    // seen as a change even if its texts stay the same.
    for (const QualityCheck &check : checks)
        shownChecks << check.title << check.desc << (check.passed ? QString::number(*check.passed) : QStringLiteral("-"));
    QStringList shownRules;
    // Rounded to one decimal just as ruleRow() prints it.
    for (const SpamRule &rule : m_rules)
        shownRules << QString::number(rule.score, 'f', 1) << rule.description;
    QString rulesEmpty;
    // Loading comes first because m_hasChecked is already true while a check runs.
    if (m_isLoading)
        rulesEmpty = I18n::tr(QStringLiteral("Analisi delle regole SpamAssassin in corso..."));
    else if (m_hasChecked && !m_error)
        rulesEmpty = I18n::tr(QStringLiteral("Nessuna regola o avviso particolare rilevato dal motore."));
    else if (m_hasChecked)
        rulesEmpty = I18n::tr(QStringLiteral(
            "Le note dettagliate di SpamAssassin non sono disponibili perché il server esterno è occupato.\nPremi "
            "\"Riprova\" nel riquadro in alto per rieseguire la verifica."));
    else
        rulesEmpty = I18n::tr(
            QStringLiteral("Premi \"Analizza\" per interrogare il motore SpamAssassin e visualizzare le note."));
    // Part of the comparison because the tab can stay without rows while its message changes, for
    // instance from the invitation to the busy text and then to the failure text.
    shownRules << rulesEmpty;
    // The flag is included because an empty list of tips has two meanings. Without it, no tips
    // before and no tips after a check would compare equal, and the tab would keep asking for an
    // analysis.
    QStringList shownTips{QString::number(m_hasChecked)};
    for (const OptimizationTip &tip : tips)
        shownTips << tip.badge << tip.title << tip.action << tip.impact;

    // An empty optional differs from any list, even an empty one, so the first render fills all
    // three tabs.
    if (shownChecks != m_shownTabs[0]) {
        m_shownTabs[0] = shownChecks;
        QList<QWidget *> rows;
        // The rows are made without a parent; fill() puts them into the tab's layout, which gives
        // them one.
        for (const QualityCheck &check : checks)
            rows.append(SpamTabPage::checkRow(check));
        m_tabContents[0]->fill(rows,
                               I18n::tr(QStringLiteral("Nessun controllo eseguito al momento.\nPremi il pulsante "
                                                       "\"Analizza\" in alto a destra per verificare il messaggio e "
                                                       "il mittente.")),
                               Glyph::shield, AppTheme::color(AppColors::hint));
    }
    if (shownRules != m_shownTabs[1]) {
        m_shownTabs[1] = shownRules;
        QList<QWidget *> rows;
        for (const SpamRule &rule : m_rules)
            rows.append(SpamTabPage::ruleRow(rule));
        // The empty text is passed even when there are rules; fill() uses it only if there are no
        // rows.
        m_tabContents[1]->fill(rows, rulesEmpty, Glyph::list, AppTheme::color(AppColors::hint));
    }
    if (shownTips != m_shownTabs[2]) {
        m_shownTabs[2] = shownTips;
        QList<QWidget *> rows;
        for (const OptimizationTip &tip : tips)
            rows.append(SpamTabPage::tipCard(tip, this));
        // After a check, no tips is good news and gets its own title and colour; before one, the
        // tab only invites the user to run it.
        if (m_hasChecked)
            m_tabContents[2]->fill(rows,
                                   I18n::tr(QStringLiteral("Il messaggio rispetta tutti i parametri di deliverability "
                                                           "ottimali.\nIl formato MIME, il rapporto testo/immagini e "
                                                           "l'oggetto sono pronti per l'invio.")),
                                   Glyph::verified, AppTheme::color(AppColors::verdictGood),
                                   I18n::tr(QStringLiteral("Nessuna criticità rilevata!")));
        else
            m_tabContents[2]->fill(rows,
                                   I18n::tr(QStringLiteral("Nessun suggerimento disponibile al momento.\nPremi il "
                                                           "pulsante \"Analizza\" in alto a destra per esaminare il "
                                                           "messaggio.")),
                                   Glyph::lightbulb, AppTheme::color(AppColors::hint));
    }
}

// Expects 0 to 2; the array is indexed without a check.
QStringList SpamScoreDialog::tabTexts(int index) const
{
    return m_tabContents[index]->texts();
}
