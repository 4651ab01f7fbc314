// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/custom_alert_dialog.h"

#include <QIcon>
#include <optional>

class QLineEdit;

// The one-line name prompt: closes with the trimmed, non-empty name, or with nothing.
class SaveMessageDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        std::optional<QString> initialName;
        std::optional<QString> title;
        std::optional<QString> subtitle;
        std::optional<QString> fieldLabel;
        std::optional<QIcon> icon;
    };

    explicit SaveMessageDialog(const Inputs &inputs, QWidget *parent = nullptr);

    // Asks over `parent`'s window; the name, or nothing when the prompt was cancelled.
    static QCoro::Task<std::optional<QString>> ask(Inputs inputs, QWidget *parent);

    // The trimmed name, or nothing when it is blank (the dialog then stays open).
    std::optional<QString> name() const;
    void submit();

    QLineEdit *nameField() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLineEdit *m_field = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
