// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/custom_alert_dialog.h"

#include <QList>

class QAbstractButton;
class QLabel;
class QLineEdit;

// Lists the placeholders a message may hold, filtered by a search and a category, and closes
// with the one the user taps.
class ContactVariablesDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    explicit ContactVariablesDialog(QWidget *parent = nullptr);
    // The placeholder tapped; nothing after "Chiudi", the close button or Escape.
    static QCoro::Task<std::optional<QString>> ask(QWidget *parent);

    QLineEdit *searchField() const { return m_search; }
    const QList<QAbstractButton *> &chips() const { return m_chips; }
    // The rows shown, by placeholder, in order.
    QStringList shownPlaceholders() const;
    QAbstractButton *row(const QString &placeholder) const;
    QLabel *emptyNote() const { return m_empty; }
    std::optional<QString> answer() const { return m_answer; }

private:
    void applyFilter();

    QLineEdit *m_search;
    QString m_category = QStringLiteral("Tutti");
    QList<QAbstractButton *> m_chips;
    QList<QAbstractButton *> m_rows;
    QLabel *m_empty;
    std::optional<QString> m_answer;
};
