// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaign_wizard_parts.h"

#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Draws the wizard's row of numbered steps and its selectable option rows, and supplies the small
// label, card and colour helpers used around them. The step header computes its geometry in
// stepWidth and stepArea, which painting and clicking share, so a tap always matches what is
// drawn. An option row keeps its chosen flag and leading glyph and turns them into style sheets in
// restyle, run after a change and whenever the palette or style changes. Both widgets only report
// a click; the owner answers with setCurrent or setChosen.
constexpr int kMark = 30;
// The least width of a step, so that short labels still leave room between the circles.
constexpr int kMinStepWidth = 110;

}

CampaignStepHeader::CampaignStepHeader(QStringList labels, QWidget *parent)
    : QWidget(parent)
    , m_labels(std::move(labels))
{
    setObjectName(QStringLiteral("campaignStepHeader"));
    setCursor(Qt::PointingHandCursor);
}

// A repaint is enough, with no new layout, because stepWidth does not depend on the current step.
// The value is not limited: one past the last step draws them all as done.
void CampaignStepHeader::setCurrent(int step)
{
    if (m_current == step)
        return;
    m_current = step;
    update();
}

int CampaignStepHeader::stepWidth() const
{
    // The current step's label is bold: every label is measured bold so none is cut when it is.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // All steps share the width of the widest label plus 12, but at least the minimum: a widest
    // label of 120 gives 132, one of 80 gives 92 and so 110.
    int widest = kMinStepWidth;
    for (const QString &label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label) + 12);
    return widest;
}

QSize CampaignStepHeader::sizeHint() const
{
    // The extra 160 is shared out as gaps between the steps; minimumSizeHint leaves it out and
    // lets them touch. The height covers the circle, one line of label and the space around them.
    return {stepWidth() * int(m_labels.size()) + 160, kMark + fontMetrics().height() + 22};
}

QSize CampaignStepHeader::minimumSizeHint() const
{
    return {stepWidth() * int(m_labels.size()), kMark + fontMetrics().height() + 22};
}

QRect CampaignStepHeader::stepArea(int step) const
{
    const int count = int(m_labels.size());
    const int each = stepWidth();
    // The spare width is split evenly between the steps: at width 700 with four steps of 130, (700
    // - 520) / 3 = 60, so step 2 starts at 2 * 190 = 380. A single step has no gap, which avoids
    // dividing by zero, and a widget that is too narrow gets 0 instead of a negative gap.
    const int gap = count > 1 ? std::max(0, width() - each * count) / (count - 1) : 0;
    // Right to left, the first step stands at the right.
    const int slot = layoutDirection() == Qt::RightToLeft ? count - 1 - step : step;
    return {slot * (each + gap), 0, each, height()};
}

void CampaignStepHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor done = AppTheme::color(AppColors::confirm);
    const QColor current = AppTheme::color(AppColors::accent);
    const QColor later = AppTheme::color(AppColors::hint);
    const QColor text = AppTheme::color(AppColors::strongText, this);
    const int top = 6;
    for (int step = 0; step < m_labels.size(); ++step) {
        const QRect area = stepArea(step);
        const QRect mark(area.center().x() - kMark / 2, top, kMark, kMark);
        if (step + 1 < m_labels.size()) {
            const int nextCentre = stepArea(step + 1).center().x();
            const int from = std::min(mark.center().x(), nextCentre) + kMark / 2 + 8;
            const int to = std::max(mark.center().x(), nextCentre) - kMark / 2 - 8;
            // The line takes the done colour once the step it leaves from is finished, so the
            // coloured part ends at the current circle.
            painter.setPen(QPen(step < m_current ? done : AppTheme::borderColor(this), 2));
            painter.drawLine(from, mark.center().y(), to, mark.center().y());
        }
        const QColor fill = step < m_current ? done : step == m_current ? current : later;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(mark);
        // Finished steps show a check and the current one a pencil; later steps show their number,
        // counted from 1.
        if (step < m_current || step == m_current) {
            const QPixmap glyph = AppIcons::pixmap(step < m_current ? AppIcons::Glyph::check : AppIcons::Glyph::pencil,
                                                   AppTheme::onHeaderColor(), 16, devicePixelRatioF());
            painter.drawPixmap(mark.center().x() - 8, mark.center().y() - 8, 16, 16, glyph);
        } else {
            painter.setPen(AppTheme::onHeaderColor());
            QFont font = painter.font();
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(mark, Qt::AlignCenter, QString::number(step + 1));
        }
        // Starts again from the widget's font, since the painter may still hold the bold one used
        // for the number. Only the current label is bold, the case stepWidth leaves room for.
        QFont font = this->font();
        font.setBold(step == m_current);
        painter.setFont(font);
        painter.setPen(step > m_current ? later : text);
        painter.drawText(QRect(area.left(), mark.bottom() + 4, area.width(), fontMetrics().height() + 4),
                         Qt::AlignHCenter | Qt::AlignTop, m_labels[step]);
    }
}

