// SPDX-License-Identifier: GPL-3.0-or-later
// Poppler's command-line tools (pdftotext, pdfinfo, pdftoppm) run on a written document.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

struct PopplerRun
{
    QByteArray output;
    QByteArray errors; // poppler reports a damaged document here, and reads on
    int exitCode = -1;
};

inline PopplerRun poppler(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << tool.toStdString();
    return {process.readAllStandardOutput(), process.readAllStandardError(), process.exitCode()};
}
