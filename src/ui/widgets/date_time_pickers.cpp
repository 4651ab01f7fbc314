// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/date_time_pickers.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTimeEdit>

namespace {

// The frame of both pickers: the help text as title, "Annulla" and "OK".
CustomAlertDialog *pickerFrame(AppIcons::Glyph glyph, const QString &helpText, QWidget *parent)
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(glyph, AppTheme::onHeaderColor(), 24);
    inputs.title = helpText;
    inputs.maxWidth = 400;
    // The dialog is parented to the top-level window around parent, not to the widget itself; with
    // no parent it stands alone. It is returned unopened, and the caller's DialogHandle takes
    // charge of freeing it.
    auto *dialog = new CustomAlertDialog(std::move(inputs), parent ? parent->window() : nullptr);
    // Actions line up in the order they are added, so the cancel button stands to the left of OK.
    dialog->addAction(CustomAlertDialog::cancelButton([dialog] { dialog->reject(); }, dialog));
    auto *ok = dialog->addAction(AppButtons::accent(I18n::tr(QStringLiteral("OK"))));
    ok->setObjectName(QStringLiteral("pickerOkButton"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

}

QCoro::Task<std::optional<QDate>> DateTimePickers::pickDate(QString helpText, QDate first, QDate last, QDate initial,
                                                            QWidget *parent)
{
    DialogHandle dialog(pickerFrame(AppIcons::Glyph::calendar, helpText, parent));
    auto *calendar = dialog->setContent(new QCalendarWidget);
    calendar->setObjectName(QStringLiteral("datePicker"));
    // The range goes in before the selection, and the calendar keeps the selection inside it: with
    // a range of 10 to 20 March, an initial 25 March selects the 20th.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // A double click or Enter on a day accepts at once, without OK.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog.get(), &QDialog::accept);
    // The parent may have destroyed the dialog during the wait, and the calendar with it. The
    // handle is then null, so this check must come before the calendar is read.
    if (co_await dialog->run() != QDialog::Accepted || !dialog.get())
        co_return std::nullopt;
    co_return calendar->selectedDate();
}

QCoro::Task<std::optional<QTime>> DateTimePickers::pickTime(QString helpText, QTime initial, QWidget *parent)
{
    DialogHandle dialog(pickerFrame(AppIcons::Glyph::clock, helpText, parent));
    // Seconds and milliseconds are dropped: 14:35:50 starts the editor, and comes back if left
    // unchanged, as 14:35:00.
    auto *editor = dialog->setContent(new QTimeEdit(QTime(initial.hour(), initial.minute())));
    editor->setObjectName(QStringLiteral("timePicker"));
    editor->setDisplayFormat(QStringLiteral("HH:mm"));
    QFont font = editor->font();
    // Enlarges the digits relative to the widget's own font: 10 pt becomes 16 pt.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    editor->setFont(font);
    if (co_await dialog->run() != QDialog::Accepted || !dialog.get())
        co_return std::nullopt;
    co_return editor->time();
}

DateTimePickers &DateTimePickers::standard()
{
    // Built on the first call and kept until the program ends; callers get a reference and do not
    // own it.
    static DateTimePickers pickers;
    return pickers;
}
