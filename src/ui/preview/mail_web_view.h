// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

// A page of the mail profile that stays on the document it was given: links, form posts and
// redirects do not navigate, and no window opens.
class MailWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit MailWebPage(QObject *parent = nullptr);

    // Only the first load of a mail document goes through.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};

// A view that shows one e-mail document at a time, without context menu.
class MailWebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit MailWebView(QWidget *parent = nullptr);
    ~MailWebView() override;

    // Loads `html` (any size) in place of the current document.
    void showHtml(const QString &html);

Q_SIGNALS:
    // The document last given to showHtml() finished loading; loads it replaced report nothing.
    void documentLoaded(bool ok);

private:
    QUrl m_published;
};
