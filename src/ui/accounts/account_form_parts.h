// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AccountListPane;
class DialogPrompts;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The pieces the account managers' forms are built from.
namespace AccountFormParts {

struct LabelledField
{
    QWidget *box;  // the label above the control above the (hidden) error line
    QLabel *error;
};

LabelledField labelled(const QString &label, QWidget *control);
// The form's title line.
QLabel *heading();
QWidget *verticalDivider();
// An eye at the end of the field that shows or hides the text; `hidden` is the flag it keeps.
void addPasswordToggle(QLineEdit *edit, bool *hidden);
// The connection test of either manager: "Test Connessione" with a spinner while `test` runs
// (started by the caller); then `store(status, failure)` writes the outcome into the stored
// account (status 1 passed, 2 failed with the failure's text), even when `owner` closed
// meanwhile; while `owner` lives, `shown(status, failure)` puts it into the form and "Test
// Riuscito" with `passedText` or "Errore Test Connessione" with the failure's message follows.
using TestOutcome = std::function<void(int status, const std::optional<QString> &failure)>;
QCoro::Task<> runConnectionTest(QWidget *owner, QCoro::Task<> test, TestOutcome store, TestOutcome shown,
                                QString passedText);
// The delete action of either manager: nothing without a selected account `id`; else it asks
// "Conferma Eliminazione" in red with `text` and "Elimina Definitivamente" over `owner`, and
// once the user confirmed (and `owner` still lives) calls `remove(id)`.
QCoro::Task<> deleteConfirmed(DialogPrompts &prompts, std::optional<qint64> id, QString text, QWidget *owner,
                              std::function<void(qint64)> remove);

// The two panes of a manager laid out in `view`: the list, a divider, and the form's column of
// its title over a scroll area whose `fields` column the manager fills.
struct ManagerPanes
{
    QLabel *title;
    QWidget *fieldsHost;
    QVBoxLayout *fields;
};
ManagerPanes addPanes(QWidget *view, AccountListPane *list, int listStretch, int formStretch);

// A manager's buttons for the frame's action row, in order; `owner`'s own until the frame takes them.
struct ManagerActions
{
    QPushButton *create;
    QPushButton *remove;
    QPushButton *test;
    QPushButton *save;
    QList<QWidget *> all() const;
};
// What a manager's four buttons do; the delete and test actions run as user actions (their
// failures become error toasts).
struct ManagerHandlers
{
    std::function<void()> create;
    std::function<QCoro::Task<>()> remove;
    std::function<QCoro::Task<>()> test;
    std::function<void()> save;
};
ManagerActions makeActions(QWidget *owner, ManagerHandlers handlers);
// Opens a manager `view` in the dialog frame over `parent`'s window, with `leading` (when set)
// and the view's `actions` in the frame's action row; completes when it closes.
QCoro::Task<> showManager(CustomAlertDialog::Inputs inputs, QString name, QWidget *view, QList<QWidget *> actions,
                          QWidget *leading, QWidget *parent);
// One line of status text beside the action buttons: a text longer than the room is shortened
// in the middle (the whole text is the tooltip), so the action row never grows or jumps.
// text() stays the whole text.
QLabel *statusLine();
// Removes every item of the layout; widgets go on the next turn of the event loop, since the
// one whose signal asked for the rebuild may still be running.
void clearLayout(QLayout *layout);

}