// The whole area of a step reacts, label included, while a press in a gap between steps does
// nothing. The header does not move by itself: the owner decides whether the tapped step may be
// opened and then calls setCurrent.
void CampaignStepHeader::mousePressEvent(QMouseEvent *event)
{
    for (int step = 0; step < m_labels.size(); ++step) {
        if (stepArea(step).contains(event->position().toPoint())) {
            Q_EMIT stepTapped(step);
            return;
        }
    }
}

// The glyph, note and badge start hidden and appear through their setters. restyle comes last
// because it writes to the labels and reads the flags, which must all exist by then.
CampaignOptionRow::CampaignOptionRow(const QString &title, const QString &subtitle, QWidget *parent)
    : QFrame(parent)
    , m_radio(new QRadioButton)
    , m_title(plainLabel(title, false))
    , m_subtitle(plainLabel(subtitle))
    , m_badge(plainLabel({}, false))
    , m_note(plainLabel())
{
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(m_radio, 0, Qt::AlignTop);
    m_radio->setFocusPolicy(Qt::NoFocus);
    // A click makes the radio button check itself, so it is first set back to the stored choice;
    // the mark then moves only when the owner calls setChosen. Using clicked rather than toggled
    // keeps setChecked from emitting chosen() again.
    connect(m_radio, &QRadioButton::clicked, this, [this] {
        m_radio->setChecked(m_chosen);
        Q_EMIT chosen();
    });
    m_glyph = new QLabel;
    m_glyph->hide();
    row->addWidget(m_glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addWidget(m_note);
    m_note->hide();
    row->addLayout(texts, 1);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumWidth(40);
    m_badge->hide();
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    restyle();
}

// Emits nothing, so the owner can call it while handling chosen(). Each row has its own radio
// button under its own parent, so Qt does not clear the others: the owner must call this with
// false on them.
void CampaignOptionRow::setChosen(bool chosen)
{
    m_chosen = chosen;
    m_radio->setChecked(chosen);
    QFont font = m_title->font();
    font.setBold(chosen);
    m_title->setFont(font);
    restyle();
}

// An empty text hides the badge, so no bare coloured pill is left behind. setNote works the same
// way.
void CampaignOptionRow::setBadge(const QString &text)
{
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
}

void CampaignOptionRow::setNote(const QString &text)
{
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}

void CampaignOptionRow::setLeadingGlyph(AppIcons::Glyph glyph)
{
    // The glyph is stored, not just drawn, so that restyle can draw it again in the new colours
    // after a theme change.
    m_leadingGlyph = glyph;
    m_glyph->show();
    restyle();
}

// Makes the whole row clickable. A press on the radio button is handled by that button, so a click
// gives one chosen() and not two.
void CampaignOptionRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT chosen();
}

void CampaignOptionRow::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void CampaignOptionRow::restyle()
{
    // Setting a style sheet sends this widget palette and style changes of its own.
    if (m_restyling)
        return;
    m_restyling = true;
    // Clears the flag on every way out, so a return added later cannot leave the row unable to
    // restyle.
    const auto done = qScopeGuard([this] { m_restyling = false; });
    const QColor accent = AppTheme::accentColor();
    QColor tint = accent;
    tint.setAlpha(20);
    // The selector names the class, so the border and background apply to the row and not to the
    // labels inside. A chosen row has a 2px accent border over a faint accent tint, any other a
    // 1px border and no fill.
    setStyleSheet(QStringLiteral("CampaignOptionRow { border: %1px solid %2; border-radius: 10px; background: %3; }")
                      .arg(m_chosen ? 2 : 1)
                      .arg(AppTheme::css(m_chosen ? accent : AppTheme::borderColor(this)),
                           m_chosen ? AppTheme::css(tint) : QStringLiteral("transparent")));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
    m_note->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::toastWarning))));
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 10px;"
                                          " font-weight: bold;")
                               .arg(AppTheme::css(accent), AppTheme::css(AppTheme::onHeaderColor())));
    if (m_leadingGlyph)
        m_glyph->setPixmap(AppIcons::pixmap(*m_leadingGlyph, AppTheme::color(AppColors::glyph, this), 22, devicePixelRatioF()));
}

// The card's layout takes ownership of `body`; the card itself is returned without a parent for
// the caller to place.
QFrame *campaignSummaryCard(const QString &heading, QWidget *body)
{
    auto *card = new QFrame;
    card->setProperty("card", true);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    QLabel *title = plainLabel(heading);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(body);
    return card;
}

QLabel *plainLabel(const QString &text, bool wrap)
{
    auto *label = new QLabel(text);
    // Names and subjects are shown as typed: by default QLabel guesses the format and would render
    // text that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

QLabel *boldLabel(const QString &text, int pixelSize)
{
    QLabel *label = plainLabel(text);
    QFont font = label->font();
    font.setBold(true);
    // Zero or less keeps the default size, as QFont does not accept such a pixel size.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// Returns a complete rule with its closing semicolon, so callers can append further rules.
QString colorStyle(QRgb color)
{
    return QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(color)));
}

AppIcons::Glyph senderKindGlyph(const QString &kind)
{
    // The case of the kind does not matter, so "smtp" gives the server too; any other text, an
    // empty one included, gives the cloud.
    return kind.compare(QLatin1String("SMTP"), Qt::CaseInsensitive) == 0 ? AppIcons::Glyph::server : AppIcons::Glyph::cloud;
}
