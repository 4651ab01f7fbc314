// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_tools/spam_score_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/inline_images_blocked_dialog.h"
#include "ui/widgets/message_tool_parts.h"
#include "ui/widgets/user_action.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleOption>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;
namespace Parts = MessageToolParts;

enum Card { initialCard, loadingCard, scoreCard, errorCard };

const int bodyHeight = 560;

// A sender account in the list: its name in bold, then its address in smaller grey text.
class SenderDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString name = item.text;
        const QString email = index.data(Qt::UserRole + 1).toString();
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        paintLabel(painter, item.rect.adjusted(10, 0, -8, 0), item.font, item.palette.color(
                       item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text),
                   name, email);
    }

    static void paintLabel(QPainter *painter, const QRect &rect, QFont font, const QColor &color, const QString &name,
                           const QString &email)
    {
        painter->save();
        font.setWeight(QFont::Bold);
        painter->setFont(font);
        painter->setPen(color);
        const QFontMetrics bold(font);
        const QString shownName = bold.elidedText(name, Qt::ElideRight, rect.width());
        painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, shownName);
        const int used = bold.horizontalAdvance(shownName);
        if (!email.isEmpty() && used + 12 < rect.width()) {
            QFont small = Parts::resized(font, -1.5);
            small.setWeight(QFont::Normal);
            painter->setFont(small);
            painter->setPen(AppTheme::color(AppColors::hint));
            const QRect rest = rect.adjusted(used + 6, 0, 0, 0);
            painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft,
                              QFontMetrics(small).elidedText(QStringLiteral("(") + email + QLatin1Char(')'),
                                                             Qt::ElideRight, rest.width()));
        }
        painter->restore();
    }
};

// The closed drop-down shows the chosen account the same way as the list does.
class SenderBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The box without the style's own label, which this one replaces.
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        if (currentIndex() < 0)
            return;
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        SenderDelegate::paintLabel(&painter, field.adjusted(4, 0, 0, 0), font(),
                                   palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text),
                                   currentText(), currentData(Qt::UserRole + 1).toString());
    }
};

QColor bandColor(double score)
{
    switch (SpamScoreAnalysis::band(score)) {
    case ScoreBand::low:
        return AppTheme::color(AppColors::verdictGood);
    case ScoreBand::medium:
        return AppTheme::color(AppColors::verdictAdvice);
    case ScoreBand::high:
        break;
    }
    return AppTheme::color(AppColors::verdictBad);
}

Glyph bandGlyph(double score)
{
    switch (SpamScoreAnalysis::band(score)) {
    case ScoreBand::low:
        return Glyph::checkCircle;
    case ScoreBand::medium:
        return Glyph::infoCircle;
    case ScoreBand::high:
        break;
    }
    return Glyph::warning;
}

Glyph tipGlyph(OptimizationTip::Icon icon)
{
    using Icon = OptimizationTip::Icon;
    switch (icon) {
    case Icon::code:
        return Glyph::code;
    case Icon::image:
        return Glyph::image;
    case Icon::link:
        return Glyph::link;
    case Icon::error:
        return Glyph::errorCircle;
    case Icon::title:
        return Glyph::textField;
    case Icon::warning:
        return Glyph::warning;
    case Icon::altText:
        return Glyph::textSnippet;
    case Icon::aspectRatio:
        return Glyph::aspectRatio;
    case Icon::domain:
        break;
    }
    return Glyph::globe;
}

QWidget *checkRow(const QualityCheck &check)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(10);
    const bool pending = !check.passed.has_value();
    const QColor color = AppTheme::color(pending          ? AppColors::verdictPending
                                         : *check.passed ? AppColors::verdictGood
                                                         : AppColors::verdictAdvice);
    const Glyph glyph = pending ? Glyph::hourglass : *check.passed ? Glyph::checkCircle : Glyph::infoCircle;
    layout->addWidget(Parts::glyph(glyph, color, 20), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Parts::text(check.title, QFont::Bold));
    QLabel *desc = Parts::text(check.desc, QFont::Normal, -0.5);
    Parts::setTextColor(desc, AppTheme::color(AppColors::mutedText));
    texts->addWidget(desc);
    layout->addLayout(texts, 1);
    return row;
}

