// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>

class CustomAlertDialog;
class QWidget;

// The dialog that explains why a Brevo account cannot send a message with pictures written
// into it (SendingService::inlineImagesBlockedMessage), with one OK button.
CustomAlertDialog *createInlineImagesBlockedDialog(QWidget *parent);

// Shows that dialog modally over the context's window; completes when it closes.
QCoro::Task<> showInlineImagesBlockedDialog(QWidget *context);
