// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/saved_messages_notifier.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <optional>

class BusySpinner;
class DialogPrompts;
class EmailPreviewCard;
class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStackedWidget;
class SavedMessageListModel;
class SavedMessageNameEditor;
class SavedMessageRowDelegate;

// Browses the saved messages: a searchable list beside the preview of the selected one, with
// rename in place and delete. Closes with the chosen message, read afresh from the database.
// It shows the saved-message container and asks it for every read and change.
class OpenMessageDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        std::optional<QString> title;
        std::optional<QString> confirmLabel;
        std::optional<qint64> selectedMessageId;
        // A click outside the browser gives up the choice; otherwise it does nothing.
        bool closesOnOutsideClick = false;
    };

    OpenMessageDialog(const Inputs &inputs, SavedMessagesNotifier &messages, DialogPrompts &prompts,
                      QWidget *parent = nullptr);

    // Opens the browser over `parent`'s window; the chosen message, or nothing.
    static QCoro::Task<std::optional<SavedMessage>> ask(Inputs inputs, SavedMessagesNotifier &messages, QWidget *parent);

    std::optional<SavedMessage> result() const { return m_result; }
    std::optional<qint64> selectedId() const { return m_selectedId; }
    QList<qint64> visibleIds() const;
    std::optional<qint64> editingId() const { return m_editingId; }

    // The rows' gestures and buttons (the list's delegate reports them; tests drive them too).
    void selectRow(qint64 id);
    void openRow(qint64 id);
    QCoro::Task<> requestDelete(qint64 id);
    void startEditing(qint64 id);
    void cancelEditing();
    void saveEditedName();
    void openSelected();

    EmailPreviewCard *previewCard() const { return m_card; }
    QLineEdit *searchField() const { return m_searchField; }
    QPushButton *confirmButton() const { return m_confirm; }
    QListView *list() const { return m_list; }
    SavedMessageListModel *model() const { return m_model; }
    // The editor of the row being renamed; null while no name is edited.
    SavedMessageNameEditor *nameEditor() const;
    QLabel *listMessage() const { return m_listMessage; }

protected:
    void firstShown() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();
    void showListPage();
    void loadPreview(qint64 id);
    void showPreviewState();
    QModelIndex indexOf(qint64 id) const;
    std::optional<qint64> idAt(const QModelIndex &index) const;

    Inputs m_inputs;
    SavedMessagesNotifier &m_messages;
    DialogPrompts &m_prompts;
    std::optional<qint64> m_selectedId;
    std::optional<SavedMessagePreview> m_preview;
    std::optional<qint64> m_editingId;
    std::optional<SavedMessage> m_result;

    SavedMessageListModel *m_model = nullptr;
    QSortFilterProxyModel *m_filtered = nullptr;
    QListView *m_list = nullptr;
    SavedMessageRowDelegate *m_delegate = nullptr;
    QStackedWidget *m_listStack = nullptr;
    QLabel *m_listMessage = nullptr;
    QStackedWidget *m_previewStack = nullptr;
    QStackedWidget *m_previewInner = nullptr;
    EmailPreviewCard *m_card = nullptr;
    QLineEdit *m_searchField = nullptr;
    QPushButton *m_confirm = nullptr;
};
