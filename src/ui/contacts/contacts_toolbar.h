// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/folder_model.h"
#include "ui/theme/app_icons.h"

#include <QFrame>
#include <QHash>
#include <optional>

class ContactsFolderTitle;
class QAbstractButton;
class QToolButton;

// The bar above the contacts grid: the folder's title, the selection tools (readers, clickers,
// none), move and delete of the selection, verification, "Invia Newsletter", the block list's
// cleaning and "Gestisci Colonne". It scrolls sideways when the screen is narrow; its buttons
// only ask, the screen acts.
class ContactsToolbar : public QFrame
{
    Q_OBJECT
public:
    struct State
    {
        std::optional<qint64> folderId;
        QList<FolderModel> folders;
        // The user's folder shown, none for all contacts and the system folders.
        std::optional<FolderModel> current;
        int selected = 0;
        bool hasList = false;
        // "Invia Newsletter": refused in this folder, not offered without a wizard, otherwise
        // possible or not.
        bool sendRefused = false;
        bool wizardMissing = false;
        bool canSend = false;
        // In the block list, how many contacts are selected in other groups; none elsewhere,
        // where the cleaning is hidden.
        std::optional<int> selectedElsewhere;
    };

    explicit ContactsToolbar(QWidget *parent = nullptr);

    void render(const State &state);
    void restyle();

    ContactsFolderTitle *folderTitle() const { return m_folderTitle; }
    // A button by its object name ("moveSelectedButton", ...).
    QAbstractButton *button(const QString &name) const { return m_buttons.value(name); }

Q_SIGNALS:
    void editFolderRequested();
    void selectReadersRequested();
    void selectClickersRequested();
    void deselectAllRequested();
    void moveSelectedRequested();
    void deleteSelectedRequested();
    void verifyRequested();
    void sendNewsletterRequested();
    void cleanBlockListRequested();
    void manageColumnsRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QToolButton *toolButton(const QString &name, AppIcons::Glyph glyph, const QString &tooltip,
                            void (ContactsToolbar::*request)());

    ContactsFolderTitle *m_folderTitle = nullptr;
    QWidget *m_cleanDivider = nullptr;
    QHash<QString, QAbstractButton *> m_buttons;
    QHash<QString, AppIcons::Glyph> m_glyphs;
};
