// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ProviderScope;
class QMainWindow;
class QMenu;

namespace corvane {

// Until the contacts screen exists, the "Contatti" menu of the placeholder window opens the
// contact form (new, or the contact chosen in the list: the first selected one, else the
// first), the contact's details beside the window, and the verification of the listed contacts.
void addContactDialogs(QMenu &menu, QMainWindow &window, ProviderScope &scope);

}
