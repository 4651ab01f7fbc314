// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>

class ProviderScope;
class QWidget;

namespace corvane {

// The AI text assistant on the first text block of a saved message the user picks (`action` is
// one of `AiActions`); the message with the chosen text is shown as a preview. The designer's
// inline text toolbar will open the assistant on the block being edited; until it exists, the
// designer's screen offers this.
QCoro::Task<> assistText(QString action, ProviderScope &scope, QWidget *window);

}
