// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/custom_alert_dialog.h"

class QLineEdit;

// Asks for the text and the address of a link. Its confirming button works only while both
// are filled and the address is a web, mail or telephone address.
class LinkDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    LinkDialog(const QString &text, QWidget *parent = nullptr);
    // The text and the address, trimmed; nothing when cancelled.
    static QCoro::Task<std::optional<std::pair<QString, QString>>> ask(QString text, QWidget *parent);

    static bool isLinkAddress(const QString &address);
    QLineEdit *textField() const { return m_text; }
    QLineEdit *addressField() const { return m_address; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    void validate();

    QLineEdit *m_text;
    QLineEdit *m_address;
    QPushButton *m_confirm = nullptr;
};
