// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

class QWidget;

// The date and time pickers the scheduling dialogs open. The standard ones are Qt's calendar and
// time editor in the common dialog frame; tests pass pickers that answer for the user.
class DateTimePickers
{
public:
    virtual ~DateTimePickers() = default;

    // A day from `first` to `last`; nothing when the picker was cancelled.
    virtual QCoro::Task<std::optional<QDate>> pickDate(QString helpText, QDate first, QDate last, QDate initial,
                                                       QWidget *parent);
    // An hour and minute; nothing when the picker was cancelled.
    virtual QCoro::Task<std::optional<QTime>> pickTime(QString helpText, QTime initial, QWidget *parent);

    static DateTimePickers &standard();
};
