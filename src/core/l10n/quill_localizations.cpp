// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/l10n/quill_localizations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

QString QuillLocalizationsWithFallback::load(const QLocale &locale)
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    // The language alone: the country is dropped, as the controls' texts do not vary by it.
    const QString language = QLocale::languageToCode(locale.language()).toLower();
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language == QLatin1String("en") || !translator->load(QStringLiteral("qtbase_") + language, folder))
        return QStringLiteral("en"); // Qt's built-in texts are English
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return language;
}
