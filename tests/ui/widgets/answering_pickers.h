// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/date_time_pickers.h"

#include <QList>
#include <functional>

// Pickers that answer for the user at once and remember what they were opened with.
class AnsweringPickers : public DateTimePickers
{
public:
    struct DateCall
    {
        QString help;
        QDate first, last, initial;
    };
    struct TimeCall
    {
        QString help;
        QTime initial;
    };

    std::optional<QDate> dateAnswer; // none: the user cancelled
    std::optional<QTime> timeAnswer;
    std::function<void()> whileDatePickerOpen; // what else happens meanwhile
    QList<DateCall> dateCalls;
    QList<TimeCall> timeCalls;

    QCoro::Task<std::optional<QDate>> pickDate(QString help, QDate first, QDate last, QDate initial, QWidget *) override
    {
        dateCalls.append({help, first, last, initial});
        if (whileDatePickerOpen)
            whileDatePickerOpen();
        co_return dateAnswer;
    }
    QCoro::Task<std::optional<QTime>> pickTime(QString help, QTime initial, QWidget *) override
    {
        timeCalls.append({help, initial});
        co_return timeAnswer;
    }
};
