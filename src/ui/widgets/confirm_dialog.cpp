// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/confirm_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Fits a yes/no question into the common dialog frame and reduces its outcome to a bool. frameOf
// translates the inputs before the base constructor runs, because that constructor builds the
// header from them; the text and the buttons follow. The buttons only accept or reject, and ask
// awaits the result.
CustomAlertDialog::Inputs frameOf(const ConfirmDialog::Inputs &inputs)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(inputs.glyph, AppTheme::onHeaderColor(), 24);
    frame.title = inputs.title;
    frame.subtitle = inputs.subtitle;
    frame.headerColor = inputs.headerColor;
    // This flag also governs Escape, which the frame ignores when there is no close button.
    frame.showCloseButton = inputs.dismissible;
    frame.closesOnOutsideClick = inputs.closesOnOutsideClick;
    return frame;
}

}

ConfirmDialog::ConfirmDialog(const Inputs &inputs, QWidget *parent)
    : CustomAlertDialog(frameOf(inputs), parent)
{
    setObjectName(QStringLiteral("confirmDialog"));
    auto *text = setContent(new QLabel(inputs.text));
    text->setObjectName(QStringLiteral("confirmText"));
    text->setWordWrap(true);
    text->setTextFormat(inputs.textFormat);
    // Actions are appended from left to right, so adding this one first puts it before the
    // confirming button.
    m_cancel = addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this, inputs.cancelLabel));
    const QIcon icon = AppIcons::icon(inputs.glyph, AppTheme::onHeaderColor(), 16);
    if (inputs.kind == Kind::destructive) {
        m_confirm = addAction(CustomAlertDialog::deleteButton([this] { accept(); }, icon, inputs.confirmLabel));
    } else {
        // Only the delete button brings a default label; the other kinds show an empty one when
        // none is given.
        const QString label = inputs.confirmLabel.value_or(QString());
        m_confirm = addAction(inputs.kind == Kind::caution ? AppButtons::caution(label, icon) : AppButtons::accent(label, icon));
        m_confirm->setObjectName(QStringLiteral("confirmButton"));
        connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    }
}

QCoro::Task<bool> ConfirmDialog::ask(Inputs inputs, QWidget *parent)
{
    DialogHandle dialog(new ConfirmDialog(inputs, parent ? parent->window() : nullptr));
    co_return co_await dialog->run() == QDialog::Accepted;
}
