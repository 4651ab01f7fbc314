// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_tools/spam_result_cards.h"

#include "core/l10n/i18n.h"
#include "core/message_tools/spam_score_analysis.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/message_tool_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;
namespace Parts = MessageToolParts;

// Builds the result cards once, in the constructor, and from then on only refills them and
// switches between them. The cards are added to the stack in the order of the Card enum, so
// render() can use the enum value directly as the page index. Colour and glyph of a score both
// come from SpamScoreAnalysis::band(), which keeps the number, the card's border and the pill in
// agreement. The retry button starts nothing here: its click leaves the widget as retryRequested,
// and the owner decides what to run.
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

// Splits scores through the same band() call as bandColor(), so icon and colour change at the same
// limits. The high band leaves the switch and takes the final return.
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

}

// The four addWidget() calls on the stack must stay in the order initial, loading, score, error,
// which are Card values 0 to 3. A card added in between would make render() show the wrong page.
// The frames are created without a parent and get the stack as parent when they are added.
SpamResultCards::SpamResultCards(QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("spamResultCards"));
    // These two colours are read once for all cards; only the score card gets its background read
    // again, in render().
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
    addWidget(initial);

    QFrame *loading = Parts::box(QStringLiteral("spamLoadingCard"), surface, border, 1, 12);
    auto *loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(16, 14, 16, 14);
    loadingRow->setSpacing(14);
    auto *spinner = new BusySpinner;
    spinner->setDiameter(32);
    loadingRow->addWidget(spinner);
    auto *loadingTexts = new QVBoxLayout;
    // Empty until render() writes the message, which it does on each call, whichever card is
    // shown.
    m_loadingLabel = Parts::text(QString(), QFont::Bold, 1);
    m_loadingLabel->setObjectName(QStringLiteral("spamLoadingMessage"));
    loadingTexts->addWidget(m_loadingLabel);
    QLabel *loadingHint = Parts::text(
        I18n::tr(QStringLiteral("Interrogazione server SpamAssassin e controllo blacklist in corso...")));
    Parts::setTextColor(loadingHint, AppTheme::color(AppColors::mutedText));
    loadingTexts->addWidget(loadingHint);
    loadingRow->addLayout(loadingTexts, 1);
    addWidget(loading);

    // A member, unlike the other frames, because render() gives it the band's colour as border.
    // That call repeats the 2 and 12 used here, so the two places have to change together.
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
    // Fixed text, not taken from the analysis code, so another scale there would have to be
    // repeated here by hand.
    QLabel *outOf = Parts::text(QStringLiteral("/ 5.0"), QFont::DemiBold, 1, false);
    Parts::setTextColor(outOf, AppTheme::color(AppColors::hint));
    numberRow->addWidget(outOf, 0, Qt::AlignBottom);
    numberRow->addStretch(1);
    numberColumn->addLayout(numberRow);
    scoreRow->addLayout(numberColumn);
    auto *bandColumn = new QVBoxLayout;
    bandColumn->setSpacing(6);
    m_scorePill = new QFrame;
    // render() selects the pill by this name in its style sheet; renaming it here alone would
    // leave the pill without a background.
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
    addWidget(m_scoreCard);

    // The failure card takes the advice colour, not the bad-verdict one used for a high score, so
    // a busy server doesn't look like a bad result.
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
    // Signal connected to signal: the checked flag of clicked is dropped because retryRequested
    // takes no argument.
    connect(m_retry, &QPushButton::clicked, this, &SpamResultCards::retryRequested);
    failureRow->addWidget(m_retry);
    addWidget(failure);

    // As tall as its tallest card, so the tabs below keep their place whatever the state.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Writes the texts first and switches the page last. The score widgets are touched only for
// scoreCard, so with another card they keep their former values out of sight until the next score.
void SpamResultCards::render(Card card, const QString &loadingMessage, std::optional<double> score)
{
    m_loadingLabel->setText(loadingMessage);
    if (card == scoreCard) {
        // A missing score counts as 0.0 and takes the colour, glyph and texts that belong to 0.0.
        const double shown = score.value_or(0.0);
        const QColor color = bandColor(shown);
        Parts::restyleBox(m_scoreCard, AppTheme::subHeaderColor(this), color, 2, 12);
        // Only the text is rounded: 2.36 reads 2.4, while band, label and description are chosen
        // from 2.36.
        m_scoreNumber->setText(QString::number(shown, 'f', 1));
        Parts::setTextColor(m_scoreNumber, color);
        // The name in the selector keeps the background on the pill itself, so its icon and text
        // labels don't each draw one. HexArgb is needed to carry the tint's alpha into the style
        // sheet; the default colour name would drop it.
        m_scorePill->setStyleSheet(QStringLiteral("QFrame#spamScorePill { background: %1; border-radius: 12px; }")
                                       .arg(Parts::tint(color, 0x22).name(QColor::HexArgb)));
        m_scorePillIcon->setPixmap(AppIcons::pixmap(bandGlyph(shown), color, 16));
        m_scorePillText->setText(SpamScoreAnalysis::scoreLabel(shown));
        Parts::setTextColor(m_scorePillText, color);
        m_scoreDescription->setText(SpamScoreAnalysis::scoreDescription(shown));
    }
    // Works as a page index only because Card counts from 0 in the order the constructor added the
    // pages; scoreCard, for example, is page 2.
    setCurrentIndex(card);
}
