// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accounts/subscription_form_preview.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_theme.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

// Paints a sample of the subscription form and its colour swatches by hand, and shows a hover
// bubble over a child widget. The preview keeps just a style key and a language code; colours and
// texts are looked up while painting, so setForm needs no more than a repaint. Its layout is a
// column of fixed pixel steps which sizeHint adds up and paintEvent walks down, so the two must
// change together. The swatches rely on Qt's button state for the choice, and the bubble is a
// separate top-level window placed anew when the pointer enters.
constexpr int kCardWidth = 400;
constexpr int kPadding = 24;
constexpr int kInputHeight = 38;
constexpr int kButtonHeight = 44;

// Starts from the widget's own font, so the family is kept; sizes are in pixels because the text
// boxes have fixed pixel heights.
QFont sized(const QWidget *widget, int pixelSize, QFont::Weight weight)
{
    QFont f = widget->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

}

SubscriptionFormPreview::SubscriptionFormPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("subscriptionFormPreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SubscriptionFormPreview::setForm(const QString &styleKey, const QString &languageCode)
{
    m_style = styleKey;
    m_language = languageCode;
    update();
}

// The terms follow paintEvent from top to bottom and come to 284; with 20 for the shadow and 16 at
// the sides the hint is 416 x 304.
QSize SubscriptionFormPreview::sizeHint() const
{
    // Card, and room below it for the shadow.
    const int height = kPadding + 24 + 16 + 18 + 6 + kInputHeight + 12 + 18 + 6 + kInputHeight + 16 + kButtonHeight
                       + kPadding;
    return {kCardWidth + 16, height + 20};
}

void SubscriptionFormPreview::paintEvent(QPaintEvent *)
{
    const SubscriptionForm::Style style = SubscriptionForm::style(m_style);
    const SubscriptionForm::Texts texts = SubscriptionForm::texts(m_language);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred across the widget's real width, while the height comes from sizeHint less its 20
    // extra: 284, from y 4 to 288.
    const QRectF card((width() - kCardWidth) / 2.0, 4, kCardWidth, sizeHint().height() - 20);
    AppTheme::paintShadow(p, card.translated(0, 3), 8, AppTheme::isDark(this) ? 0.25 : 0.06);
    p.setPen(QPen(style.border, 1));
    p.setBrush(style.card);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const qreal left = card.left() + kPadding;
    const qreal inner = card.width() - 2 * kPadding;
    qreal y = card.top() + kPadding;
    p.setPen(style.heading);
    p.setFont(sized(this, 18, QFont::Bold));
    p.drawText(QRectF(left, y, inner, 24), Qt::AlignCenter, texts.heading);
    y += 24 + 16;

    // Draws a label, then its input box 24 below. It sets pen, brush and font itself, so calls do
    // not depend on what was painted before, but it leaves them changed for the code after it.
    auto field = [&](qreal x, qreal w, qreal top, const QString &label, const QString &placeholder) {
        p.setPen(style.label_);
        p.setFont(sized(this, 13, QFont::Medium));
        p.drawText(QRectF(x, top, w, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(label, Qt::ElideRight, int(w)));
        const QRectF box(x, top + 18 + 6, w, kInputHeight);
        p.setPen(QPen(style.border, 1));
        p.setBrush(style.inputFill);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        QColor faded = style.label_;
        faded.setAlphaF(0.6);
        p.setPen(faded);
        p.setFont(sized(this, 13, QFont::Normal));
        p.drawText(box.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(placeholder, Qt::ElideRight, int(w - 24)));
    };
    field(left, inner, y, texts.emailLabel, texts.emailPlaceholder);
    y += 18 + 6 + kInputHeight + 12;
    // Two boxes with a gap of 10 share the inner width: (352 - 10) / 2 = 171 each, the second
    // starting 181 to the right of the first.
    const qreal half = (inner - 10) / 2;
    field(left, half, y, texts.nameLabel, texts.namePlaceholder);
    field(left + half + 10, half, y, texts.surnameLabel, texts.surnamePlaceholder);
    y += 18 + 6 + kInputHeight + 16;

    // Here y is 220, so the button ends at 264 and the bottom padding of 24 meets the card's edge
    // at 288.
    const QRectF button(left, y, inner, kButtonHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(style.button);
    p.drawRoundedRect(button, 6, 6);
    p.setPen(style.buttonText);
    p.setFont(sized(this, 15, QFont::DemiBold));
    p.drawText(button, Qt::AlignCenter, texts.submit);
}

StyleSwatch::StyleSwatch(const SubscriptionForm::Style &style, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    setCheckable(true);
    // Exclusive among sibling buttons, so the swatches must share one parent; clicking the checked
    // one does not uncheck it.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(I18n::tr(style.label));
    setObjectName(QStringLiteral("swatch_") + style.key);
}

void StyleSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(m_style.swatch);
    p.setPen(isChecked() ? QPen(AppTheme::color(AppColors::accent), 2) : QPen(AppTheme::color(AppColors::swatchBorder), 1));
    p.drawRoundedRect(box, 8, 8);
    if (isChecked()) {
        // The glow stays inside the 40 x 40 box, so four swatches still fit a row.
        QColor glow = AppTheme::color(AppColors::accent);
        glow.setAlphaF(0.25);
        p.setPen(QPen(glow, 3));
        p.setBrush(Qt::NoBrush);
        // Inset so that the 3 px glow starts where the 2 px border ends: the border covers 0 to 2
        // from the edge, the glow 2 to 5.
        p.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(m_style.swatchBar);
    p.drawRoundedRect(QRectF(box.center() - QPointF(10, 3), QSizeF(20, 6)), 3, 3);
}

PassthroughTooltip::PassthroughTooltip(const QString &message, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setCursor(Qt::ArrowCursor);
    // Created without a parent so that it can float as its own window; the destructor therefore
    // has to delete it.
    m_bubble = new QLabel(message);
    m_bubble->setObjectName(QStringLiteral("passthroughBubble"));
    m_bubble->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    m_bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bubble->setAttribute(Qt::WA_ShowWithoutActivating);
    m_bubble->setAlignment(Qt::AlignCenter);
    m_bubble->setTextFormat(Qt::PlainText);
}

PassthroughTooltip::~PassthroughTooltip()
{
    // The QPointer reads null if the label has already been destroyed, and deleting null does
    // nothing.
    delete m_bubble.data();
}

void PassthroughTooltip::enterEvent(QEnterEvent *event)
{
    // Colours are read on entry, so a theme change shows the next time the bubble opens.
    m_bubble->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; font-size: 12px;"
                                           " border-radius: 6px; padding: 8px 12px; }")
                                .arg(AppTheme::color(AppColors::bubble, this).name(),
                                     AppTheme::color(AppColors::onHeader).name()));
    // The size must be settled before the move, which uses it: with the child's top centre at
    // (180, 300), a 200 x 40 bubble goes to (80, 254).
    m_bubble->adjustSize();
    const QPoint topCentre = m_child->mapToGlobal(QPoint(m_child->width() / 2, 0));
    m_bubble->move(topCentre.x() - m_bubble->width() / 2, topCentre.y() - 6 - m_bubble->height());
    m_bubble->show();
    QWidget::enterEvent(event);
}

void PassthroughTooltip::leaveEvent(QEvent *event)
{
    m_bubble->hide();
    QWidget::leaveEvent(event);
}
