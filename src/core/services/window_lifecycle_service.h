// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class DbHelper;
class PreferencesService;

// One display as the screen source reports it. The visible part leaves out panels and docks;
// when it is not reported the display's origin and full size stand in.
struct DisplayInfo
{
    QSize size;
    std::optional<QPoint> visiblePosition;
    std::optional<QSize> visibleSize;

    QRect visibleFrame() const;
};

// The displays attached now, in the order the system lists them (the primary one first).
class ScreenSource
{
public:
    virtual ~ScreenSource() = default;
    virtual QList<DisplayInfo> displays() const = 0;
};

// The main window as the lifecycle service drives it. Bounds are the window's client area in
// logical screen units.
class WindowManager
{
public:
    virtual ~WindowManager() = default;
    // Registers (or, with an empty function, removes) the handler of close requests.
    virtual void setCloseHandler(std::function<void()> handler) = 0;
    // With prevent-close on, a close request goes to the handler and the window stays.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void setSize(QSize size) = 0;
    // Centres the window on the display it would open on.
    virtual void center() = 0;
    virtual void setBounds(const QRect &bounds) = 0;
    virtual void maximize() = 0;
    virtual bool isMaximized() const = 0;
    virtual QRect bounds() const = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void destroy() = 0;
    // Ends the process with `code` (the event loop returns it).
    virtual void exitProcess(int code) = 0;
};

// Owns the main window's life: title, minimum size, saved position and size at start-up, and
// the close path (confirmation, saving the bounds, closing the database, exit).
class WindowLifecycleService
{
public:
    static constexpr QSize minimumSize{950, 700};
    static constexpr QSize defaultSize{1280, 800};

    // The process's service (AppServices); the start-up attaches the real window and screens.
    static WindowLifecycleService &instance();

    // The bounds are kept in `preferences`; the close path closes `database`.
    WindowLifecycleService(PreferencesService &preferences, DbHelper &database, WindowManager *window = nullptr,
                           ScreenSource *screens = nullptr);
    void attach(WindowManager *window, ScreenSource *screens);

    // Asked before closing: how many scheduled campaigns wait, and whether the user closes all
    // the same. Without it nothing waits.
    using WaitingCount = std::function<int()>;
    using ConfirmClose = std::function<QCoro::Task<bool>(int waiting)>;
    void setCloseConfirmation(WaitingCount countWaiting, ConfirmClose confirm);

    // Sets the window up and shows it. A failure skips the rest of the set-up, but the window
    // is still shown so that the application never runs without one.
    void init();
    // The close handler; see the class comment. A second request while the confirmation is
    // open is ignored.
    QCoro::Task<> onWindowClose();
    void updateWindowTitle();

    static QString windowTitle();
    bool isConfirmingClose() const { return m_confirming; }

private:
    void restoreBounds();
    void saveBounds();

    PreferencesService &m_preferences;
    DbHelper &m_database;
    WindowManager *m_window = nullptr;
    ScreenSource *m_screens = nullptr;
    WaitingCount m_countWaiting;
    ConfirmClose m_confirmClose;
    bool m_confirming = false;
};
