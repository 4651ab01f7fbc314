// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// The two questions draw mode asks the user: a text to place or edit, and a colour. The
// editor answers them with its own dialogs; tests answer them directly.
class DrawPrompts
{
public:
    virtual ~DrawPrompts() = default;
    // The entered text, or nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> askText(QWidget *context, QString initial) = 0;
    // The picked colour (transparent for "no colour"), or nothing when closed without a choice.
    virtual QCoro::Task<std::optional<QColor>> pickColor(QWidget *context, QColor current) = 0;
};