QWidget *ruleRow(const SpamRule &rule)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(10);
    const bool adds = rule.score > 0;
    const QColor color = AppTheme::color(adds ? AppColors::verdictBad : AppColors::verdictGood);
    QLabel *pill = Parts::text((adds ? QStringLiteral("+") : QString()) + QString::number(rule.score, 'f', 1),
                               QFont::Bold, -0.5, false);
    pill->setAlignment(Qt::AlignCenter);
    pill->setMinimumWidth(48);
    pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 2px 8px;")
                            .arg(color.name(), Parts::tint(color, 0x22).name(QColor::HexArgb)));
    layout->addWidget(pill, 0, Qt::AlignTop);
    layout->addWidget(Parts::text(rule.description), 1);
    return row;
}

QWidget *tipCard(const OptimizationTip &tip, const QWidget *context)
{
    const QColor color = QColor::fromRgba(tip.color);
    QFrame *card = Parts::box(QStringLiteral("spamTipCard"), AppTheme::cardBackgroundColor(context),
                              AppTheme::borderColor(context));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    QLabel *icon = Parts::glyph(tipGlyph(tip.icon), color, 20);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(Parts::tint(color, 0x22).name(QColor::HexArgb)));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *badgeRow = new QHBoxLayout;
    QLabel *badge = Parts::text(tip.badge.toUpper(), QFont::Bold, -1.5, false);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 8px;")
                             .arg(color.name(), Parts::tint(color, 0x1F).name(QColor::HexArgb)));
    badgeRow->addWidget(badge);
    badgeRow->addStretch(1);
    if (!tip.impact.isEmpty()) {
        QLabel *impact = Parts::text(tip.impact, QFont::DemiBold, -1, false);
        Parts::setTextColor(impact, color);
        badgeRow->addWidget(impact);
    }
    texts->addLayout(badgeRow);
    texts->addWidget(Parts::text(tip.title, QFont::Bold));
    QLabel *action = Parts::text(tip.action, QFont::Normal, -0.5);
    Parts::setTextColor(action, AppTheme::color(AppColors::mutedText));
    texts->addWidget(action);
    layout->addLayout(texts, 1);
    return card;
}

QWidget *centredPanel(QLabel *icon, QLabel *title, QLabel *text)
{
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch(1);
    for (QLabel *label : {title, text})
        label->setAlignment(Qt::AlignCenter);
    return panel;
}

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

SpamScoreDialog::SpamScoreDialog(Inputs inputs, SpamChecker &checker, QWidget *parent)
    : CustomAlertDialog(frame(), parent)
    , m_inputs(std::move(inputs))
    , m_checker(checker)
    , m_loadingMessage(I18n::tr(QStringLiteral("Analisi in corso con motore SpamAssassin...")))
{
    setObjectName(QStringLiteral("spamScoreDialog"));
    auto *body = setContent(new QWidget);
    body->setFixedHeight(bodyHeight);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *senderRow = new QHBoxLayout;
    senderRow->setSpacing(8);
    senderRow->addWidget(Parts::glyph(Glyph::mail, AppTheme::color(AppColors::glyph), 18));
    senderRow->addWidget(Parts::text(I18n::tr(QStringLiteral("Mittente:")), QFont::DemiBold, 0, false));
    m_senderText = new Parts::ElidedText(1);
    m_senderText->setObjectName(QStringLiteral("spamSenderText"));
    senderRow->addWidget(m_senderText, 1);
    m_senderBox = new SenderBox;
    m_senderBox->setObjectName(QStringLiteral("spamSenderBox"));
    m_senderBox->setItemDelegate(new SenderDelegate(m_senderBox));
    m_senderBox->setMinimumHeight(34);
    m_senderBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_senderBox->setMinimumContentsLength(12);
    senderRow->addWidget(m_senderBox, 1);
    connect(m_senderBox, &QComboBox::activated, this,
            [this](int index) { chooseSender(m_senderBox->itemData(index).toLongLong()); });
    m_analyze = AppButtons::accent(QString());
    m_analyze->setObjectName(QStringLiteral("spamAnalyzeButton"));
    m_analyze->setMinimumWidth(130);
    m_analyzeSpinner = Parts::buttonSpinner(m_analyze, AppTheme::color(AppColors::disabledFilledText));
    connect(m_analyze, &QPushButton::clicked, this, [this] { runUserAction(checkSpamScore()); });
    senderRow->addWidget(m_analyze);
    column->addLayout(senderRow);

    column->addWidget(buildCards());

    auto *tabBar = new QHBoxLayout;
    tabBar->setSpacing(6);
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
    for (int index = 0; index < 3; ++index)
        m_tabPages->addWidget(buildTabPage(index));
    column->addWidget(m_tabPages, 1);

    render();
    runUserAction(initSender());
}

