// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/pdf_font_service.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/setting_keys.h"
#include "core/foundation/setting_text.h"
#include "core/l10n/i18n.h"
#include "core/net/http_client.h"
#include "core/services/app_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>
#include <cstdio>
#include <unistd.h>

namespace {

// Obtains the fonts of the PDF reports and arranges them into a PdfTheme, from which
// PdfTheme::font builds each QFont. loadTheme asks tryLoad for one font after another; tryLoad
// answers from m_loaded or registers with Qt the bytes that readOrDownload takes from the cache
// folder or else from the network. A font that cannot be had comes back as nullopt and the theme
// makes do with the others, except for the font of the current language's script, whose absence
// throws.
const QString hebrewAndArabic = QStringLiteral("[\\x{0590}-\\x{08FF}\\x{FB1D}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]");

// Qt parses the bytes to answer this; the pixel size of 12 is needed only to build the object.
bool isFont(const QByteArray &bytes)
{
    return QRawFont(bytes, 12).isValid();
}

// Written beside the final name first, so a cut download never stands under it.
bool writeFont(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    const QString target = folder + QLatin1Char('/') + fileName;
    const QString partial = target + QStringLiteral(".part");
    QFile file(partial);
    // A short write counts as a failure. flush hands Qt's buffer to the system first, since fsync
    // can only push to disk what the system already holds.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    ::fsync(file.handle());
    file.close();
    // Both names lie in the same folder, so the rename replaces an older file in one step: a
    // reader finds either the old font or the whole new one.
    return std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) == 0;
}

}

const QString PdfFontService::defaultBaseUrl = QStringLiteral("https://cdn.jsdelivr.net/gh/");

// The file name is both the name in the cache folder and the key in m_loaded, so two sources must
// not share one. The path is appended to the base URL and has no leading slash.
const PdfFontSource PdfFontService::outfitRegular{QStringLiteral("Outfit-Regular.ttf"),
                                                  QStringLiteral("Outfitio/Outfit-Fonts@main/fonts/ttf/Outfit-Regular.ttf")};
const PdfFontSource PdfFontService::outfitBold{QStringLiteral("Outfit-Bold.ttf"),
                                               QStringLiteral("Outfitio/Outfit-Fonts@main/fonts/ttf/Outfit-Bold.ttf")};
const PdfFontSource PdfFontService::notoSans{
    QStringLiteral("NotoSans-Regular.ttf"),
    QStringLiteral("notofonts/notofonts.github.io@main/fonts/NotoSans/hinted/ttf/NotoSans-Regular.ttf")};

// nullopt means the language needs no font beyond Outfit and Noto Sans. letterSpacing relies on
// the same answer, so adding a language here also turns off its letter spacing.
std::optional<PdfFontSource> PdfFontService::scriptFontFor(const QString &languageCode)
{
    // arg fills both places: "NotoSansThai" gives
    // "NotoSansThai/hinted/ttf/NotoSansThai-Regular.ttf" at the end of the path.
    auto noto = [](const QString &family) {
        return PdfFontSource{family + QStringLiteral("-Regular.ttf"),
                             QStringLiteral("notofonts/notofonts.github.io@main/fonts/%1/hinted/ttf/%1-Regular.ttf").arg(family)};
    };
    // The CJK families are published as variable fonts only; Qt draws their regular instance.
    auto cjk = [](const QString &family) {
        // Joined with + because arg would take the "%5" of the encoded brackets for a place
        // marker. The folder is the family in lower case: "NotoSansSC" lies under "notosanssc/".
        return PdfFontSource{family + QStringLiteral("-Regular.ttf"),
                             QStringLiteral("google/fonts@main/ofl/") + family.toLower() + QLatin1Char('/') + family
                                 + QStringLiteral("%5Bwght%5D.ttf")};
    };
    if (languageCode == QLatin1String("ar") || languageCode == QLatin1String("fa"))
        return noto(QStringLiteral("NotoSansArabic"));
    if (languageCode == QLatin1String("hi"))
        return noto(QStringLiteral("NotoSansDevanagari"));
    if (languageCode == QLatin1String("bn"))
        return noto(QStringLiteral("NotoSansBengali"));
    if (languageCode == QLatin1String("th"))
        return noto(QStringLiteral("NotoSansThai"));
    if (languageCode == QLatin1String("am"))
        return noto(QStringLiteral("NotoSansEthiopic"));
    if (languageCode == QLatin1String("zh"))
        return cjk(QStringLiteral("NotoSansSC"));
    if (languageCode == QLatin1String("ja"))
        return cjk(QStringLiteral("NotoSansJP"));
    if (languageCode == QLatin1String("ko"))
        return cjk(QStringLiteral("NotoSansKR"));
    return std::nullopt;
}

QFont PdfTheme::font(qreal pointSize, bool isBold, qreal letterSpacing) const
{
    QFont font;
    // The order of the families matters: Qt turns to a later one for characters the earlier ones
    // lack.
    if (standard)
        font.setFamilies({QStringLiteral("Helvetica")});
    else
        font.setFamilies(isBold ? bold : regular);
    font.setPointSizeF(pointSize);
    font.setBold(isBold);
    // Spacing would pull apart scripts whose letters join, so the theme can switch it off whatever
    // the caller asks for.
    if (letterSpacing > 0 && spacedCapitals)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setKerning(true);
    return font;
}

