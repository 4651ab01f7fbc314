// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/custom_alert_dialog.h"

#include <optional>

class QPlainTextEdit;

// "Scrivi il testo": a multi-line field, three to eight lines high (Enter breaks the line),
// with "Annulla" and "OK". The answer is the field's text as typed.
class TextEntryDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    TextEntryDialog(const QString &initial, QWidget *parent = nullptr);
    // Opens it over `parent`'s window; the text, or nothing when cancelled or closed.
    static QCoro::Task<std::optional<QString>> ask(QString initial, QWidget *parent);

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitLines();

    QPlainTextEdit *m_field;
    QPushButton *m_ok;
};
