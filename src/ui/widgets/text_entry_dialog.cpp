// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/text_entry_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Asks for a piece of text in a dialog and hands the answer back to an awaiting coroutine. ask()
// builds the dialog, waits for run() and reads the field only after OK. The field's height follows
// its line count through fitLines(), which runs on construction, on showing and on each text
// change.
constexpr int fieldWidth = 420;

CustomAlertDialog::Inputs frameInputs()
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(AppIcons::Glyph::textField, AppTheme::onHeaderColor());
    inputs.title = I18n::tr(QStringLiteral("Scrivi il testo"));
    // 48 wider than the field's fixed width, so the limit here is 468.
    inputs.maxWidth = fieldWidth + 48;
    return inputs;
}

}

TextEntryDialog::TextEntryDialog(const QString &initial, QWidget *parent)
    : CustomAlertDialog(frameInputs(), parent)
{
    setObjectName(QStringLiteral("textEntryDialog"));
    m_field = setContent(new QPlainTextEdit(initial));
    m_field->setObjectName(QStringLiteral("textEntryField"));
    m_field->setFixedWidth(fieldWidth);
    m_field->moveCursor(QTextCursor::End);
    addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this));
    m_ok = addAction(AppButtons::accent(I18n::tr(QStringLiteral("OK"))));
    m_ok->setObjectName(QStringLiteral("okButton"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_field, &QPlainTextEdit::textChanged, this, &TextEntryDialog::fitLines);
    // The initial text went in before the signal was connected, so the first fit has to be asked
    // for.
    fitLines();
}

void TextEntryDialog::showEvent(QShowEvent *event)
{
    CustomAlertDialog::showEvent(event);
    fitLines();
    m_field->setFocus(Qt::OtherFocusReason); // after the frame has taken the focus on showing
}

// Between three and eight lines high, following the text; the dialog grows with it.
void TextEntryDialog::fitLines()
{
    m_field->ensurePolished(); // the style sheet's font decides the line height
    // Empty text counts as one line and still gets three; 5 lines get 5, and 20 get 8 with the
    // rest reached by scrolling.
    const int lines = std::clamp(m_field->document()->lineCount(), 3, 8);
    const QMargins m = m_field->contentsMargins();
    const int height = lines * m_field->fontMetrics().lineSpacing()
                       + int(m_field->document()->documentMargin() * 2) + m.top() + m.bottom();
    if (height == m_field->height())
        return;
    m_field->setFixedHeight(height);
    if (isVisible())
        adjustSize();
}

QCoro::Task<std::optional<QString>> TextEntryDialog::ask(QString initial, QWidget *parent)
{
    DialogHandle dialog(new TextEntryDialog(initial, parent ? parent->window() : nullptr));
    const int result = co_await dialog->run();
    // The dialog may have been destroyed during the wait, so the handle is checked before the
    // field is read.
    if (!dialog.get() || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->field()->toPlainText();
}
