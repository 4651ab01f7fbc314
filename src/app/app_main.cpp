// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_main.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace corvane {

int runMainWindow()
{
    QMainWindow window;
    window.setObjectName(QStringLiteral("mainWindow"));
    window.setWindowTitle(QStringLiteral("Corvane"));
    window.setMinimumSize(950, 700);
    window.resize(1280, 800);
    auto *placeholder = new QLabel(QStringLiteral("Corvane"), &window);
    placeholder->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(placeholder);
    window.show();
    return QApplication::exec();
}

int appMain(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    return runMainWindow();
}

}
