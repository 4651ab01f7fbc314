// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/navigation_notifier.h"
#include "core/services/background_activity.h"

#include <QCoroTask>
#include <QWidget>

class ProviderScope;
class QStackedWidget;
class ResizerHandle;
class SidebarWidget;
class ToolbarWidget;
struct ShellContext;

// The window-filling view once start-up is done: the folder sidebar on the left, the toolbar
// above the screen area, which keeps the contacts, campaigns and designer screens alive and
// shows the one the navigation names. While it lives it holds the background services and the
// campaign scheduler running, keeps a folder selected on the contacts screen, and shows the
// scheduler's failure and overdue dialogs one at a time.
class MainShell : public QWidget
{
    Q_OBJECT
public:
    static constexpr double defaultSidebarWidth = 260;
    static constexpr double minSidebarWidth = 200;
    static constexpr double maxSidebarWidth = 450;

    MainShell(ProviderScope &scope, ShellContext &context, QWidget *parent = nullptr);
    ~MainShell() override;

    double sidebarWidth() const { return m_sidebarWidth; }
    // The drag handle's move: the width follows within 200..450 and is stored at once.
    void dragSidebar(double dx);

    // Where each screen sits in the screen area.
    static int screenIndex(AppView view);

    SidebarWidget *sidebar() const { return m_sidebar; }
    ToolbarWidget *toolbar() const { return m_toolbar; }
    QStackedWidget *screens() const { return m_screens; }
    ResizerHandle *resizer() const { return m_resizer; }
    bool isSchedulerDialogOpen() const { return m_isSchedulerDialogOpen; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadSidebarWidth();
    void placeSidebar();
    void renderNavigation();
    void selectFirstFolderWhenNone(bool afterFrame);
    QCoro::Task<> onSchedulerChanged();

    ProviderScope &m_scope;
    ShellContext &m_context;
    double m_sidebarWidth = defaultSidebarWidth;
    bool m_isSchedulerDialogOpen = false;
    SidebarWidget *m_sidebar = nullptr;
    ToolbarWidget *m_toolbar = nullptr;
    QStackedWidget *m_screens = nullptr;
    ResizerHandle *m_resizer = nullptr;
    BackgroundActivity::Hold m_running;
};
