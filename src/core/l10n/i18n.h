// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// Named placeholder values, filled in the order given: {"name", "value"}.
using TrArgs = QList<QPair<QString, QString>>;

// The translation tables. The Italian source text is the key: a lookup tries the current
// language's table, then English, and otherwise keeps the Italian text.
class I18n
{
public:
    static I18n &instance();

    // Shorthand for instance().translate(text, args). Every text a user sees goes through it.
    static QString tr(const QString &text, const TrArgs &args = {});

    QString translate(const QString &text, const TrArgs &args = {}) const;

    // Replaces both tables at once (the current language and the English fallback).
    void setTables(QHash<QString, QString> current, QHash<QString, QString> fallback);

private:
    QHash<QString, QString> m_current;
    QHash<QString, QString> m_fallback;
};
