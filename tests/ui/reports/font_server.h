// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/app_exception.h"
#include "core/l10n/app_languages.h"
#include "core/l10n/i18n.h"
#include "core/net/http_client.h"
#include "core/reports/pdf_font_service.h"
#include "support/http_peer.h"
#include "support/task_error.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

// The web-font server played on 127.0.0.1: each font file is answered by its name, from the
// fonts the application ships and those of the system (Debian's fonts-noto-*). A test can
// replace the answer for one file.
class FontServerTest : public ::testing::Test
{
protected:
    FontServerTest()
    {
        // The handler calls answer() when a request comes in, so a test may change replies or
        // offline after construction and the next download sees it.
        peer.setHandler([this](const HttpPeer::Recorded &request) { return answer(request.path); });
    }
    // I18n is one shared instance. Putting Italian back keeps a test that switched language from
    // changing the text and fonts of the tests that run after it.
    ~FontServerTest() override { useLanguage(QStringLiteral("it")); }

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened gives empty bytes, which answer() turns into a 404.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The real font for a requested path.
    static QByteArray fontFor(const std::string &path)
    {
        const QString name = QString::fromStdString(path);
        const QString noto = QStringLiteral("/usr/share/fonts/truetype/noto/");
        if (name.endsWith(QLatin1String("Outfit-Regular.ttf")))
            return fileBytes(TestEnv::assetsDir() + QStringLiteral("/fonts/Outfit_400Regular.ttf"));
        if (name.endsWith(QLatin1String("Outfit-Bold.ttf")))
            return fileBytes(TestEnv::assetsDir() + QStringLiteral("/fonts/Outfit_700Bold.ttf"));
        // A match anywhere in the name is enough here: both families come from one collection
        // file, whatever follows the family in the requested name.
        if (name.contains(QLatin1String("NotoSansSC")) || name.contains(QLatin1String("NotoSansJP")))
            return fileBytes(QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"));
        // The last piece after a slash: /fonts/NotoSansThai-Regular.ttf is looked up as
        // NotoSansThai-Regular.ttf.
        const QString file = name.section(QLatin1Char('/'), -1);
        return fileBytes(noto + file);
    }

    HttpPeer::Reply answer(const std::string &path)
    {
        // Replacements come before the offline check, so they are served even when offline is set.
        // The length test keeps the subtraction of sizes from wrapping below zero.
        for (const auto &[name, reply] : replies) {
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
                return reply;
        }
        if (offline)
            return {404, "not found", "text/plain"};
        const QByteArray bytes = fontFor(path);
        if (bytes.isEmpty())
            return {404, "not found", "text/plain"};
        return {200, bytes.toStdString(), "font/ttf"};
    }

    // The options hold this, so the service has to be destroyed before the fixture. Services made
    // in one test share the cache folder and the peer.
    std::unique_ptr<PdfFontService> makeService(int timeoutMs = 10000)
    {
        PdfFontService::Options options;
        options.cacheFolder = [this] { return cacheFolder(); };
        options.baseUrl = [this] { return peer.url(QStringLiteral("/fonts")).toString(); };
        options.timeoutMs = timeoutMs;
        return std::make_unique<PdfFontService>(http, I18n::instance(), options);
    }

    QString cacheFolder() const { return home.path() + QStringLiteral("/pdf_fonts"); }

    // The code must be one that AppLanguages knows, because the lookup's result is dereferenced
    // directly.
    static void useLanguage(const QString &code) { I18n::instance().load(*AppLanguages::byCode(code)); }

    // The theme, or the message of the failure.
    static std::pair<PdfTheme, QString> theme(PdfFontService &service)
    {
        PdfTheme theme;
        // On a failure the assignment is not reached, and the returned theme keeps its default
        // values.
        auto loading = [&]() -> QCoro::Task<> { theme = co_await service.loadTheme(); };
        const QString error = taskErrorMessage<AppException>(loading());
        return {theme, error};
    }

    // Repeats are kept, so tests can count how often a file was asked for.
    QStringList requestedFiles() const
    {
        QStringList files;
        for (const HttpPeer::Recorded &request : peer.requests())
            files << QString::fromStdString(request.path).section(QLatin1Char('/'), -1);
        return files;
    }

    // A new folder for each test, so the font cache starts out missing.
    QTemporaryDir home;
    HttpPeer peer;
    HttpClient http;
    std::map<std::string, HttpPeer::Reply> replies; // by the end of the path
    bool offline = false;
};