QCoro::Task<> SpamScoreDialog::showDialog(Inputs inputs, SpamChecker &checker, QWidget *parent)
{
    DialogHandle dialog(new SpamScoreDialog(std::move(inputs), checker, parent ? parent->window() : nullptr));
    co_await dialog->run();
}

QWidget *SpamScoreDialog::buildCards()
{
    m_cards = new QStackedWidget;
    m_cards->setObjectName(QStringLiteral("spamResultCards"));
    const QColor border = AppTheme::borderColor(this);
    const QColor surface = AppTheme::subHeaderColor(this);

    QFrame *initial = Parts::box(QStringLiteral("spamInitialCard"), surface, border, 1, 12);
    auto *initialRow = new QHBoxLayout(initial);
    initialRow->setContentsMargins(16, 14, 16, 14);
    initialRow->setSpacing(14);
    initialRow->addWidget(Parts::glyph(Glyph::shield, AppTheme::color(AppColors::accent), 36));
    auto *initialTexts = new QVBoxLayout;
    initialTexts->addWidget(Parts::text(I18n::tr(QStringLiteral("Pronto per la verifica dello Spam Score")), QFont::Bold, 1));
    QLabel *initialHint = Parts::text(I18n::tr(QStringLiteral(
        "Seleziona il mittente desiderato e premi \"Analizza\" per avviare il controllo antispam.")));
    Parts::setTextColor(initialHint, AppTheme::color(AppColors::mutedText));
    initialTexts->addWidget(initialHint);
    initialRow->addLayout(initialTexts, 1);
    m_cards->addWidget(initial);

    QFrame *loading = Parts::box(QStringLiteral("spamLoadingCard"), surface, border, 1, 12);
    auto *loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(16, 14, 16, 14);
    loadingRow->setSpacing(14);
    auto *spinner = new BusySpinner;
    spinner->setDiameter(32);
    loadingRow->addWidget(spinner);
    auto *loadingTexts = new QVBoxLayout;
    m_loadingLabel = Parts::text(QString(), QFont::Bold, 1);
    m_loadingLabel->setObjectName(QStringLiteral("spamLoadingMessage"));
    loadingTexts->addWidget(m_loadingLabel);
    QLabel *loadingHint = Parts::text(
        I18n::tr(QStringLiteral("Interrogazione server SpamAssassin e controllo blacklist in corso...")));
    Parts::setTextColor(loadingHint, AppTheme::color(AppColors::mutedText));
    loadingTexts->addWidget(loadingHint);
    loadingRow->addLayout(loadingTexts, 1);
    m_cards->addWidget(loading);

    m_scoreCard = Parts::box(QStringLiteral("spamScoreCard"), surface, border, 2, 12);
    auto *scoreRow = new QHBoxLayout(m_scoreCard);
    scoreRow->setContentsMargins(16, 12, 16, 12);
    scoreRow->setSpacing(18);
    auto *numberColumn = new QVBoxLayout;
    numberColumn->setSpacing(0);
    QLabel *caption = Parts::text(I18n::tr(QStringLiteral("PUNTEGGIO SPAMASSASSIN")), QFont::Bold, -1.5, false);
    Parts::setTextColor(caption, AppTheme::color(AppColors::hint));
    numberColumn->addWidget(caption);
    auto *numberRow = new QHBoxLayout;
    numberRow->setSpacing(6);
    m_scoreNumber = Parts::text(QString(), QFont::Black, 16, false);
    m_scoreNumber->setObjectName(QStringLiteral("spamScoreNumber"));
    numberRow->addWidget(m_scoreNumber, 0, Qt::AlignBottom);
    QLabel *outOf = Parts::text(QStringLiteral("/ 5.0"), QFont::DemiBold, 1, false);
    Parts::setTextColor(outOf, AppTheme::color(AppColors::hint));
    numberRow->addWidget(outOf, 0, Qt::AlignBottom);
    numberRow->addStretch(1);
    numberColumn->addLayout(numberRow);
    scoreRow->addLayout(numberColumn);
    auto *bandColumn = new QVBoxLayout;
    bandColumn->setSpacing(6);
    m_scorePill = new QFrame;
    m_scorePill->setObjectName(QStringLiteral("spamScorePill"));
    auto *pillRow = new QHBoxLayout(m_scorePill);
    pillRow->setContentsMargins(10, 3, 12, 3);
    pillRow->setSpacing(6);
    m_scorePillIcon = new QLabel;
    pillRow->addWidget(m_scorePillIcon);
    m_scorePillText = Parts::text(QString(), QFont::Bold, -0.5, false);
    m_scorePillText->setObjectName(QStringLiteral("spamScoreLabel"));
    pillRow->addWidget(m_scorePillText);
    bandColumn->addWidget(m_scorePill, 0, Qt::AlignLeft);
    m_scoreDescription = Parts::text(QString(), QFont::Normal, -0.5);
    m_scoreDescription->setObjectName(QStringLiteral("spamScoreDescription"));
    bandColumn->addWidget(m_scoreDescription);
    scoreRow->addLayout(bandColumn, 1);
    m_cards->addWidget(m_scoreCard);

    const QColor amber = AppTheme::color(AppColors::verdictAdvice);
    QFrame *failure = Parts::box(QStringLiteral("spamErrorCard"), Parts::tint(amber, 0x1A), amber, 1, 12);
    auto *failureRow = new QHBoxLayout(failure);
    failureRow->setContentsMargins(16, 12, 16, 12);
    failureRow->setSpacing(14);
    failureRow->addWidget(Parts::glyph(Glyph::cloudOff, amber, 34));
    auto *failureTexts = new QVBoxLayout;
    failureTexts->addWidget(Parts::text(I18n::tr(QStringLiteral("Motore SpamAssassin momentaneamente occupato")), QFont::Bold));
    QLabel *failureHint = Parts::text(I18n::tr(QStringLiteral(
        "Il server pubblico gratuito è congestionato. I controlli interni di qualità sottostanti sono comunque "
        "verificati e validi.")), QFont::Normal, -0.5);
    failureTexts->addWidget(failureHint);
    failureRow->addLayout(failureTexts, 1);
    m_retry = AppButtons::outlined(I18n::tr(QStringLiteral("Riprova")),
                                   AppIcons::icon(Glyph::refresh, AppTheme::color(AppColors::accent), 16));
    m_retry->setObjectName(QStringLiteral("spamRetryButton"));
    connect(m_retry, &QPushButton::clicked, this, [this] { runUserAction(checkSpamScore()); });
    failureRow->addWidget(m_retry);
    m_cards->addWidget(failure);

    // As tall as its tallest card, so the tabs below keep their place whatever the state.
    m_cards->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return m_cards;
}

