// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview/mail_web_view.h"

#include "ui/preview/mail_web_engine.h"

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
}

MailWebView::~MailWebView()
{
    MailWebEngine::release(m_published);
}

void MailWebView::showHtml(const QString &html)
{
    const QUrl previous = m_published;
    m_published = MailWebEngine::publish(html);
    load(m_published);
    MailWebEngine::release(previous);
}
