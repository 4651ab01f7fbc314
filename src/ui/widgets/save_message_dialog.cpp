// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/save_message_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Asks the user for one name inside an alert-style frame. The optional inputs get their default
// icon and title here, before the base class is built; the constructor then fills the body with
// subtitle, label and field. Enter and the save button both lead to submit(), which accepts only
// when name() has a value, and ask() runs the dialog and returns that name.
CustomAlertDialog::Inputs frameOf(const SaveMessageDialog::Inputs &inputs)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = inputs.icon.value_or(AppIcons::icon(AppIcons::Glyph::save, AppTheme::onHeaderColor(), 24));
    frame.title = inputs.title.value_or(I18n::tr(QStringLiteral("Salva Messaggio")));
    return frame;
}

}

SaveMessageDialog::SaveMessageDialog(const Inputs &inputs, QWidget *parent)
    : CustomAlertDialog(frameOf(inputs), parent)
{
    setObjectName(QStringLiteral("saveMessageDialog"));
    auto *body = setContent(new QWidget);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *subtitle = new QLabel(
        inputs.subtitle.value_or(I18n::tr(QStringLiteral("Inserisci i dettagli per salvare questo messaggio."))));
    subtitle->setWordWrap(true);
    // Callers may pass their own subtitle, so markup in it is shown as typed.
    subtitle->setTextFormat(Qt::PlainText);
    column->addWidget(subtitle);
    column->addSpacing(16);
    auto *label = new QLabel(inputs.fieldLabel.value_or(I18n::tr(QStringLiteral("Nome Messaggio (Interno)"))));
    label->setObjectName(QStringLiteral("nameFieldLabel"));
    column->addWidget(label);
    column->addSpacing(4);
    m_field = new QLineEdit(inputs.initialName.value_or(QString()));
    m_field->setObjectName(QStringLiteral("nameField"));
    m_field->setMinimumHeight(40);
    label->setBuddy(m_field);
    column->addWidget(m_field);
    // The prompt opens typing into its field (the frame leaves a focus set here alone).
    m_field->setFocus();

    m_cancel = addAction(CustomAlertDialog::cancelButton([this] { reject(); }, this));
    m_save = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Salva"))));
    m_save->setObjectName(QStringLiteral("saveButton"));
    // Enter belongs to the field (it submits); neither button takes it over.
    m_save->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_field, &QLineEdit::returnPressed, this, &SaveMessageDialog::submit);
    connect(m_save, &QPushButton::clicked, this, &SaveMessageDialog::submit);
}

// Computed from the field on each call: "  Welcome " gives "Welcome", while spaces alone give
// nothing.
std::optional<QString> SaveMessageDialog::name() const
{
    const QString text = m_field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void SaveMessageDialog::submit()
{
    // Without this check, Enter on a blank field would close the prompt as accepted with no name
    // to return.
    if (name())
        accept();
}

QCoro::Task<std::optional<QString>> SaveMessageDialog::ask(Inputs inputs, QWidget *parent)
{
    // The card's parent is the whole window rather than the widget that asked; a null `parent` is
    // allowed.
    DialogHandle dialog(new SaveMessageDialog(inputs, parent ? parent->window() : nullptr));
    if (co_await dialog->run() != QDialog::Accepted)
        co_return std::nullopt;
    // The field is read while `dialog` still holds the widget; a result other than Accepted has
    // already returned nothing.
    co_return dialog->name();
}
