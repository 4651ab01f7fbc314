// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/save_message_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/preview/preview_icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CustomAlertDialog::Inputs SaveMessageDialog::frameInputs(const Inputs &inputs)
{
    CustomAlertDialog::Inputs frame;
    frame.icon = inputs.icon.value_or(PreviewIcons::icon(PreviewIcons::Glyph::save, Qt::white, 24));
    frame.title = inputs.title.value_or(I18n::tr(QStringLiteral("Salva Messaggio")));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *subtitle = new QLabel(
        inputs.subtitle.value_or(I18n::tr(QStringLiteral("Inserisci i dettagli per salvare questo messaggio."))));
    subtitle->setWordWrap(true);
    subtitle->setTextFormat(Qt::PlainText);
    column->addWidget(subtitle);
    column->addSpacing(16);
    auto *label = new QLabel(inputs.fieldLabel.value_or(I18n::tr(QStringLiteral("Nome Messaggio (Interno)"))));
    label->setObjectName(QStringLiteral("nameFieldLabel"));
    column->addWidget(label);
    column->addSpacing(4);
    auto *field = new QLineEdit(inputs.initialName.value_or(QString()));
    field->setObjectName(QStringLiteral("nameField"));
    field->setMinimumHeight(40);
    column->addWidget(field);
    frame.content = body;
    frame.actions.append(CustomAlertDialog::cancelButton({}, nullptr));
    auto *save = new QPushButton(I18n::tr(QStringLiteral("Salva")));
    save->setObjectName(QStringLiteral("saveButton"));
    save->setCursor(Qt::PointingHandCursor);
    save->setStyleSheet(QStringLiteral("QPushButton { background: #3B82F6; color: white; border: none;"
                                       " border-radius: 8px; padding: 11px 23px; font-weight: 700; }"));
    frame.actions.append(save);
    frame.maxWidth = 460;
    return frame;
}

SaveMessageDialog::SaveMessageDialog(const Inputs &inputs, QWidget *parent)
    : CustomAlertDialog(frameInputs(inputs), parent)
{
    setObjectName(QStringLiteral("saveMessageDialog"));
    m_field = findChild<QLineEdit *>(QStringLiteral("nameField"));
    m_field->setFocus();
    connect(m_field, &QLineEdit::returnPressed, this, &SaveMessageDialog::submit);
    auto *save = findChild<QPushButton *>(QStringLiteral("saveButton"));
    auto *cancel = findChild<QPushButton *>(QStringLiteral("cancelButton"));
    // Enter belongs to the field (it submits); neither button takes it over.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &SaveMessageDialog::submit);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<QString> SaveMessageDialog::name() const
{
    const QString text = m_field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void SaveMessageDialog::submit()
{
    if (name())
        accept();
}

std::optional<QString> SaveMessageDialog::ask(const Inputs &inputs, QWidget *parent)
{
    SaveMessageDialog dialog(inputs, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.name();
}
