// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QIcon>
#include <QString>
#include <optional>

class CustomAlertDialog;
class QWidget;

// The small dialogs the account managers open, without a nested event loop.
namespace AccountDialogs {

// Work under way: a spinner and one line of text, no buttons and no close button; Escape does
// not close it. The caller closes (and frees) it.
CustomAlertDialog *openProgress(QWidget *parent, const QIcon &icon, const QString &title, const QString &text);

// A message with one "Ok" button; completes when it closes. The text is shown as plain text.
QCoro::Task<> showMessage(QWidget *parent, const QIcon &icon, const QString &title, const QString &text,
                          std::optional<QColor> headerColor = std::nullopt);

}
