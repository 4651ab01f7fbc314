// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview/email_preview_card.h"

#include "core/l10n/i18n.h"
#include "ui/preview/mail_web_view.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QStackedLayout>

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
    m_stack->addWidget(m_page);
    connect(m_view, &QWebEngineView::loadFinished, this, &EmailPreviewCard::loadFinished);
    render({});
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
                     .themed(dark, AppTheme::isMidnight(this));
    if (isEmpty()) {
        m_emptyText->setText(I18n::tr(QStringLiteral("Nessun messaggio selezionato.")));
        m_emptyText->setStyleSheet(dark ? QStringLiteral("color: rgba(255,255,255,97);")
                                        : QStringLiteral("color: grey;"));
        m_stack->setCurrentWidget(m_emptyText);
        update();
        return;
    }
    m_stack->setCurrentWidget(m_page);
    m_view->page()->setBackgroundColor(m_geometry.pageBackground);
    m_view->showHtml(composeDocument(m_inputs.html, m_geometry, m_inputs.padding));
    fitWidth();
    update();
}

// The engine's view is exactly as wide as the card with its padding (so the e-mail's own
// media queries see a phone's width in the smartphone view) and zoomed out when the space
// is narrower.
void EmailPreviewCard::fitWidth()
{
    if (isEmpty())
        return;
    const int space = width();
    const QMargins &pad = m_inputs.padding;
    if (m_geometry.isFullWidth()) {
        m_scale = 1;
        m_view->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        const double needed = *m_geometry.width + pad.left() + pad.right();
        m_scale = space > 0 && space < needed ? space / needed : 1.0;
        m_view->setMaximumWidth(int(std::ceil(needed * m_scale)));
    }
    if (!qFuzzyCompare(m_view->zoomFactor(), m_scale))
        m_view->setZoomFactor(m_scale);
}

QString EmailPreviewCard::composeDocument(const QString &html, const PreviewCardGeometry &geometry,
                                          const QMargins &padding)
{
    const QString style = QStringLiteral("<style>\n") + geometry.styleSheet(padding) + QStringLiteral("</style>\n");
    QString document = html;
    static const QRegularExpression headEnd(QStringLiteral("</head\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bodyStart(QStringLiteral("<body[\\s>]"), QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch end = headEnd.match(document); end.hasMatch())
        document.insert(end.capturedStart(), style);
    else if (const QRegularExpressionMatch body = bodyStart.match(document); body.hasMatch())
        document.insert(body.capturedStart(), QStringLiteral("<head>") + style + QStringLiteral("</head>"));
    else
        document = QStringLiteral("<!DOCTYPE html><html><head>") + style + QStringLiteral("</head><body>") + document
            + QStringLiteral("</body></html>");
    return document;
}

void EmailPreviewCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitWidth();
}

void EmailPreviewCard::paintEvent(QPaintEvent *)
{
    if (isEmpty())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_geometry.pageBackground);
}

void EmailPreviewCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_rendered)
        rebuild();
}
