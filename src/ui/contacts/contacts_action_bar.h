// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/theme/app_icons.h"

#include <QFrame>
#include <QHash>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The bar below the contacts grid: the search field with the all-folders switch, the trash's
// buttons (empty, restore all, restore) and the highlighted contact's (new, edit, info,
// delete). Its buttons only ask, the screen acts; the screen also follows the search field.
class ContactsActionBar : public QFrame
{
    Q_OBJECT
public:
    struct State
    {
        bool inTrash = false;
        bool hasList = false;
        bool highlighted = false;
        // The switch is hidden in a system folder's context.
        bool allFoldersShown = true;
        bool allFolders = false;
    };

    explicit ContactsActionBar(QWidget *parent = nullptr);

    void render(const State &state);
    void restyle();

    QLineEdit *searchField() const { return m_search; }
    QCheckBox *allFoldersSwitch() const { return m_allFolders; }
    // A button by its object name ("newContactButton", ...).
    QAbstractButton *button(const QString &name) const { return m_buttons.value(name); }

Q_SIGNALS:
    void emptyTrashRequested();
    void restoreAllRequested();
    void restoreRequested();
    void newContactRequested();
    void editContactRequested();
    void contactInfoRequested();
    void deleteContactRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPushButton *actionButton(const QString &name, AppIcons::Glyph glyph, const QString &label, QRgb color,
                              void (ContactsActionBar::*request)(), bool textShown = false);

    QLineEdit *m_search = nullptr;
    QCheckBox *m_allFolders = nullptr;
    QHash<QString, QAbstractButton *> m_buttons;
};
