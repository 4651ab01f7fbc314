// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ProviderScope;
class QMainWindow;

namespace corvane {

// Until the message designer exists, a menu of the placeholder window opens the template
// picker (and previews the chosen template), the saved-message browser, and the test send of a
// saved message.
void installMessageDialogsMenu(QMainWindow &window, ProviderScope &scope);

}
