// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped translation files: en.json knows every text the sources translate.
#include "core/l10n/app_languages.h"
#include "core/foundation/json.h"
#include "support/test_env.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// C escapes inside a source literal, as far as texts use them.
QString unescape(const QString &literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] != QLatin1Char('\\') || i + 1 == literal.size()) {
            out += literal[i];
            continue;
        }
        const QChar next = literal[++i];
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('u') && i + 4 < literal.size()) {
            out += QChar(literal.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else
            out += next;
    }
    return out;
}

// Every I18n::tr( literal under src/: "..." or QStringLiteral("..."), adjacent literals joined.
// tools/l10n.py extracts the same set for developers.
QSet<QString> sourceTexts()
{
    static const QRegularExpression call(
        QStringLiteral(R"re(I18n::tr\(\s*((?:(?:QStringLiteral\(\s*|u8?|)"(?:[^"\\]|\\.)*"\)?\s*)+))re"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QSet<QString> texts;
    QDirIterator it(QStringLiteral(CORVANE_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (auto m = call.globalMatch(source); m.hasNext();) {
            QString text;
            for (auto part = literal.globalMatch(m.next().captured(1)); part.hasNext();)
                text += unescape(part.next().captured(1));
            texts.insert(text);
        }
    }
    return texts;
}

OrderedJson table(const QString &code)
{
    const auto json = Json::readFile(TestEnv::assetsDir() + QStringLiteral("/l10n/") + code + QStringLiteral(".json"));
    return json.value_or(OrderedJson());
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\{\w+\})"));
    QStringList names;
    for (auto m = pattern.globalMatch(text); m.hasNext();)
        names += m.next().captured();
    names.sort();
    return names;
}

}

TEST(TranslationAssets, englishTableHasEveryTranslatedSourceText)
{
    const QSet<QString> texts = sourceTexts();
    ASSERT_FALSE(texts.isEmpty());
    const OrderedJson english = table(QStringLiteral("en"));
    ASSERT_TRUE(english.is_object());
    QStringList missing;
    for (const QString &text : texts) {
        const auto it = english.find(Json::str(text));
        if (it == english.end() || !it->is_string() || it->get<std::string>().empty())
            missing += text;
    }
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "en.json lacks (add with tools/l10n.py add):\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

// Every language but Italian ships a table, and every translation keeps the placeholders of its key.
TEST(TranslationAssets, everyTableIsAnObjectKeepingThePlaceholders)
{
    for (const AppLanguage &language : AppLanguages::all()) {
        if (language.code == QLatin1String("it"))
            continue;
        SCOPED_TRACE(language.code.toStdString());
        const OrderedJson translations = table(language.code);
        ASSERT_TRUE(translations.is_object());
        for (const auto &[key, value] : translations.items()) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(value.is_string());
            EXPECT_EQ(placeholders(Json::qstr(value.get<std::string>())), placeholders(Json::qstr(key)));
        }
    }
}
