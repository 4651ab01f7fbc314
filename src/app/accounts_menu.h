// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMainWindow;
class ProviderScope;

namespace corvane {

// Until the toolbar and its user menu exist, a menu of the placeholder window opens the sender
// account manager, the bounce account manager and the subscription settings.
void installAccountsMenu(QMainWindow &window, ProviderScope &scope);

}
