// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_editor/text_entry_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QCoroSignal>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Between three and eight lines high, following the text; the dialog grows with it.
void fitLines(QPlainTextEdit *field)
{
    field->ensurePolished(); // the style sheet's font decides the line height
    // One line still gets the height of three, and twelve get that of eight, with the rest reached
    // by scrolling.
    const int lines = std::clamp(field->document()->lineCount(), 3, 8);
    const int lineHeight = field->fontMetrics().lineSpacing();
    const QMargins m = field->contentsMargins();
    const int height = lines * lineHeight + int(field->document()->documentMargin() * 2) + m.top() + m.bottom();
    // Most keystrokes leave the line count alone, so the dialog is not laid out again for them.
    if (height == field->height())
        return;
    field->setFixedHeight(height);
    // On the first call the field has no parent and is its own hidden window, so nothing is
    // resized.
    if (QWidget *dialog = field->window(); dialog && dialog->isVisible())
        dialog->adjustSize();
}

}

namespace TextEntryDialog {

// Returns the text only on OK; an accepted empty field gives an empty string, distinct from the
// nothing of a cancel.
QCoro::Task<std::optional<QString>> ask(QWidget *context, QString initial)
{
    auto *field = new QPlainTextEdit(initial);
    field->setObjectName(QStringLiteral("textEntryField"));
    field->setFixedWidth(420);
    fitLines(field);
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field] { fitLines(field); });

    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(AppIcons::Glyph::textField, Qt::white);
    inputs.title = I18n::tr(QStringLiteral("Scrivi il testo"));
    inputs.content = field;
    inputs.maxWidth = 420 + 48;
    QPointer<CustomAlertDialog> dialog;
    // The button is needed before the dialog exists, so the handler holds a reference to the local
    // pointer filled in below. That local stays alive in the coroutine while it waits.
    inputs.actions << CustomAlertDialog::cancelButton([&dialog] { if (dialog) dialog->reject(); }, context);
    auto *ok = new QPushButton(I18n::tr(QStringLiteral("OK")));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setCursor(Qt::PointingHandCursor);
    inputs.actions << ok;
    dialog = new CustomAlertDialog(std::move(inputs), context ? context->window() : nullptr);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    field->moveCursor(QTextCursor::End);
    dialog->open();
    field->setFocus(Qt::OtherFocusReason); // after the frame has taken the focus on showing
    fitLines(field);
    // Not WA_DeleteOnClose: QCoro resumes the awaiting coroutine through the dialog itself.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<QString> text;
    // The field goes away with the dialog, so the pointer is checked before the text is read, and
    // the text is read before the dialog is scheduled for deletion.
    if (dialog && result == QDialog::Accepted)
        text = field->toPlainText();
    if (dialog)
        dialog->deleteLater();
    co_return text;
}

}
