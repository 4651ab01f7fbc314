// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/subscription_form.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class CustomAlertDialog;
class PreferencesService;
class ProviderScope;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class SubscriptionFormPreview;
class PassthroughTooltip;

// "Iscrizioni e rimozioni automatiche": the switches of the unsubscribe links (tab 0), the
// builder of the embeddable subscription form with its preview (tab 1), and a button that runs
// the feed of the current tab at once.
class SubscriptionSettingsView : public QWidget
{
    Q_OBJECT
public:
    SubscriptionSettingsView(ProviderScope &scope, SubscriptionForm::Feeds &feeds, PreferencesService &preferences,
                             QWidget *parent = nullptr);

    QSize sizeHint() const override { return {652, 640}; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *syncButton() const { return m_sync; }
    QTabWidget *tabs() const { return m_tabs; }
    const QList<QCheckBox *> &switchBoxes() const { return m_switches; }
    QComboBox *languageBox() const { return m_language; }
    QLineEdit *keyField() const { return m_key; }
    QToolButton *copyButton() const { return m_copy; }
    SubscriptionFormPreview *preview() const { return m_preview; }
    PassthroughTooltip *keyHelp() const { return m_keyHelp; }
    const QString &styleKey() const { return m_styleKey; }
    void chooseStyle(const QString &key);
    // The line of HTML the copy button puts on the clipboard.
    QString embedCode() const;

    void copyCode();
    QCoro::Task<> runNow();

private:
    QWidget *buildRemovalsTab();
    QWidget *buildSubscriptionsTab();
    void setStatus(const QString &text);
    void renderSyncButton();
    QCoro::Task<> fetchUserGuid();

    ProviderScope &m_scope;
    SubscriptionForm::Feeds &m_feeds;
    PreferencesService &m_preferences;
    QString m_styleKey = QStringLiteral("standard");
    QString m_userGuid;

    QTabWidget *m_tabs = nullptr;
    QList<QCheckBox *> m_switches;
    QComboBox *m_language = nullptr;
    QLineEdit *m_key = nullptr;
    QToolButton *m_copy = nullptr;
    PassthroughTooltip *m_keyHelp = nullptr;
    SubscriptionFormPreview *m_preview = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_sync = nullptr;
};

// Opens the settings over `parent`'s window; completes when they close.
QCoro::Task<> showSubscriptionSettings(ProviderScope &scope, SubscriptionForm::Feeds &feeds,
                                       PreferencesService &preferences, QWidget *parent);
