// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>

class BuilderNotifier;
class DesignerDialogs;
class DesignerViewState;
class SavedMessagesNotifier;
class TemplateLibraryNotifier;
class QWidget;

// The designer's message actions: new, open, save, save as template, templates, AI
// generation and the three checks of the finished message. Each reads the message from the
// designer's notifier and the page from the view state, and asks the user through the
// designer's dialogs. Failures end in a toast; the message is never left half replaced.
class DesignerActions
{
public:
    // How the actions reach the subject field of the screen.
    struct Subject
    {
        std::function<QString()> text;
        std::function<void(const QString &)> set;
    };

    DesignerActions(DesignerViewState &view, DesignerDialogs &dialogs, SavedMessagesNotifier &messages,
                    TemplateLibraryNotifier &templates, Subject subject, QWidget *screen);

    QCoro::Task<> generateWithAi();
    QCoro::Task<> chooseTemplate();
    QCoro::Task<> newMessage();
    QCoro::Task<> openMessage();
    QCoro::Task<> saveMessage();
    QCoro::Task<> saveAsTemplate();
    QCoro::Task<> checkSpam();
    QCoro::Task<> preview();
    QCoro::Task<> sendTest();
    QCoro::Task<> editPageProperties();

    // The message as the actions hand it on: trimmed subject, HTML and document, written back
    // from the inline editor first.
    struct Rendered
    {
        QString subject;
        QString html;
        QString json;
    };
    Rendered render();

private:
    // Asks before unsaved blocks are replaced; true to go on.
    QCoro::Task<bool> mayReplace(QString title, QString text, QString confirmLabel);
    bool shown() const { return !m_screen.isNull(); }

    DesignerViewState &m_view;
    BuilderNotifier &m_builder;
    DesignerDialogs &m_dialogs;
    SavedMessagesNotifier &m_messages;
    TemplateLibraryNotifier &m_templates;
    Subject m_subject;
    QPointer<QWidget> m_screen;
};
