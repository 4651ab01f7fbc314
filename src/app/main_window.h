// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/window_lifecycle_service.h"

#include <QMainWindow>

class QAction;

namespace corvane {

// The application's one top-level window. It starts hidden: the lifecycle service restores
// its geometry and title and then shows it. Close requests go to the service's handler while
// prevent-close is on; Quit (Ctrl+Q) is turned into such a close.
class MainWindow : public QMainWindow, public WindowManager
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // Quit: closes the window when it is on screen (also minimised), so the close handler
    // decides; before the window was ever shown the application ends at once.
    void requestQuit();

    void setCloseHandler(std::function<void()> handler) override;
    void setPreventClose(bool prevent) override { m_preventClose = prevent; }
    bool isPreventClose() const override { return m_preventClose; }
    void setMinimumSize(QSize size) override { QMainWindow::setMinimumSize(size); }
    void setTitle(const QString &title) override { setWindowTitle(title); }
    void setSize(QSize size) override { resize(size); }
    void center() override;
    void setBounds(const QRect &bounds) override { setGeometry(bounds); }
    void maximize() override { setWindowState(windowState() | Qt::WindowMaximized); }
    bool isMaximized() const override { return QMainWindow::isMaximized(); }
    QRect bounds() const override { return geometry(); }
    void show() override { QMainWindow::show(); }
    void focus() override;
    void destroy() override { hide(); }
    void exitProcess(int code) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> m_closeHandler;
    bool m_preventClose = false;
    QAction *m_quitAction = nullptr;
};

// The displays of the running session, the primary one first.
class QtScreenSource : public ScreenSource
{
public:
    QList<DisplayInfo> displays() const override;
};

}
