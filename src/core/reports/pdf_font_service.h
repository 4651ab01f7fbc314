// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class HttpClient;
class I18n;

// The fonts of a report: the families Qt tries, in order, for plain and for bold text. Qt
// draws a character missing from the first family with the next one that has it.
struct PdfTheme
{
    QStringList regular;
    QStringList bold;
    // Neither Outfit, Noto Sans nor a script font could be had: PDF's standard Helvetica.
    bool standard = false;
    // Of the language the theme was made for: its pages read from the right; its script has
    // capitals worth spacing out. The report is written from these, off the interface thread.
    bool rtl = false;
    bool spacedCapitals = true;

    // `letterSpacing` applies only where the script has capitals.
    QFont font(qreal pointSize, bool isBold = false, qreal letterSpacing = 0) const;
};

// One font file of the reports: its name in the cache and where it is downloaded from,
// relative to the font server's base address.
struct PdfFontSource
{
    QString fileName;
    QString path;
};

// The TrueType fonts of the campaign reports for the interface language: kept in the
// "pdf_fonts" folder beside the database, fetched once from the web-font server when missing,
// and loaded into Qt once per process.
class PdfFontService
{
public:
    // A font file is used only above this size, and a download is kept only from it on.
    static constexpr qint64 minimumFontBytes = 10240;

    struct Options
    {
        std::function<QString()> cacheFolder;
        std::function<QString()> baseUrl; // the font server; each source's path is added to it
        int timeoutMs = 60000;

        // The application folder's "pdf_fonts", and the server of the setting
        // pdf_fonts_base_url (by default the public one).
        static Options production();
    };

    static const QString defaultBaseUrl;

    PdfFontService(HttpClient &http, const I18n &i18n, Options options);

    // The process's service (AppServices).
    static PdfFontService &instance();

    static const PdfFontSource outfitRegular;
    static const PdfFontSource outfitBold;
    static const PdfFontSource notoSans;
    // The font of the language's own script, when it needs one.
    static std::optional<PdfFontSource> scriptFontFor(const QString &languageCode);

    // The theme of the current interface language. Throws AppException naming the file when
    // the language's script font cannot be had.
    QCoro::Task<PdfTheme> loadTheme();

    // Arabic and Persian pages read from the right.
    bool isRtl() const;
    // Spaced-out capitals only where the script has capitals: 0 for the script languages.
    qreal letterSpacing(qreal value) const;
    // Whether the text holds a right-to-left character (Hebrew, Arabic and their forms).
    static bool containsRtl(const QString &text);

private:
    QString languageCode() const;
    // The loaded font's family, or nothing; only loaded fonts are remembered.
    QCoro::Task<std::optional<QString>> tryLoad(PdfFontSource source);
    // The bytes of a font Qt can load, from the cache or the server; nothing otherwise.
    QCoro::Task<std::optional<QByteArray>> readOrDownload(PdfFontSource source);

    HttpClient &m_http;
    const I18n &m_i18n;
    Options m_options;
    QHash<QString, QString> m_loaded; // file name -> family
};
