// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/folder_model.h"
#include "ui/widgets/custom_alert_dialog.h"

class FolderColorChooser;
class FolderIconChooser;
class FoldersNotifier;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "Nuova Cartella" and "Modifica Cartella": name, description, (when editing from the
// sidebar) the parent, the colour and the icon. "Crea" and "Salva" write through the folder
// container and close; a blank name does nothing. A write the store refuses keeps the dialog
// open with the error under the form. "Elimina Cartella" asks first, then deletes; the dialog
// closes with the code `deleted`.
class FolderEditDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    enum class Mode { create, edit, editWithoutParent };
    static constexpr int deleted = 2;

    // `folders`: the folder list as it is when the dialog opens (the parent picker's entries).
    FolderEditDialog(Mode mode, FoldersNotifier &store, const QList<FolderModel> &folders,
                     const std::optional<FolderModel> &folder = std::nullopt, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    // Null in "Nuova Cartella" and in the contacts screen's variant.
    QComboBox *parentPicker() const { return m_parent; }
    FolderColorChooser *colorChooser() const { return m_colors; }
    FolderIconChooser *iconChooser() const { return m_icons; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    QLabel *errorText() const { return m_error; }
    // The accent: the chosen colour, or blue without one.
    QColor accent() const;
    std::optional<qint64> chosenParent() const { return m_chosenParent; }

    // Opens a dialog over `parent`'s window and completes when it closes.
    static QCoro::Task<int> present(Mode mode, FoldersNotifier &store, std::optional<FolderModel> folder, QWidget *parent);

private:
    void save();
    QCoro::Task<> confirmDelete();
    void showError(const QString &text);
    void renderAccent();

    Mode m_mode;
    FoldersNotifier &m_store;
    std::optional<FolderModel> m_folder;
    std::optional<qint64> m_chosenParent;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QComboBox *m_parent = nullptr;
    FolderColorChooser *m_colors = nullptr;
    FolderIconChooser *m_icons = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_error = nullptr;
    bool m_busy = false;
};

// The parent picker of the edit and move dialogs: "Nessuna (Cartella principale / Radice)"
// with a home icon for the top level, then the candidates with their icons, flat. The entry
// of `current` is selected; none is when the current parent is not among the entries.
void fillParentPicker(QComboBox *picker, const QList<FolderModel> &candidates, std::optional<qint64> current);
// The parent an entry stands for: its folder id, or none for the top-level entry.
std::optional<qint64> parentOfEntry(const QComboBox *picker, int index);
