// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/folder_model.h"
#include "ui/widgets/custom_alert_dialog.h"

class QLabel;
class QLineEdit;

// "Dividi Cartella in Sottocartelle": the user writes (or picks among the quick choices) how
// many contacts each new sub-folder may hold; the summary follows every keystroke. Accepted
// once the number is at least 1; it is then chunkSize().
class SplitFolderDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    SplitFolderDialog(const FolderModel &folder, int total, QWidget *parent = nullptr);

    // The quick choices, in the order they are shown.
    static const QList<int> &quickChoices();

    QLineEdit *field() const { return m_field; }
    const QList<QPushButton *> &chips() const { return m_chips; }
    QLabel *summary() const { return m_summary; }
    QLabel *detail() const { return m_detail; }
    QLabel *errorText() const { return m_error; }
    QPushButton *continueButton() const { return m_continue; }
    int chunkSize() const { return m_chunkSize; }

private:
    std::optional<int> chunk() const;
    void render();
    void proceed();

    int m_total;
    int m_chunkSize = 0;
    QLineEdit *m_field = nullptr;
    QList<QPushButton *> m_chips;
    QLabel *m_summaryIcon = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_detail = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_continue = nullptr;
};
