// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/folder_model.h"
#include "ui/theme/app_icons.h"

#include <QWidget>
#include <optional>

class QLabel;

// The folder's title at the left of the contacts toolbar: its glyph in its colour, its name and
// its description. A press on it asks to edit the folder, when it is one of the user's.
class ContactsFolderTitle : public QWidget
{
    Q_OBJECT
public:
    explicit ContactsFolderTitle(QWidget *parent = nullptr);

    // How a folder is named and drawn here (the move dialog draws its folders alike).
    static QString titleFor(std::optional<qint64> folderId, const QList<FolderModel> &folders);
    static AppIcons::Glyph glyphFor(std::optional<qint64> folderId, const std::optional<QString> &iconKey);
    static QColor iconColorFor(std::optional<qint64> folderId, const std::optional<QString> &colorText);

    // `current` is the user's folder shown, none for all contacts and the system folders.
    void render(std::optional<qint64> folderId, const QList<FolderModel> &folders, const std::optional<FolderModel> &current);
    void restyle();

    QLabel *icon() const { return m_icon; }
    QLabel *title() const { return m_title; }
    QLabel *description() const { return m_description; }

Q_SIGNALS:
    void editFolderRequested();

protected:
    bool event(QEvent *event) override;

private:
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    bool m_editable = false;
};
