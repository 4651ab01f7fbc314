// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/custom_alert_dialog.h"

#include <QList>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

// The emoji to insert at the caret: five categories, a search in Italian and English, and a
// multiple-insertion mode in which the dialog stays open after each choice. Each chosen emoji
// goes to the caller's callback.
class EmojiPickerDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    EmojiPickerDialog(std::function<void(const QString &)> onSelect, QWidget *parent = nullptr);
    // Opens the picker; completes when it closes.
    static QCoro::Task<> pick(std::function<void(const QString &)> onSelect, QWidget *parent);

    QLineEdit *searchField() const { return m_search; }
    QCheckBox *multipleBox() const { return m_multiple; }
    QWidget *categoryBar() const { return m_categoryBar; }
    const QList<QAbstractButton *> &categoryButtons() const { return m_categoryButtons; }
    // The emoji shown, in order, and their cells.
    QStringList shownEmoji() const { return m_shown; }
    QAbstractButton *cell(const QString &emoji) const;
    QWidget *emptyNote() const { return m_empty; }

private:
    void rebuild();
    void choose(const QString &emoji);

    std::function<void(const QString &)> m_onSelect;
    QLineEdit *m_search;
    QCheckBox *m_multiple;
    QWidget *m_categoryBar;
    QList<QAbstractButton *> m_categoryButtons;
    int m_category = 0;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<QAbstractButton *> m_cells;
    QStringList m_shown;
    QWidget *m_empty;
};
