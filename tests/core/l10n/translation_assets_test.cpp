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

QStringList sourceFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(CORVANE_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files += QString::fromUtf8(file.readAll());
    }
    return files;
}

// Every I18n::tr( literal under src/: "..." or QStringLiteral("..."), adjacent literals joined.
// tools/l10n.py extracts the same set for developers.
QSet<QString> sourceTexts()
{
    static const QRegularExpression call(
        QStringLiteral(R"re(I18n::tr\(\s*((?:(?:QStringLiteral\(\s*|u8?|)"(?:[^"\\]|\\.)*"\)?\s*)+))re"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QSet<QString> texts;
    for (const QString &source : sourceFiles()) {
        for (auto m = call.globalMatch(source); m.hasNext();) {
            QString text;
            for (auto part = literal.globalMatch(m.next().captured(1)); part.hasNext();)
                text += unescape(part.next().captured(1));
            texts.insert(text);
        }
    }
    return texts;
}

// Texts that reach tr from data tables rather than a tr literal: every string literal under src/
// (adjacent literals joined; comments, raw strings and character literals skipped so that a '"'
// does not pair the quotes wrongly), and those with %1-style numbers also as patterns
// ("Campo Personalizzato %1 (Testo)").
struct SourceLiterals
{
    QSet<QString> plain;
    QList<QRegularExpression> numbered;

    bool uses(const QString &key) const
    {
        if (plain.contains(key))
            return true;
        for (const QRegularExpression &pattern : numbered)
            if (pattern.match(key).hasMatch())
                return true;
        return false;
    }
};

SourceLiterals sourceLiterals()
{
    static const QRegularExpression token(
        QStringLiteral(R"re(//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|'(?:\\[^']{1,8}|[^'\\\n])'|("(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*))re"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression number(QStringLiteral(R"(%\d)"));
    SourceLiterals found;
    for (const QString &source : sourceFiles()) {
        for (auto m = token.globalMatch(source); m.hasNext();) {
            const QString sequence = m.next().captured(2);
            if (sequence.isEmpty())
                continue;
            QString text;
            for (auto part = literal.globalMatch(sequence); part.hasNext();)
                text += unescape(part.next().captured(1));
            found.plain.insert(text);
            if (!text.contains(number))
                continue;
            QStringList parts = text.split(number);
            for (QString &part : parts)
                part = QRegularExpression::escape(part);
            found.numbered += QRegularExpression(QLatin1Char('^') + parts.join(QStringLiteral(R"(\d+)")) + QLatin1Char('$'));
        }
    }
    return found;
}

OrderedJson table(const QString &code)
{
    const auto json = Json::readFile(TestEnv::assetsDir() + QStringLiteral("/l10n/") + code + QStringLiteral(".json"));
    return json.value_or(OrderedJson());
}

QStringList placeholders(const QString &text)
{
    // {name} and the message variables' {{NAME}}: a translation must keep both braces.
    static const QRegularExpression pattern(QStringLiteral(R"(\{\{?\w+\}?\})"));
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

// A key that no source text uses any more is dead weight in 30 tables.
TEST(TranslationAssets, everyEnglishKeyIsStillUsedBySomeSourceText)
{
    const SourceLiterals literals = sourceLiterals();
    const OrderedJson english = table(QStringLiteral("en"));
    ASSERT_TRUE(english.is_object());
    QStringList unused;
    for (const auto &[key, value] : english.items()) {
        const QString text = Json::qstr(key);
        if (!literals.uses(text))
            unused += text;
    }
    EXPECT_TRUE(unused.isEmpty()) << "en.json keys that no source text uses:\n"
                                  << unused.join(QLatin1Char('\n')).toStdString();
}

// Every language but Italian ships a table of exactly English's keys, and every translation keeps
// the placeholders of its key.
TEST(TranslationAssets, everyTableTranslatesEveryEnglishKeyKeepingThePlaceholders)
{
    const OrderedJson english = table(QStringLiteral("en"));
    ASSERT_TRUE(english.is_object());
    for (const AppLanguage &language : AppLanguages::all()) {
        if (language.code == QLatin1String("it"))
            continue;
        SCOPED_TRACE(language.code.toStdString());
        const OrderedJson translations = table(language.code);
        ASSERT_TRUE(translations.is_object());
        for (const auto &[key, value] : translations.items()) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(english.contains(key)) << "a key English does not have";
            ASSERT_TRUE(value.is_string());
            EXPECT_EQ(placeholders(Json::qstr(value.get<std::string>())).join(QLatin1Char(' ')).toStdString(),
                      placeholders(Json::qstr(key)).join(QLatin1Char(' ')).toStdString());
        }
        QStringList missing;
        for (const auto &[key, value] : english.items()) {
            const auto it = translations.find(key);
            if (it == translations.end() || !it->is_string() || it->get<std::string>().empty())
                missing += Json::qstr(key);
        }
        EXPECT_TRUE(missing.isEmpty()) << "untranslated:\n" << missing.join(QLatin1Char('\n')).toStdString();
    }
}
