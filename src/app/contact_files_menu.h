// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ProviderScope;
class QMainWindow;

namespace corvane {

// Until the contacts screen exists, the placeholder window's "Contatti" menu opens the import
// wizard on a chosen file and the export dialog, for the folder selected in the sidebar.
void installContactFilesMenu(QMainWindow &window, ProviderScope &scope);

}
