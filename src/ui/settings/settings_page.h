// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;
class QString;
class QVBoxLayout;
class QWidget;

// What the settings dialog's tabs share: their plain texts and their column of cards that
// scrolls under a fixed title.
namespace SettingsPage {

// A plain wrapping text named for the style sheet; `muted` draws it in the secondary colour.
QLabel *text(const QString &text, const char *objectName, QWidget *parent, bool muted = false);

// Adds to `column` a scroll area that fills the rest of it, and returns the layout of the
// cards inside, `spacing` apart.
QVBoxLayout *addCardColumn(QVBoxLayout *column, int spacing, QWidget *owner);

}
