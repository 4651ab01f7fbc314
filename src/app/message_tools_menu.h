// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ProviderScope;
class QMenu;
class QWidget;

namespace corvane {

// The AI text assistant, the AI newsletter generator and the spam check on a saved message.
// The designer's toolbars open the dialogs on the message being designed; these entries serve
// until it exists, and show what the designer would do with each result as a preview.
void installMessageToolsActions(QMenu &menu, QWidget &window, ProviderScope &scope);

}
