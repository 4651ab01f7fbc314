// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTimer>

namespace corvane {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    // Seen by no one: the lifecycle service sets the real bounds before showing the window.
    resize(WindowLifecycleService::defaultSize);
    m_quitAction = new QAction(this);
    m_quitAction->setObjectName(QStringLiteral("quitAction"));
    // Ctrl+Q, also where the platform names no standard Quit key.
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_quitAction, &QAction::triggered, this, &MainWindow::requestQuit);
    addAction(m_quitAction);
}

void MainWindow::requestQuit()
{
    if (isVisible() || isMinimized())
        close();
    else
        QCoreApplication::exit(0);
}

void MainWindow::setCloseHandler(std::function<void()> handler)
{
    m_closeHandler = std::move(handler);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_preventClose) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    // The handler may show a dialog and end the process: run it outside the close event.
    if (m_closeHandler)
        QTimer::singleShot(0, this, [this] {
            if (m_closeHandler)
                m_closeHandler();
        });
}

void MainWindow::center()
{
    QScreen *target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target)
        return;
    QRect bounds = geometry();
    bounds.moveCenter(target->availableGeometry().center());
    setGeometry(bounds);
}

void MainWindow::focus()
{
    raise();
    activateWindow();
}

void MainWindow::exitProcess(int code)
{
    QCoreApplication::exit(code);
}

QList<DisplayInfo> QtScreenSource::displays() const
{
    QList<DisplayInfo> displays;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        const QRect visible = screen->availableGeometry();
        displays.append({screen->geometry().size(), visible.topLeft(), visible.size()});
    }
    return displays;
}

}
