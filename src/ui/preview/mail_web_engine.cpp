// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview/mail_web_engine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <unistd.h>

namespace MailWebEngine {

namespace {

// Serves the published documents from memory.
class SchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        // The key is the bare URL path, the same string publish() inserted. An address that was
        // released or never published fails here as not found.
        const auto found = documents.constFind(job->requestUrl().path());
        if (found == documents.constEnd() || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The job owns the buffer, so it lasts until the job is destroyed. The buffer holds its
        // own implicitly shared copy of the bytes, so a release() during the load does not take
        // them away.
        auto *buffer = new QBuffer(job);
        buffer->setData(*found);
        buffer->open(QIODevice::ReadOnly);
        job->reply("text/html;charset=utf-8", buffer);
    }

    QHash<QString, QByteArray> documents;
};

// Lets through the mail documents themselves and http(s) pictures; blocks every other
// request (local files, style sheets and scripts from the network, frames, media).
class RequestFilter : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // A mail address counts only as the main frame, so an e-mail cannot embed a published document
    // in a frame. Pictures are judged by resource type as well as scheme: an http style sheet
    // fails although its scheme is listed.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString urlScheme = info.requestUrl().scheme();
        const bool mailDocument = urlScheme == QLatin1String(scheme)
            && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
        const bool picture = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage
            && (urlScheme == QLatin1String("http") || urlScheme == QLatin1String("https")
                || urlScheme == QLatin1String("data"));
        info.block(!(mailDocument || picture));
    }
};

// The profile does not own the handler or the filter, so the three are created together in
// profile() and deleted together in shutdown().
struct Engine
{
    QWebEngineProfile *profile = nullptr;
    SchemeHandler *handler = nullptr;
    RequestFilter *filter = nullptr;
    // Guarded pointers: an object its parent has already destroyed reads as null here, and
    // deleting null does nothing.
    QList<QPointer<QObject>> dependents;
};

Engine &engine()
{
    static Engine instance;
    return instance;
}

}

void shutdown()
{
    // The order matters. Dependents go first because their pages use the profile, and a view
    // destroyed here still calls release(), which needs the handler. The handler and filter go
    // last because the profile refers to them until it is gone.
    Engine &e = engine();
    for (const QPointer<QObject> &object : std::as_const(e.dependents))
        delete object.data();
    e.dependents.clear();
    delete e.profile;
    delete e.handler;
    delete e.filter;
    // Null pointers turn a second call into a no-op and tell release() that there is nothing left
    // to remove from.
    e.profile = nullptr;
    e.handler = nullptr;
    e.filter = nullptr;
}

namespace {

void appendChromiumFlag(const QByteArray &flag)
{
    // Flags already in the environment are kept, and the comparison is by whole word. Starting
    // from an empty variable, a test run ends with "--process-per-site --disable-gpu"; calling
    // again adds nothing.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.split(' ').contains(flag))
        return;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? flag : flags + ' ' + flag);
}

}

void prepareProcess(bool forTests)
{
    // Chromium's sandbox cannot run as root; a normal user keeps it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Every mail document is a new page of the same scheme: one renderer process serves them
    // all instead of a new process being started for each (the template pictures load one
    // document after another, and starting a process costs more than drawing the e-mail).
    appendChromiumFlag("--process-per-site");
    if (forTests)
        appendChromiumFlag("--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // An unknown scheme comes back with an empty name, so a repeated call does not register it
    // twice.
    if (QWebEngineUrlScheme::schemeByName(scheme).name().isEmpty()) {
        QWebEngineUrlScheme mail(scheme);
        // Path syntax means an address without a host, which matches publish(): it sets a scheme
        // and a path and nothing else.
        mail.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        mail.setFlags(QWebEngineUrlScheme::NoAccessAllowed);
        QWebEngineUrlScheme::registerScheme(mail);
    }
}

QWebEngineProfile *profile()
{
    Engine &e = engine();
    if (e.profile)
        return e.profile;
    e.handler = new SchemeHandler;
    e.filter = new RequestFilter;
    e.profile = new QWebEngineProfile; // no storage name: off the record
    e.profile->installUrlSchemeHandler(scheme, e.handler);
    e.profile->setUrlRequestInterceptor(e.filter);
    e.profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    e.profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings *settings = e.profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    // Registered only once a profile exists, so a process that never shows an e-mail has nothing
    // to clean up at exit.
    qAddPostRoutine(shutdown);
    return e.profile;
}

QUrl publish(const QString &html)
{
    // Called for its side effect: it creates the handler that the insertion below dereferences.
    profile();
    // A fresh identifier for each call gives equal HTML two separate addresses, so releasing one
    // leaves the other loadable.
    const QString path = QUuid::createUuid().toString(QUuid::WithoutBraces);
    engine().handler->documents.insert(path, html.toUtf8());
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setPath(path);
    return url;
}

void release(const QUrl &url)
{
    // The handler is null before the first profile() call and after shutdown(), and views may be
    // destroyed at either time.
    if (engine().handler)
        engine().handler->documents.remove(url.path());
}

void deleteBeforeShutdown(QObject *object)
{
    engine().dependents.append(object);
}

}
