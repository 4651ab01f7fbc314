// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/message_tools/message_tool_services.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <optional>

class BusySpinner;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Asks the AI service for a whole newsletter, from a description, a web page or both, in one
// of five tones. The choices are kept in the settings and filled in again next time. Closes with
// the subject and blocks for the designer after a successful reply; errors stay in the dialog.
class AiGenerateNewsletterDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    AiGenerateNewsletterDialog(AiNewsletterGenerator &generator, QWidget *parent = nullptr);

    // Opens the dialog over `parent`'s window; the generated newsletter, or nothing.
    static QCoro::Task<std::optional<AiNewsletterResult>> ask(AiNewsletterGenerator &generator, QWidget *parent);

    // The "Genera con AI" button's action.
    QCoro::Task<> generate();

    bool isBusy() const { return m_busy; }
    const std::optional<QString> &errorText() const { return m_error; }
    const QString &selectedTone() const { return m_selectedTone; }
    const std::optional<AiNewsletterResult> &result() const { return m_result; }

    QComboBox *toneBox() const { return m_toneBox; }
    QLineEdit *urlField() const { return m_urlField; }
    QPlainTextEdit *promptField() const { return m_promptField; }
    QPushButton *generateButton() const { return m_generate; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *errorLabel() const { return m_errorLabel; }

protected:
    void done(int result) override;

private:
    void render();

    AiNewsletterGenerator &m_generator;
    QString m_selectedTone;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<AiNewsletterResult> m_result;
    QObject *m_client = nullptr; // owns the running request: deleting it cuts the request off

    QComboBox *m_toneBox = nullptr;
    QLineEdit *m_urlField = nullptr;
    QPlainTextEdit *m_promptField = nullptr;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_generate = nullptr;
    BusySpinner *m_generateSpinner = nullptr;
};
