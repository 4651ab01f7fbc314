// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/message_dialog.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Builds a one-button message box on the shared dialog frame. The glyph and title go to the base
// class at construction; the constructor then adds a plain-text label and a button that accepts
// the dialog.
CustomAlertDialog::Inputs frameOf(const MessageDialog::Inputs &inputs)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = AppIcons::icon(inputs.glyph, AppTheme::onHeaderColor(), 24);
    frame.title = inputs.title;
    return frame;
}

}

MessageDialog::MessageDialog(const Inputs &inputs, QWidget *parent)
    : CustomAlertDialog(frameOf(inputs), parent)
{
    setObjectName(QStringLiteral("messageDialog"));
    m_text = setContent(new QLabel(inputs.text));
    m_text->setObjectName(QStringLiteral("messageText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // A path or an error text may be copied from it.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_button = addAction(AppButtons::accent(inputs.buttonLabel));
    m_button->setObjectName(QStringLiteral("messageButton"));
    connect(m_button, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<> MessageDialog::show(Inputs inputs, QWidget *parent)
{
    // The dialog is tied to the parent's top-level window, not to the widget itself. A null parent
    // is passed on as null, since it has no window to ask for.
    DialogHandle dialog(new MessageDialog(inputs, parent ? parent->window() : nullptr));
    co_await dialog->run();
}
