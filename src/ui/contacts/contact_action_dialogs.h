// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/contacts/contact_grid_layout.h"
#include "core/state/contacts_count_notifier.h"
#include "core/database/models/folder_model.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QHash>
#include <functional>
#include <optional>

class DialogPrompts;
class QCheckBox;
class QLabel;
class QListWidget;

struct MoveTarget
{
    FolderId folderId; // none: no folder
};

// "Sposta Contatti Selezionati": the targets (no folder, the four system folders, every folder
// of the list, flat) with their contact counts; the source folder's row is marked and cannot
// be chosen; "Conferma" waits for a choice.
class MoveContactsDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        FolderId source;
        QList<FolderModel> folders;
        FolderContactCounts counts;
    };

    explicit MoveContactsDialog(const Inputs &inputs, QWidget *parent = nullptr);

    // The chosen target, or nothing when the dialog was closed without "Conferma".
    static QCoro::Task<std::optional<MoveTarget>> choose(Inputs inputs, QWidget *parent);

    QListWidget *targets() const { return m_list; }
    QPushButton *confirmButton() const { return m_confirm; }
    // The target of a row of the list.
    FolderId targetAt(int row) const;
    std::optional<MoveTarget> chosen() const { return m_chosen; }

private:
    QListWidget *m_list = nullptr;
    QPushButton *m_confirm = nullptr;
    QList<FolderId> m_rowTargets; // by row; dividers hold none and are not selectable
    std::optional<MoveTarget> m_chosen;
};

// The block list's cleaning from contacts selected elsewhere: help, no match, and the
// confirmation with its preview and two options.
namespace BlockListCleaningDialogs {

struct Options
{
    bool reOptIn = true;
    bool deselect = true;
};

// "Nessun Contatto Selezionato": the three steps of a cleaning; completes when it closes.
QCoro::Task<> showHelp(QWidget *parent);
QCoro::Task<> showNoMatch(DialogPrompts &prompts, int selectedCount, QWidget *parent);
// The options when the user confirmed.
QCoro::Task<std::optional<Options>> confirm(BlockListCleaningStats stats, QWidget *parent);

}

// How to clean the block list: a line, then three numbered steps, each its number in a small
// tinted circle beside its text; "Ho capito" closes it.
class BlockListCleaningHelpDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    explicit BlockListCleaningHelpDialog(QWidget *parent = nullptr);

    // The number badges and the texts of the steps, in order.
    const QList<QWidget *> &stepNumbers() const { return m_numbers; }
    const QList<QLabel *> &stepTexts() const { return m_texts; }
    QPushButton *closeButton() const { return m_close; }

private:
    QList<QWidget *> m_numbers;
    QList<QLabel *> m_texts;
    QPushButton *m_close = nullptr;
};

class BlockListCleaningDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    explicit BlockListCleaningDialog(const BlockListCleaningStats &stats, QWidget *parent = nullptr);

    QCheckBox *reOptInBox() const { return m_reOptIn; }
    QCheckBox *deselectBox() const { return m_deselect; }
    QPushButton *confirmButton() const { return m_confirm; }
    BlockListCleaningDialogs::Options options() const;

private:
    QCheckBox *m_reOptIn = nullptr;
    QCheckBox *m_deselect = nullptr;
    QPushButton *m_confirm = nullptr;
};

// "Gestisci Visibilità Colonne": one box per column in the default order; every change, and
// "Ripristina Layout", goes to the grid at once through `apply`.
class ManageColumnsDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    ManageColumnsDialog(ContactGridLayout layout, std::function<void(const ContactGridLayout &)> apply,
                        QWidget *parent = nullptr);

    QCheckBox *box(const QString &key) const { return m_boxes.value(key); }
    QPushButton *resetButton() const { return m_reset; }

private:
    void renderBoxes();

    ContactGridLayout m_layout;
    std::function<void(const ContactGridLayout &)> m_apply;
    QHash<QString, QCheckBox *> m_boxes;
    QPushButton *m_reset = nullptr;
};
