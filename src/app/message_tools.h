// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class ProviderScope;
class QWidget;

namespace corvane {

// A saved message the user picks in the browser, with its HTML made again from its blocks (the
// stored HTML when they cannot be rendered). What the designer's tools will take from the
// message being designed.
struct PickedMessage
{
    QString subject;
    QString json;
    QString html;
};
QCoro::Task<std::optional<PickedMessage>> pickSavedMessage(ProviderScope &scope, QWidget *window);

// The AI text assistant on the first text block of a saved message (`action` is one of
// `AiActions`), the AI newsletter generator, and the spam check of a saved message. The
// designer's toolbars open the dialogs on the message being designed; until it exists, its
// screen's place offers them, and what the designer would do with each result is shown as a
// preview.
QCoro::Task<> assistText(QString action, ProviderScope &scope, QWidget *window);
QCoro::Task<> generateNewsletter(ProviderScope &scope, QWidget *window);
QCoro::Task<> checkSpam(ProviderScope &scope, QWidget *window);

}
