// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/confirm_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>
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
// (started by the caller), then its outcome: none when it passed, else the failure's text form.
QCoro::Task<std::optional<QString>> awaitConnectionTest(QWidget *owner, QCoro::Task<> test);
// "Test Riuscito" with `passedText`, or "Errore Test Connessione" with the failure's message.
QCoro::Task<> showTestOutcome(QWidget *owner, std::optional<QString> failure, QString passedText);
// Asks "Conferma Eliminazione" in red with `text` and "Elimina Definitivamente" over `owner`:
// true when the user confirmed and `owner` still lives.
QCoro::Task<bool> confirmDeletion(DialogPrompts &prompts, QString text, QWidget *owner);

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
ManagerActions makeActions(QWidget *owner);
// One line of status text beside the action buttons: a text longer than the room is shortened
// in the middle (the whole text is the tooltip), so the action row never grows or jumps.
// text() stays the whole text.
QLabel *statusLine();
// Removes every item of the layout; widgets go on the next turn of the event loop, since the
// one whose signal asked for the rebuild may still be running.
void clearLayout(QLayout *layout);

}
