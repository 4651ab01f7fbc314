// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// The dialog of type `Dialog` that a task under test has opened (a visible top-level window),
// or null when none shows up in time.
template<typename Dialog>
Dialog *waitForOpenDialog()
{
    Dialog *open = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<Dialog *>(window); dialog && dialog->isVisible())
                open = dialog;
        }
        return open != nullptr;
    });
    return shown ? open : nullptr;
}
