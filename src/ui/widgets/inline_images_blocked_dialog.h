// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>

class CustomAlertDialog;
class QString;
class QWidget;

// The dialog that explains why a Brevo account cannot send a message with pictures written
// into it, with one OK button. The caller passes the explanation,
// SendingService::inlineImagesBlockedMessage (the widget layer reads no service).
CustomAlertDialog *createInlineImagesBlockedDialog(QWidget *parent, const QString &message);

// Shows that dialog modally over the context's window; completes when it closes.
QCoro::Task<> showInlineImagesBlockedDialog(QWidget *context, QString message);
