// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QToolButton>

class LocaleNotifier;
class QListWidget;
class QListWidgetItem;

// The language drop-down: closed, the current language's flag and short label; open, one row
// per language with its flag and native name, the current one bold and checked.
// Choosing another language asks the container to switch; choosing the current one does nothing.
class LanguageSelector : public QToolButton
{
    Q_OBJECT
public:
    explicit LanguageSelector(LocaleNotifier &locale, QWidget *parent = nullptr);

    QListWidget *languageList() const { return m_list; }

private:
    void render();
    void choose(QListWidgetItem *item);

    LocaleNotifier &m_locale;
    QListWidget *m_list;
};
