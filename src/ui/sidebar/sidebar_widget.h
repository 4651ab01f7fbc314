// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/folder_model.h"

#include <QColor>
#include <QWidget>
#include <optional>

class BusySpinner;
class FolderTools;
class FolderTreeModel;
class FolderTreeView;
class PaneHandle;
class PreferencesService;
class ProviderScope;
class QLabel;
class QScrollArea;
class QToolButton;
class SidebarHeading;

// The left column of the main window: a header with the logo and the version, the user's
// folder tree under "Cartelle e Contatti" with its "+" button, a handle, and the pane of the
// four system folders (the new-subscriptions folder with its own sub-folders). It follows the
// folder, count, collapsed-folder and navigation containers and writes back through them only:
// a click selects, a drop moves, an arrow collapses. A right click opens the folder's menu, the
// pencil and "+" the folder dialogs. The shell hosts it and gives it its width.
class SidebarWidget : public QWidget
{
    Q_OBJECT
public:
    // `preferences` keeps the height the user gave the system folders' pane.
    SidebarWidget(ProviderScope &scope, PreferencesService &preferences, QWidget *parent = nullptr);
    ~SidebarWidget() override;

    // The colour of a folder colour text, or none (see FolderModel::parseColor).
    static std::optional<QColor> parseFolderColor(const std::optional<QString> &text);

    // The system pane's height: the minimum 136 (four rows and the insets) unless sub-folders
    // of the new-subscriptions folder show (`shownSubRows`), then the height the user dragged
    // to, limited by the rows and by the room the sidebar's height leaves.
    static constexpr double minimumPaneHeight = 136;
    static constexpr double defaultPaneHeight = 152;
    static double paneUpperLimit(int shownSubRows, double sidebarHeight);
    static double paneHeight(int shownSubRows, double sidebarHeight, double draggedHeight);

    FolderTreeModel &userFolders() const { return *m_userModel; }
    FolderTreeModel &systemFolders() const { return *m_systemModel; }
    FolderTreeView *userTree() const { return m_userTree; }
    FolderTreeView *systemTree() const { return m_systemTree; }
    FolderTools &tools() const { return *m_tools; }
    // "Errore caricamento cartelle", "Nessuna cartella custom", or hidden.
    QLabel *userAreaNotice() const { return m_notice; }
    QToolButton *addButton() const { return m_add; }
    QWidget *heading() const;
    QWidget *paneHandle() const;
    QWidget *systemPane() const { return m_pane; }
    // The height the user last dragged the pane to (the setting special_folders_height).
    double draggedPaneHeight() const { return m_specialFoldersHeight; }
    // One drag step of the handle, dy positive downwards (the handle's mouse calls it).
    void dragPaneHandle(double dy);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void renderFolders();
    void renderCounts();
    void renderSelection();
    void applyCollapsed();
    void layoutPane();
    void restyle();
    void onExpandedChanged(const QModelIndex &index, bool expanded);
    std::optional<FolderModel> folderById(qint64 id) const;
    int shownSubRows() const;

    ProviderScope &m_scope;
    PreferencesService &m_preferences;
    FolderTreeModel *m_userModel;
    FolderTreeModel *m_systemModel;
    FolderTreeView *m_userTree;
    FolderTreeView *m_systemTree;
    FolderTools *m_tools;
    QLabel *m_notice;
    BusySpinner *m_spinner;
    QToolButton *m_add;
    SidebarHeading *m_heading;
    PaneHandle *m_handle;
    QWidget *m_pane;
    double m_specialFoldersHeight = defaultPaneHeight;
    bool m_applyingCollapsed = false;
};
