// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview/mail_web_view.h"

#include "ui/preview/mail_web_engine.h"

#include <QWebEngineLoadingInfo>

// Shows one e-mail at a time: showHtml() publishes the HTML at a fresh address and loads it, and
// the page accepts only main-frame loads of the mail scheme that are neither link clicks nor form
// posts. Loading reports are passed on only for the address in m_published, which is held until
// the next document replaces it or the view is destroyed.
MailWebPage::MailWebPage(QObject *parent)
    : QWebEnginePage(MailWebEngine::profile(), parent)
{
}

bool MailWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    return isMainFrame && type != NavigationTypeLinkClicked && type != NavigationTypeFormSubmitted
        && url.scheme() == QLatin1String(MailWebEngine::scheme);
}

MailWebView::MailWebView(QWidget *parent)
    : QWebEngineView(parent)
{
    setPage(new MailWebPage(this));
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    connect(page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.url() != m_published)
            return;
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            Q_EMIT documentLoaded(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
    });
}

MailWebView::~MailWebView()
{
    MailWebEngine::release(m_published);
}

void MailWebView::showHtml(const QString &html)
{
    const QUrl previous = m_published;
    m_published = MailWebEngine::publish(html);
    // m_published already names the new document here, so late reports about the old one are
    // filtered out.
    load(m_published);
    MailWebEngine::release(previous);
}
