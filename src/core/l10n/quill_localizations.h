// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>

// The texts Qt's own controls bring (the rich-text editor's context menu, standard buttons):
// the toolkit's translation for the locale's language alone when it ships one, else English.
// The root view holds one; the translation it installed goes with it.
class QuillLocalizationsWithFallback
{
public:

    // Installs the translation for `locale` in place of the previous one. Returns the language
    // code whose texts are now in use ("en" when the toolkit has none for the locale).
    QString load(const QLocale &locale);

private:
    std::unique_ptr<QTranslator> m_translator;
};
