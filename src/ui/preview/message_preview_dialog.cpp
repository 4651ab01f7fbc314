// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview/message_preview_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/preview/email_preview_card.h"
#include "ui/preview/preview_card_geometry.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// A one-line label that ends with an ellipsis when the text does not fit.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // The complete text is kept apart from the label's own text, which may be shortened; otherwise
    // widening the label could not bring the lost letters back.
    void setFullText(const QString &text)
    {
        m_full = text;
        refit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        refit();
    }
    // QLabel derives its minimum width from the text it currently shows, which would stop the
    // layout from narrowing the label. A fixed 40 pixels lets it shrink and elide.
    QSize minimumSizeHint() const override { return QSize(40, QLabel::minimumSizeHint().height()); }

private:
    void refit() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width())); }
    QString m_full;
};

// The size the dialog is measured against: the parent's top-level window, else the primary
// screen's free area, else 1280 by 800 when there is no screen.
QSize windowArea(QWidget *parent)
{
    if (QWidget *window = parent ? parent->window() : nullptr)
        return window->size();
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : QSize(1280, 800);
}

}

std::optional<QColor> MessagePreviewDialog::parseColor(const QVariant &value)
{
    return parseMailColor(value);
}

QSize MessagePreviewDialog::sizeFor(const QSize &window)
{
    // Nine tenths of the window within fixed limits. A 1280 by 800 window gives 1152 by 720, cut
    // to 1150 by 720; at 1000 by 700 the height of 630 is raised to 640.
    return {std::clamp(int(window.width() * 0.9), 800, 1150), std::clamp(int(window.height() * 0.9), 640, 920)};
}

// Static because it runs while the base class is being constructed, before this dialog's own
// members exist. Only an unset title or subtitle gets the default text; one given as an empty
// string stays empty.
CustomAlertDialog::Inputs MessagePreviewDialog::frameInputs(const Inputs &inputs, QWidget *parent)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(Glyph::eye, AppTheme::onHeaderColor(), 24);
    frame.title = inputs.title.value_or(I18n::tr(QStringLiteral("Anteprima Messaggio")));
    frame.subtitle = inputs.subtitle.value_or(
        I18n::tr(QStringLiteral("Visualizzazione reale del messaggio HTML esattamente come verrà recapitato ai destinatari.")));
    frame.maxWidth = sizeFor(windowArea(parent)).width();
    frame.contentPadding = QMargins(20, 16, 20, 20);
    return frame;
}

MessagePreviewDialog::MessagePreviewDialog(Inputs inputs, QWidget *parent)
    : CustomAlertDialog(frameInputs(inputs, parent), parent)
{
    setObjectName(QStringLiteral("messagePreviewDialog"));
    m_body = setContent(new MessagePreviewBody(inputs.subject, inputs.html, inputs.pageProps));
    // The header and the action bar take the rest of the dialog's height.
    m_body->setPreferredHeight(
        std::max(300, sizeFor(windowArea(parent)).height() - (inputs.actions.isEmpty() ? 120 : 190)));
    for (const Action &action : std::as_const(inputs.actions)) {
        addAction(action.button);
        // Copied into the closure by value, because the click comes long after the loop and the
        // constructor's argument are gone.
        const int result = action.result;
        connect(action.button, &QPushButton::clicked, this, [this, result] { done(result); });
    }
}

bool MessagePreviewDialog::isMobile() const
{
    return m_body->isMobile();
}

void MessagePreviewDialog::setMobile(bool mobile)
{
    m_body->setMobile(mobile);
}

EmailPreviewCard *MessagePreviewDialog::card() const
{
    return m_body->card();
}