QWidget *SpamScoreDialog::buildTabPage(int index)
{
    m_tabStates[index] = new QStackedWidget;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *rows = new QWidget;
    m_tabRows[index] = new QVBoxLayout(rows);
    m_tabRows[index]->setContentsMargins(0, 4, 6, 4);
    m_tabRows[index]->setSpacing(index == 2 ? 8 : 6);
    m_tabRows[index]->addStretch(1);
    scroll->setWidget(rows);
    m_tabStates[index]->addWidget(scroll);

    m_emptyIcon[index] = new QLabel;
    m_emptyTitle[index] = Parts::text(QString(), QFont::Bold, 1);
    m_emptyText[index] = Parts::text(QString());
    m_emptyText[index]->setObjectName(QStringLiteral("spamEmptyText%1").arg(index));
    Parts::setTextColor(m_emptyText[index], AppTheme::color(AppColors::mutedText));
    m_tabStates[index]->addWidget(centredPanel(m_emptyIcon[index], m_emptyTitle[index], m_emptyText[index]));
    return m_tabStates[index];
}

QCoro::Task<> SpamScoreDialog::initSender()
{
    QPointer<SpamScoreDialog> self(this);
    SpamChecker &checker = m_checker;
    QList<SenderAccountModel> senders = checker.loadSenders();
    std::optional<qint64> chosen = senders.isEmpty() ? std::nullopt : senders.first().id;
    const QString email = co_await checker.initialSender(senders);
    if (!self)
        co_return;
    m_senders = std::move(senders);
    m_selectedSenderId = chosen;
    m_senderEmail = email;
    render();
}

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

