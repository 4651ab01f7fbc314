// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class ProviderScope;
class QMainWindow;
class QWidget;

namespace corvane {

// A saved message the user picks in the browser, with its HTML made again from its blocks (the
// stored HTML when they cannot be rendered). What the designer's tools will take from the
// message being designed.
struct PickedMessage
{
    QString subject;
    QString json;
    QString html;
};
QCoro::Task<std::optional<PickedMessage>> pickSavedMessage(ProviderScope &scope, QWidget *window);

// Until the message designer exists, a menu of the placeholder window opens the template
// picker (and previews the chosen template), the saved-message browser, and the test send of a
// saved message.
void installMessageDialogsMenu(QMainWindow &window, ProviderScope &scope);

}