MessagePreviewBody::MessagePreviewBody(const QString &subjectText, const QString &html,
                                       const std::optional<OrderedJson> &pageProps)
    : m_html(html)
    , m_pageProps(pageProps)
{
    setObjectName(QStringLiteral("previewBody"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("subjectBand"));
    // The object name in the selector keeps the border and background on the band itself; a bare
    // rule would also reach the labels and buttons inside it.
    band->setStyleSheet(QStringLiteral("#subjectBand { background: %1; border: 1px solid %2;"
                                       " border-top-left-radius: 10px; border-top-right-radius: 10px; }")
                            .arg(AppTheme::subHeaderColor().name(), AppTheme::borderColor().name()));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(8);
    auto *mailIcon = new QLabel;
    mailIcon->setPixmap(AppIcons::pixmap(Glyph::mail, AppTheme::accentColor(), 18));
    row->addWidget(mailIcon);
    auto *subjectLabel = new QLabel(I18n::tr(QStringLiteral("Oggetto: ")));
    subjectLabel->setStyleSheet(QStringLiteral("font-weight: 700;"));
    row->addWidget(subjectLabel);
    auto *subject = new ElidedLabel;
    subject->setObjectName(QStringLiteral("subjectText"));
    // Subjects are shown literally: without this, QLabel could take one containing tags for rich
    // text.
    subject->setTextFormat(Qt::PlainText);
    // A subject of nothing but spaces counts as missing and gets the placeholder.
    const QString trimmed = subjectText.trimmed();
    subject->setFullText(trimmed.isEmpty() ? I18n::tr(QStringLiteral("(Nessun oggetto specificato)")) : trimmed);
    // The stretch hands all spare width to the subject, so it is the part that grows and elides
    // while the icon and toggle keep their size.
    row->addWidget(subject, 1);

    auto *toggle = new QFrame;
    toggle->setObjectName(QStringLiteral("viewToggle"));
    toggle->setStyleSheet(QStringLiteral("#viewToggle { background: %1; border-radius: 8px; }")
                              .arg(AppTheme::topbarColor().name()));
    auto *segments = new QHBoxLayout(toggle);
    segments->setContentsMargins(3, 3, 3, 3);
    segments->setSpacing(2);
    m_desktop = new QToolButton;
    m_desktop->setObjectName(QStringLiteral("desktopSegment"));
    m_desktop->setText(I18n::tr(QStringLiteral("Desktop")));
    m_desktop->setToolTip(I18n::tr(QStringLiteral("Visualizzazione Desktop (600px)")));
    m_smartphone = new QToolButton;
    m_smartphone->setObjectName(QStringLiteral("smartphoneSegment"));
    m_smartphone->setText(I18n::tr(QStringLiteral("Smartphone")));
    m_smartphone->setToolTip(I18n::tr(QStringLiteral("Visualizzazione Smartphone (Mobile)")));
    for (QToolButton *segment : {m_desktop, m_smartphone}) {
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        segment->setCursor(Qt::PointingHandCursor);
        segments->addWidget(segment);
    }
    connect(m_desktop, &QToolButton::clicked, this, [this] { setMobile(false); });
    connect(m_smartphone, &QToolButton::clicked, this, [this] { setMobile(true); });
    row->addWidget(toggle);
    column->addWidget(band);

    auto *area = new QFrame;
    area->setObjectName(QStringLiteral("previewArea"));
    // No top border, since the band's bottom border already draws the line between the two.
    area->setStyleSheet(QStringLiteral("#previewArea { border: 1px solid %1; border-top: none;"
                                       " border-bottom-left-radius: 10px; border-bottom-right-radius: 10px; }")
                            .arg(AppTheme::color(AppColors::previewFrame).name()));
    auto *areaLayout = new QVBoxLayout(area);
    // One pixel at the left, right and bottom keeps the card from covering the frame's border; the
    // top has none to spare.
    areaLayout->setContentsMargins(1, 0, 1, 1);
    m_card = new EmailPreviewCard;
    areaLayout->addWidget(m_card);
    column->addWidget(area, 1);
    // Must come last: it renders into m_card and restyles both segments, so all three have to
    // exist.
    setMobile(false);
}

void MessagePreviewBody::setPreferredHeight(int height)
{
    m_preferredHeight = height;
    // The minimum never exceeds the preferred height: 530 gives 260, while 200 gives 200.
    setMinimumHeight(std::min(height, 260));
    // Makes the surrounding layout ask for sizeHint() again, since the value it returns has just
    // changed.
    updateGeometry();
}

QSize MessagePreviewBody::sizeHint() const
{
    const QSize natural = QWidget::sizeHint();
    // Zero means no height was requested, and the layout's natural one is used. The width is
    // natural in both cases.
    return m_preferredHeight > 0 ? QSize(natural.width(), m_preferredHeight) : natural;
}

void MessagePreviewBody::setMobile(bool mobile)
{
    // Stored before restyleToggle(), which reads it to find the selected segment.
    m_mobile = mobile;
    // No document JSON is passed, so the geometry comes from the page properties or, without them,
    // from the HTML. The margins run left, top, right, bottom: 16 at the sides, 24 above and
    // below.
    m_card->render({m_html, std::nullopt, m_pageProps, mobile, QMargins(16, 24, 16, 24)});
    restyleToggle();
}

void MessagePreviewBody::restyleToggle()
{
    const QString raised = AppTheme::cardBackgroundColor(this).name();
    const QColor grey = AppTheme::color(AppColors::hint);
    for (QToolButton *segment : {m_desktop, m_smartphone}) {
        // True for exactly one segment. In desktop mode the desktop button compares false with
        // false and is selected, while the smartphone button compares true with false and is not.
        const bool selected = (segment == m_smartphone) == m_mobile;
        const Glyph glyph = segment == m_smartphone ? Glyph::smartphone : Glyph::desktop;
        segment->setIcon(AppIcons::icon(glyph, selected ? AppTheme::accentColor() : grey, 16));
        segment->setChecked(selected);
        segment->setStyleSheet(selected
                                   ? QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px;"
                                                    " padding: 5px 12px; font-weight: 700; }")
                                         .arg(raised)
                                   : QStringLiteral("QToolButton { background: transparent; border: none;"
                                                    " border-radius: 6px; padding: 5px 12px; font-weight: 400; }"));
        if (selected) {
            // The button takes ownership of its effect and deletes the one it had, so repeated
            // switching does not pile up shadows; passing null below removes it.
            auto *shadow = new QGraphicsDropShadowEffect(segment);
            shadow->setBlurRadius(6);
            shadow->setOffset(0, 1);
            shadow->setColor(AppTheme::color(AppColors::softShadow));
            segment->setGraphicsEffect(shadow);
        } else {
            segment->setGraphicsEffect(nullptr);
        }
    }
}
