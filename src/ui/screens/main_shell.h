// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class ProviderScope;
class ContactsView;
class QLabel;
class SidebarWidget;
class QToolBar;

// The main window's screen once start-up is done. For now a stand-in for the full layout:
// the folder sidebar, buttons for the three screens and a line naming the current screen and
// the selected folder, all driven by the navigation, folder and contact containers.
class MainShell : public QWidget
{
    Q_OBJECT
public:
    explicit MainShell(ProviderScope &scope, QWidget *parent = nullptr);

    // Where other parts of the application add their controls (language, theme, about).
    QToolBar *toolBar() const { return m_toolBar; }
    SidebarWidget *sidebar() const { return m_sidebar; }
    ContactsView *contacts() const { return m_contacts; }

private:
    void renderStatus();

    ProviderScope &m_scope;
    QToolBar *m_toolBar;
    SidebarWidget *m_sidebar;
    QLabel *m_status;
    ContactsView *m_contacts = nullptr;
};
