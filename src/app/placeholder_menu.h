// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMainWindow;
class ProviderScope;

namespace corvane {

// Until the toolbar exists, the placeholder window's menu reaches the theme modes and the
// About box.
void installPlaceholderMenu(QMainWindow &window, ProviderScope &scope);

}
