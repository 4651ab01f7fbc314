// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// "Scrivi il testo": a multi-line field (Enter breaks the line) with "Annulla" and "OK". The
// answer is the field's text unchanged, or nothing when cancelled or closed.
namespace TextEntryDialog {

QCoro::Task<std::optional<QString>> ask(QWidget *context, QString initial);

}
