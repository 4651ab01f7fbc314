// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_main.h"

#include "core/database/db_helper.h"
#include "core/utils/log.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace corvane {

namespace {

// Creates or migrates the database before the first window; a failure is logged and the
// window opens anyway.
void openDatabase()
{
    try {
        DbHelper::instance().database();
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("[DB] Apertura del database fallita: ") + QString::fromUtf8(error.what()));
    }
}

}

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
    openDatabase();
    const int code = runMainWindow();
    DbHelper::instance().close();
    return code;
}

}