void SpamScoreDialog::chooseSender(qint64 accountId)
{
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

QCoro::Task<> SpamScoreDialog::checkSpamScore()
{
    if (m_isLoading)
        co_return;
    if (const auto refusal = inlineImagesRefusal(m_selectedSenderId)) {
        co_await showInlineImagesBlockedDialog(this, *refusal);
        co_return;
    }
    m_isLoading = true;
    m_hasChecked = true;
    m_score.reset();
    m_rules.clear();
    m_error = false;
    m_loadingMessage = I18n::tr(QStringLiteral("Analisi in corso con motore SpamAssassin..."));
    render();

    QPointer<SpamScoreDialog> self(this);
    SpamChecker &checker = m_checker;
    // Every argument of an awaited call is a named object: GCC 12 destroys a temporary made in
    // the call twice, which here unbalanced the dialog's guard and corrupted the heap.
    std::function<void()> beforeRetry = [self] {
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
    if (outcome.result) {
        m_score = outcome.result->score;
        m_rules = outcome.result->rules;
        m_error = false;
    } else {
        m_error = true;
    }
    render();
}

void SpamScoreDialog::selectTab(int index)
{
    m_selectedTab = index;
    render();
}

QList<QualityCheck> SpamScoreDialog::qualityChecks() const
{
    return SpamScoreAnalysis::qualityChecks(
        {m_hasChecked, m_isLoading, m_score, m_rules, m_inputs.subject, m_senderEmail, m_inputs.html});
}

QList<OptimizationTip> SpamScoreDialog::optimizationTips() const
{
    return SpamScoreAnalysis::optimizationTips(
        {m_hasChecked, m_isLoading, m_score, m_rules, m_inputs.subject, m_senderEmail, m_inputs.html});
}

int SpamScoreDialog::resultCardIndex() const
{
    if (!m_hasChecked)
        return initialCard;
    if (m_isLoading)
        return loadingCard;
    if (!m_error || m_score)
        return scoreCard;
    return errorCard;
}

void SpamScoreDialog::render()
{
    renderSender();
    renderCard();
    renderTabs();
}

void SpamScoreDialog::renderSender()
{
    const bool list = !m_senders.isEmpty();
    m_senderText->setVisible(!list);
    m_senderBox->setVisible(list);
    static_cast<Parts::ElidedText *>(m_senderText)->setFullText(m_senderEmail);
    if (list && m_senderBox->count() != m_senders.size()) {
        m_senderBox->clear();
        for (const SenderAccountModel &account : m_senders) {
            m_senderBox->addItem(account.nomeConfigurazione, qlonglong(account.id.value_or(0)));
            m_senderBox->setItemData(m_senderBox->count() - 1, account.emailMittente.trimmed(), Qt::UserRole + 1);
        }
    }
    if (list)
        m_senderBox->setCurrentIndex(m_senderBox->findData(qlonglong(m_selectedSenderId.value_or(0))));
    m_senderBox->setEnabled(!m_isLoading);
    m_analyze->setEnabled(!m_isLoading);
    m_analyze->setText(m_isLoading ? I18n::tr(QStringLiteral("Verifica...")) : I18n::tr(QStringLiteral("Analizza")));
    Parts::setButtonBusy(m_analyze, m_analyzeSpinner, m_isLoading,
                         AppIcons::icon(Glyph::shield, AppTheme::onHeaderColor(), 16));
}

void SpamScoreDialog::renderCard()
{
    const int card = resultCardIndex();
    m_loadingLabel->setText(m_loadingMessage);
    if (card == scoreCard) {
        const double score = m_score.value_or(0.0);
        const QColor color = bandColor(score);
        Parts::restyleBox(m_scoreCard, AppTheme::subHeaderColor(this), color, 2, 12);
        m_scoreNumber->setText(QString::number(score, 'f', 1));
        Parts::setTextColor(m_scoreNumber, color);
        m_scorePill->setStyleSheet(QStringLiteral("QFrame#spamScorePill { background: %1; border-radius: 12px; }")
                                       .arg(Parts::tint(color, 0x22).name(QColor::HexArgb)));
        m_scorePillIcon->setPixmap(AppIcons::pixmap(bandGlyph(score), color, 16));
        m_scorePillText->setText(SpamScoreAnalysis::scoreLabel(score));
        Parts::setTextColor(m_scorePillText, color);
        m_scoreDescription->setText(SpamScoreAnalysis::scoreDescription(score));
    }
    m_cards->setCurrentIndex(card);
}

void SpamScoreDialog::fillTab(int index, const QList<QWidget *> &rows, const QString &emptyText, Glyph emptyGlyph,
                              const QColor &emptyColor, const QString &emptyTitle)
{
    QVBoxLayout *layout = m_tabRows[index];
    while (layout->count() > 1) {
        QLayoutItem *item = layout->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (QWidget *row : rows)
        layout->insertWidget(layout->count() - 1, row);
    if (rows.isEmpty()) {
        m_emptyIcon[index]->setPixmap(AppIcons::pixmap(emptyGlyph, emptyColor, 40));
        m_emptyTitle[index]->setText(emptyTitle);
        m_emptyTitle[index]->setVisible(!emptyTitle.isEmpty());
        m_emptyText[index]->setText(emptyText);
    }
    m_tabStates[index]->setCurrentIndex(rows.isEmpty() ? 1 : 0);
}

void SpamScoreDialog::renderTabs()
{
    const QList<QualityCheck> checks = qualityChecks();
    const QList<OptimizationTip> tips = optimizationTips();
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
    for (const QualityCheck &check : checks)
        shownChecks << check.title << check.desc << (check.passed ? QString::number(*check.passed) : QStringLiteral("-"));
    QStringList shownRules;
    for (const SpamRule &rule : m_rules)
        shownRules << QString::number(rule.score, 'f', 1) << rule.description;
    QString rulesEmpty;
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
    shownRules << rulesEmpty;
    QStringList shownTips{QString::number(m_hasChecked)};
    for (const OptimizationTip &tip : tips)
        shownTips << tip.badge << tip.title << tip.action << tip.impact;

    if (shownChecks != m_shownTabs[0]) {
        m_shownTabs[0] = shownChecks;
        QList<QWidget *> rows;
        for (const QualityCheck &check : checks)
            rows.append(checkRow(check));
        fillTab(0, rows,
                I18n::tr(QStringLiteral("Nessun controllo eseguito al momento.\nPremi il pulsante \"Analizza\" in alto "
                                        "a destra per verificare il messaggio e il mittente.")),
                Glyph::shield, AppTheme::color(AppColors::hint));
    }
    if (shownRules != m_shownTabs[1]) {
        m_shownTabs[1] = shownRules;
        QList<QWidget *> rows;
        for (const SpamRule &rule : m_rules)
            rows.append(ruleRow(rule));
        fillTab(1, rows, rulesEmpty, Glyph::list, AppTheme::color(AppColors::hint));
    }
    if (shownTips != m_shownTabs[2]) {
        m_shownTabs[2] = shownTips;
        QList<QWidget *> rows;
        for (const OptimizationTip &tip : tips)
            rows.append(tipCard(tip, this));
        if (m_hasChecked)
            fillTab(2, rows,
                    I18n::tr(QStringLiteral("Il messaggio rispetta tutti i parametri di deliverability ottimali.\nIl "
                                            "formato MIME, il rapporto testo/immagini e l'oggetto sono pronti per "
                                            "l'invio.")),
                    Glyph::verified, AppTheme::color(AppColors::verdictGood),
                    I18n::tr(QStringLiteral("Nessuna criticità rilevata!")));
        else
            fillTab(2, rows,
                    I18n::tr(QStringLiteral("Nessun suggerimento disponibile al momento.\nPremi il pulsante "
                                            "\"Analizza\" in alto a destra per esaminare il messaggio.")),
                    Glyph::lightbulb, AppTheme::color(AppColors::hint));
    }
}

QStringList SpamScoreDialog::tabTexts(int index) const
{
    if (m_tabStates[index]->currentIndex() == 1) {
        QStringList texts;
        if (m_emptyTitle[index]->isVisibleTo(m_tabStates[index]->widget(1)))
            texts << m_emptyTitle[index]->text();
        return texts << m_emptyText[index]->text();
    }
    QStringList texts;
    QVBoxLayout *layout = m_tabRows[index];
    for (int row = 0; row < layout->count(); ++row) {
        if (QWidget *widget = layout->itemAt(row)->widget()) {
            QStringList parts;
            for (QLabel *label : widget->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    parts << label->text();
            texts << parts.join(QLatin1Char(' '));
        }
    }
    return texts;
}
