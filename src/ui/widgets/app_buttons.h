// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

class QPushButton;

// The push buttons of the interface, one look per role. The look itself lives in the theme's
// style sheet (QPushButton[variant=...]), so every button of a role is drawn alike in every
// dialog and follows a change of theme at once.
namespace AppButtons {

// Which theme a neutral button follows: the installed one, or always the light one.
enum class Theme { current, light };

// Filled with the accent colour, white bold label: the action a dialog exists for.
QPushButton *accent(const QString &label, const QIcon &icon = {});
// Accent outline and label on no fill: a secondary action beside an accent one.
QPushButton *outlined(const QString &label, const QIcon &icon = {});
// Accent label only: an action inside the body (restore, reset).
QPushButton *text(const QString &label, const QIcon &icon = {});
// The neutral, bordered button that cancels.
QPushButton *neutral(const QString &label, Theme theme = Theme::current);
// Filled blue-grey: a filled action beside the one the dialog exists for (a test, a check).
QPushButton *secondary(const QString &label, const QIcon &icon = {});
// Orange, for actions that replace what is there (a restore).
QPushButton *caution(const QString &label, const QIcon &icon = {});
// Red, for actions that destroy.
QPushButton *danger(const QString &label, const QIcon &icon = {});
// Orange: holds a running job.
QPushButton *paused(const QString &label, const QIcon &icon = {});
// Green: goes on with a held job, or saves.
QPushButton *confirm(const QString &label, const QIcon &icon = {});
// Red outline and label: leaves a job unfinished.
QPushButton *dangerOutlined(const QString &label, const QIcon &icon = {});
// A checkable filter chip; checked means selected.
QPushButton *chip(const QString &label);

}
