// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>

class QDialog;

// Completes with the code the dialog finished with. A dialog destroyed before it finished (its
// parent took it down) completes as rejected, so the awaiting coroutine ends instead of waiting
// for good. Either way the coroutine goes on at a later turn of the event loop, never inside the
// destructor of the dialog or of its owner: the code after the await checks that its own widgets
// still exist (QPointer) before touching them.
QCoro::Task<int> dialogFinished(QDialog *dialog);
