// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

class QLineEdit;

// The name editor that takes the title's place in the row being renamed: the field, a check
// that saves and a cross that cancels.
class SavedMessageNameEditor : public QWidget
{
    Q_OBJECT
public:
    SavedMessageNameEditor(const QString &name, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }

Q_SIGNALS:
    void saveRequested();
    void cancelRequested();

private:
    QLineEdit *m_field;
};

// Draws one saved message of the browser's list (icon, name, subject and date, delete button,
// and the pencil of a row under the pointer) and turns the clicks on it into intents.
class SavedMessageRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Part { row, icon, title, pencil, remove };

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where a part of the row drawn in `row` is; right to left the row is mirrored.
    static QRect partRect(const QRect &row, Part part, const QModelIndex &index, const QFont &font,
                          Qt::LayoutDirection direction);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void clicked(const QModelIndex &index);
    void doubleClicked(const QModelIndex &index);
    void deleteRequested(const QModelIndex &index);
    void editRequested(const QModelIndex &index);
    void saveRequested();
    void cancelRequested();

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // The editor handles its own keys: Enter saves, Escape reaches the dialog.
    bool eventFilter(QObject *watched, QEvent *event) override { return QObject::eventFilter(watched, event); }
};
