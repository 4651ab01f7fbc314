// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/folder_model.h"
#include "ui/widgets/custom_alert_dialog.h"

class QComboBox;
class QLabel;

// "Sposta Cartella": a new parent for one folder, chosen among the folder list as it was when
// the dialog opened, never the folder itself or a folder below it. Accepted means
// "Conferma Spostamento"; the chosen parent is then chosenParent().
class MoveFolderDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    MoveFolderDialog(const FolderModel &folder, const QList<FolderModel> &folders, QWidget *parent = nullptr);

    QComboBox *picker() const { return m_picker; }
    // "Attualmente si trova dentro: ...", null for a root folder.
    QLabel *currentPlace() const { return m_currentPlace; }
    QPushButton *confirmButton() const { return m_confirm; }
    std::optional<qint64> chosenParent() const { return m_chosen; }

private:
    QComboBox *m_picker = nullptr;
    QLabel *m_currentPlace = nullptr;
    QPushButton *m_confirm = nullptr;
    std::optional<qint64> m_chosen;
};
