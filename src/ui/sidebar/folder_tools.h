// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/folder_model.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

class ProviderScope;
class QLabel;

// A message or question of the folder tools in the common frame: a body and up to two buttons
// (a plain "Annulla" and the action). Accepted means the action button.
class FolderToolDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    FolderToolDialog(Inputs frame, QWidget *body, QWidget *parent);
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *actionButton() const { return m_action; }
    void setButtons(QPushButton *cancel, QPushButton *action);

private:
    QPushButton *m_cancel = nullptr;
    QPushButton *m_action = nullptr;
};

// The folder tools of the sidebar: the add and edit dialogs, a folder's context menu and what
// its entries start (delete duplicates, fix the "20" prefix, split into sub-folders, take out
// to the top level, move). Each flow runs as a user action: whatever fails closes its progress
// card and reaches the user as an error toast, and the stored data stays as the store left it.
class FolderTools : public QObject
{
    Q_OBJECT
public:
    enum class MenuKey { removeDuplicates, fix20, splitFolder, extractToRoot, moveFolder, editFolder };
    struct MenuEntry
    {
        MenuKey key;
        QString label;
        AppIcons::Glyph glyph;
        QRgb color;
    };
    // The entries of a folder's menu, in order; "Estrai come cartella principale" only for a
    // folder with a parent.
    static QList<MenuEntry> menuEntries(const FolderModel &folder);

    FolderTools(ProviderScope &scope, QWidget *host);

    void addFolder();
    void editFolder(const FolderModel &folder);
    // Opens the menu at `globalPos` and returns; the choice is dispatched when it closes.
    void showMenu(const FolderModel &folder, QPoint globalPos);
    // Where a menu of `menu` size opens for a right click at `pointer`: hung from a 40 x 40
    // square at the pointer, growing away from the nearer side of `window`, 8 pixels inside it.
    static QPoint menuOrigin(QPoint pointer, QSize menu, const QRect &window);
    QMenu *openMenu() const { return m_menu; }
    void dispatch(const FolderModel &folder, MenuKey key);

    QCoro::Task<> addFolderFlow();
    QCoro::Task<> editFolderFlow(FolderModel folder);
    QCoro::Task<> moveFolderFlow(FolderModel folder);
    QCoro::Task<> deleteDuplicatesFlow(FolderModel folder);
    QCoro::Task<> fix20Flow(FolderModel folder);
    QCoro::Task<> splitFlow(FolderModel folder);

private:
    QCoro::Task<> confirmAndSplit(FolderModel folder, int chunkSize);
    QCoro::Task<> emptyFolderNotice(const FolderModel &folder);
    int folderTotal(qint64 folderId);

    ProviderScope &m_scope;
    QPointer<QWidget> m_host;
    QPointer<QMenu> m_menu;
};
