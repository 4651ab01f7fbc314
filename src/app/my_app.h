// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/l10n/quill_localizations.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class ProviderScope;
class QVBoxLayout;
struct ShellContext;
class ThemeController;

namespace corvane {

// The root view inside the main window. Shows a spinner while the start-up bootstrap runs,
// then the main shell, and installs the theme that the theme mode calls for. The shell is
// keyed by the interface language: a language change throws
// it away and builds a new one, so every screen starts afresh in the new language.
class MyApp : public QWidget
{
    Q_OBJECT
public:
    MyApp(ProviderScope &scope, ShellContext &context, QWidget *parent = nullptr);

    QWidget *home() const { return m_home; }
    // "loading" while the spinner shows, else "lang_" and the language code.
    const QString &homeKey() const { return m_homeKey; }

Q_SIGNALS:
    void homeChanged(QWidget *home);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void watchStartUpState();
    void applyLocale();

    ProviderScope &m_scope;
    ShellContext &m_context;
    QuillLocalizationsWithFallback m_localizations;
    ThemeController *m_theme;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_home;
    QString m_homeKey;
    QString m_localeCode;
    std::optional<bool> m_wasLoading;
    bool m_watching = false;
    bool m_disposableListChecked = false;
};

}
