// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview/email_preview_card.h"

#include "core/l10n/i18n.h"
#include "ui/preview/mail_web_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/screen_colors.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedLayout>
#include <QWebEngineScript>
#include <QWheelEvent>
#include <cmath>

namespace {

// What a wheel notch or an arrow key moves, in pixels of the view.
constexpr int scrollStep = 48;

}

EmailPreviewCard::EmailPreviewCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emailPreviewCard"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_emptyText = new QLabel;
    m_emptyText->setObjectName(QStringLiteral("emptyPreviewText"));
    m_emptyText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptyText->setContentsMargins(0, 40, 0, 40);
    m_stack->addWidget(m_emptyText);

    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("previewPage"));
    auto *row = new QHBoxLayout(m_page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_view = new MailWebView(m_page);
    m_view->setObjectName(QStringLiteral("previewWebView"));
    m_view->setFocusPolicy(Qt::NoFocus);
    row->addStretch(0);
    row->addWidget(m_view, 1);
    row->addStretch(0);
    // The engine's own scroll bar is hidden by the document's style sheet; this one stands at
    // the edge of the preview. The view leaves room for it even while it is hidden (see
    // fitWidth), so its showing never changes the view's size.
    m_scrollBar = new QScrollBar(Qt::Vertical, m_page);
    m_scrollBar->setObjectName(QStringLiteral("previewScrollBar"));
    m_scrollBar->setSingleStep(scrollStep);
    m_scrollBar->hide();
    row->addWidget(m_scrollBar);
    m_stack->addWidget(m_page);
    connect(m_view, &MailWebView::documentLoaded, this, &EmailPreviewCard::loadFinished);
    connect(m_view, &MailWebView::documentLoaded, this, &EmailPreviewCard::syncScrollBar);
    connect(m_view->page(), &QWebEnginePage::contentsSizeChanged, this, &EmailPreviewCard::syncScrollBar);
    connect(m_view->page(), &QWebEnginePage::scrollPositionChanged, this, &EmailPreviewCard::syncScrollBar);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        // The page's scripts stay off; this runs in the application's own script world.
        m_view->page()->runJavaScript(QStringLiteral("window.scrollTo(0, %1);").arg(value / m_view->zoomFactor()),
                                      QWebEngineScript::ApplicationWorld);
    });
    // The engine adds its drawing surface to the view with the first document. Added to a
    // window that is already on screen, that surface makes the toolkit create the window
    // again (it jumps to the screen's corner, and a window meant to stay hidden appears), so
    // the surface is made now, before this card belongs to any shown window.
    m_view->showHtml(QString());
    render({});
}

void EmailPreviewCard::setScrollBarEnabled(bool enabled)
{
    m_scrollBarEnabled = enabled;
    syncScrollBar();
    fitWidth();
}

// Follows the engine's scroll position and length; the scroll bar's own moves go back to the
// engine through valueChanged.
void EmailPreviewCard::syncScrollBar()
{
    const QWebEnginePage *page = m_view->page();
    const int viewport = m_view->height();
    const int maximum = std::max(0, int(std::ceil(page->contentsSize().height())) - viewport);
    {
        const QSignalBlocker quiet(m_scrollBar);
        m_scrollBar->setRange(0, maximum);
        m_scrollBar->setPageStep(std::max(viewport, 1));
        m_scrollBar->setValue(qRound(page->scrollPosition().y()));
    }
    const bool shown = m_scrollBarEnabled && !isEmpty() && maximum > 0;
    if (shown != m_scrollBar->isVisible()) {
        m_scrollBar->setVisible(shown);
        update();
    }
}

bool EmailPreviewCard::isEmpty() const
{
    return m_inputs.html.trimmed().isEmpty();
}

void EmailPreviewCard::render(const Inputs &inputs)
{
    if (m_rendered && inputs == m_inputs)
        return;
    m_inputs = inputs;
    m_rendered = true;
    rebuild();
}

void EmailPreviewCard::rebuild()
{
    const bool dark = AppTheme::isDark(this);
    m_geometry = PreviewCardGeometry::compute(m_inputs.html, m_inputs.documentJson, m_inputs.pageProps,
                                              m_inputs.isMobile)
                     .themed(dark, AppTheme::isMidnight(this), m_inputs.html);
    if (isEmpty()) {
        m_emptyText->setText(I18n::tr(QStringLiteral("Nessun messaggio selezionato.")));
        m_emptyText->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::previewEmptyText, this))));
        m_stack->setCurrentWidget(m_emptyText);
        update();
        return;
    }
    m_stack->setCurrentWidget(m_page);
    m_view->page()->setBackgroundColor(m_geometry.pageBackground);
    fitWidth();
    // The view has its size before the engine lays the document out for it.
    m_page->layout()->activate();
    m_view->showHtml(composeDocument(m_inputs.html, m_geometry, m_inputs.padding, m_frameMarker));
    update();
}