PdfFontService::Options PdfFontService::Options::production()
{
    Options options;
    // Kept as functions, so readOrDownload asks for the folder and the address each time it runs
    // instead of fixing them at construction.
    options.cacheFolder = [] { return AppPathService::getRootAppDirectory() + QStringLiteral("/pdf_fonts"); };
    options.baseUrl = [] { return settingText(SettingKeys::pdfFontsBaseUrl, defaultBaseUrl); };
    return options;
}

PdfFontService::PdfFontService(HttpClient &http, const I18n &i18n, Options options)
    : m_http(http)
    , m_i18n(i18n)
    , m_options(std::move(options))
{
}

PdfFontService &PdfFontService::instance()
{
    return AppServices::current().pdfFonts();
}

QString PdfFontService::languageCode() const
{
    return m_i18n.currentLanguage().languageCode;
}

bool PdfFontService::isRtl() const
{
    const QString code = languageCode();
    return code == QLatin1String("ar") || code == QLatin1String("fa");
}

// Returns 0 for a language with a script font of its own, else the value unchanged.
qreal PdfFontService::letterSpacing(qreal value) const
{
    return scriptFontFor(languageCode()) ? 0 : value;
}

// One matching character anywhere is enough, so mixed text counts too. This looks at the text
// itself, while isRtl looks at the application's language.
bool PdfFontService::containsRtl(const QString &text)
{
    static const QRegularExpression pattern(hebrewAndArabic);
    return pattern.match(text).hasMatch();
}

QCoro::Task<PdfTheme> PdfFontService::loadTheme()
{
    const std::optional<PdfFontSource> scriptSource = scriptFontFor(languageCode());
    const std::optional<QString> regular = co_await tryLoad(outfitRegular);
    const std::optional<QString> bold = co_await tryLoad(outfitBold);
    const std::optional<QString> noto = co_await tryLoad(notoSans);
    std::optional<QString> script;
    if (scriptSource) {
        script = co_await tryLoad(*scriptSource);
        // Stops the report here, because the remaining fonts are not counted on to draw this
        // script.
        if (!script)
            throw AppException(QStringLiteral("PDF font unavailable (%1). Connect to the internet once to download it, then try again.")
                                   .arg(scriptSource->fileName));
    }

    // The script's own font goes ahead of Noto Sans, so it is preferred for characters both
    // contain.
    QStringList fallback;
    if (script)
        fallback << *script;
    if (noto)
        fallback << *noto;

    PdfTheme theme;
    theme.rtl = isRtl();
    // Called with 1 merely to learn whether spacing survives for this language.
    theme.spacedCapitals = letterSpacing(1) > 0;
    // Reached only by languages without a script font, as a missing one has thrown above. The
    // family lists stay empty and PdfTheme::font uses Helvetica.
    if (!regular && !noto && !script) {
        theme.standard = true;
        co_return theme;
    }
    // Outfit is left out for right-to-left languages, and both weights share one list; bold then
    // comes from setBold alone.
    if (isRtl() && script) {
        const QStringList arabic = QStringList{*script} + (noto ? QStringList{*noto} : QStringList{});
        theme.regular = arabic;
        theme.bold = arabic;
        co_return theme;
    }
    // The last choice can be dereferenced because the test above guarantees at least one of the
    // three. Without Outfit, a Thai theme starts with the Thai font.
    const QString base = regular ? *regular : script ? *script : *noto;
    theme.regular = QStringList{base} + fallback;
    theme.bold = QStringList{bold ? *bold : base} + fallback;
    co_return theme;
}

QCoro::Task<std::optional<QString>> PdfFontService::tryLoad(PdfFontSource source)
{
    // Only successes are stored, so a font that failed is tried again at the next loadTheme.
    if (const auto loaded = m_loaded.constFind(source.fileName); loaded != m_loaded.constEnd())
        co_return *loaded;
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await readOrDownload(source);
    } catch (...) {
        // An exception becomes a missing font, leaving loadTheme to decide whether the report can
        // go on.
        co_return std::nullopt;
    }
    if (!bytes)
        co_return std::nullopt;
    // Qt gives a negative id when it refuses the data. The family name comes from the font itself,
    // since QFont looks up that name and not the file's.
    const int id = QFontDatabase::addApplicationFontFromData(*bytes);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        co_return std::nullopt;
    m_loaded.insert(source.fileName, families.first());
    co_return families.first();
}

QCoro::Task<std::optional<QByteArray>> PdfFontService::readOrDownload(PdfFontSource source)
{
    const QString folder = m_options.cacheFolder();
    if (!QDir().mkpath(folder))
        co_return std::nullopt;
    QFile cached(folder + QLatin1Char('/') + source.fileName);
    // A missing, too small or unreadable file falls through to the download, which then replaces
    // it.
    if (cached.exists() && cached.size() > minimumFontBytes && cached.open(QIODevice::ReadOnly)) {
        QByteArray bytes = cached.readAll();
        // A cached file Qt cannot read (an error page an older version kept) is fetched again.
        if (isFont(bytes))
            co_return bytes;
    }

    QString base = m_options.baseUrl();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    HttpRequest request = HttpRequest::get(QUrl(base + source.path));
    request.timeoutMs = m_options.timeoutMs;
    const HttpResponse response = co_await m_http.send(std::move(request));
    if (!response.received() || response.status != 200 || response.body.size() < minimumFontBytes)
        co_return std::nullopt;
    // A server may answer 200 with a page of its own (a portal, a "not found" page) as large as
    // a font: only what Qt reads as a font is kept.
    if (!isFont(response.body))
        co_return std::nullopt;
    // A font that cannot be stored counts as unavailable, even though its bytes are valid.
    if (!writeFont(folder, source.fileName, response.body))
        co_return std::nullopt;
    co_return response.body;
}
