// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/daos/saved_message_dao.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QPointer>
#include <optional>

class EmailPreviewCard;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class SavedMessageRowWidget;

// Browses the saved messages: a searchable list beside the preview of the selected one, with
// rename in place and delete. Closes with the chosen message, read afresh from the database.
class OpenMessageDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        std::optional<QString> title;
        std::optional<QString> confirmLabel;
        std::optional<qint64> selectedMessageId;
    };

    OpenMessageDialog(const Inputs &inputs, DbHelper &db, QWidget *parent = nullptr);

    static std::optional<SavedMessage> ask(const Inputs &inputs, DbHelper &db, QWidget *parent = nullptr);

    std::optional<SavedMessage> result() const { return m_result; }
    std::optional<qint64> selectedId() const { return m_selectedId; }
    QList<qint64> visibleIds() const;
    std::optional<qint64> editingId() const { return m_editingId; }
    EmailPreviewCard *previewCard() const { return m_card; }

    // The rows' gestures and buttons (tests drive them like the pointer does).
    void selectRow(qint64 id);
    void openRow(qint64 id);
    void requestDelete(qint64 id);
    void startEditing(qint64 id);
    void cancelEditing();
    void saveEditedName();
    void openSelected();

    // Replaces the delete confirmation in tests.
    std::function<bool(const QString &name)> confirm;

    // "dd/MM/yyyy HH:mm" of an ISO-8601 text; "" when it does not parse.
    static QString formatDate(const QString &iso);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static CustomAlertDialog::Inputs frameInputs(const Inputs &inputs);
    void loadMessages();
    void loadPreview(qint64 id);
    void deleteMessage(qint64 id);
    void rebuildList();
    void showPreviewState();

    Inputs m_inputs;
    SavedMessageDao m_dao;
    QList<SavedMessageRow> m_rows;
    bool m_loading = true;
    QString m_search;
    std::optional<qint64> m_selectedId;
    std::optional<SavedMessagePreview> m_preview;
    std::optional<qint64> m_editingId;
    std::optional<SavedMessage> m_result;

    QListWidget *m_list = nullptr;
    QStackedWidget *m_listStack = nullptr;
    QStackedWidget *m_previewStack = nullptr;
    EmailPreviewCard *m_card = nullptr;
    QLineEdit *m_searchField = nullptr;
    QPushButton *m_confirm = nullptr;
};

// One saved message in the list: icon, name (or its editor), subject and date, delete button.
class SavedMessageRowWidget : public QWidget
{
    Q_OBJECT
public:
    SavedMessageRowWidget(const SavedMessageRow &row, bool selected, bool editing, QWidget *parent = nullptr);

    QLineEdit *editor() const { return m_editor; }

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    void deleteRequested();
    void editRequested();
    void saveRequested();
    void cancelRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_editing = false;
    QLineEdit *m_editor = nullptr;
    QWidget *m_pencil = nullptr;
};