// The engine's view is exactly as wide as the card with its padding (so the e-mail's own
// media queries see a phone's width in the smartphone view) and zoomed out when the space
// is narrower.
void EmailPreviewCard::fitWidth()
{
    if (isEmpty())
        return;
    const int space = width() - (m_scrollBarEnabled ? m_scrollBar->sizeHint().width() : 0);
    const QMargins &pad = m_inputs.padding;
    if (m_geometry.isFullWidth()) {
        m_scale = 1;
        m_view->setMaximumWidth(m_scrollBarEnabled ? std::max(space, 0) : QWIDGETSIZE_MAX);
    } else {
        const double needed = *m_geometry.width + pad.left() + pad.right();
        m_scale = space > 0 && space < needed ? space / needed : 1.0;
        m_view->setMaximumWidth(int(std::ceil(needed * m_scale)));
    }
    if (!qFuzzyCompare(m_view->zoomFactor(), m_scale))
        m_view->setZoomFactor(m_scale);
}

void EmailPreviewCard::setFrameMarker(const FrameMarker &marker)
{
    m_frameMarker = marker;
    m_rendered = false;
}

QString EmailPreviewCard::composeDocument(const QString &html, const PreviewCardGeometry &geometry,
                                          const QMargins &padding, const std::optional<FrameMarker> &marker)
{
    QString css = geometry.styleSheet(padding);
    if (marker) {
        css += QStringLiteral("frame-mark { display: block !important; position: fixed !important; width: %1px !important;"
                              " height: %2px !important; margin: 0 !important; padding: 0 !important; border: 0 !important;"
                              " z-index: 2147483647 !important; background: linear-gradient(to right, %3 50%, %4 50%) !important; }\n"
                              "frame-mark[at=start] { left: 0 !important; top: 0 !important; }\n"
                              "frame-mark[at=end] { right: 0 !important; bottom: 0 !important; }\n")
                   .arg(frameMarkerSize.width())
                   .arg(frameMarkerSize.height())
                   .arg(marker->first.name(), marker->second.name());
    }
    const QString style = QStringLiteral("<style>\n") + css + QStringLiteral("</style>\n");
    QString document = html;
    static const QRegularExpression headEnd(QStringLiteral("</head\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bodyStart(QStringLiteral("<body[\\s>]"), QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch end = headEnd.match(document); end.hasMatch())
        document.insert(end.capturedStart(), style);
    else if (const QRegularExpressionMatch body = bodyStart.match(document); body.hasMatch())
        document.insert(body.capturedStart(), QStringLiteral("<head>") + style + QStringLiteral("</head>"));
    else
        document = QStringLiteral("<html><head>") + style + QStringLiteral("</head><body>") + document
            + QStringLiteral("</body></html>");
    // Standards mode, as a mail reader's own page shows the message: without a doctype (or
    // with an old one) the engine's quirks mode stretches the body, so a short message's card
    // would fill the whole height.
    static const QRegularExpression doctype(QStringLiteral("^\\x{FEFF}?\\s*<!doctype[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    document.remove(doctype);
    // The marks are the document's last elements: a frame painted while the engine is still
    // reading a long document (which shows only its beginning) cannot carry them.
    if (marker)
        document += QStringLiteral("<frame-mark at=start></frame-mark><frame-mark at=end></frame-mark>");
    return QStringLiteral("<!DOCTYPE html>\n") + document;
}

void EmailPreviewCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitWidth();
    syncScrollBar();
}

// The page colour fills the preview; a shown scroll bar stands on the surface around it.
void EmailPreviewCard::paintEvent(QPaintEvent *)
{
    if (isEmpty())
        return;
    QPainter painter(this);
    QRect page = rect();
    if (m_scrollBar->isVisible())
        page.setRight(m_scrollBar->mapTo(this, QPoint()).x() - 1);
    painter.fillRect(page, m_geometry.pageBackground);
}

// Wheel turns beside the e-mail (over the page colour) scroll it too.
void EmailPreviewCard::wheelEvent(QWheelEvent *event)
{
    if (m_scrollBar->isVisible())
        QCoreApplication::sendEvent(m_scrollBar, event);
    else
        QWidget::wheelEvent(event);
}

void EmailPreviewCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_rendered)
        rebuild();
}
