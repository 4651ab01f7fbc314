// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accounts/account_dialogs.h"

#include "core/l10n/i18n.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace AccountDialogs {

namespace {

// Builds two dialogs on CustomAlertDialog that differ in who ends them. openProgress returns as
// soon as its dialog is open, so the returned pointer is the caller's handle for closing it;
// showMessage is a coroutine that holds its own dialog and suspends until that closes. Both pass
// their text through plainLabel, so markup inside an error text appears literally.
QLabel *plainLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}

CustomAlertDialog *openProgress(QWidget *parent, const QIcon &icon, const QString &title, const QString &text)
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = icon;
    inputs.title = title;
    inputs.showCloseButton = false;
    inputs.maxWidth = 420;
    auto *dialog = new CustomAlertDialog(std::move(inputs), parent);
    dialog->setObjectName(QStringLiteral("progressDialog"));
    auto *body = dialog->setContent(new QWidget);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *spinner = new BusySpinner;
    spinner->setFixedSize(32, 32);
    row->addWidget(spinner);
    row->addWidget(plainLabel(text), 1);
    dialog->open();
    return dialog;
}

QCoro::Task<> showMessage(QWidget *parent, const QIcon &icon, const QString &title, const QString &text,
                          std::optional<QColor> headerColor)
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = icon;
    inputs.title = title;
    inputs.headerColor = headerColor;
    DialogHandle dialog(new CustomAlertDialog(std::move(inputs), parent));
    dialog->setObjectName(QStringLiteral("messageDialog"));
    dialog->setContent(plainLabel(text));
    QPushButton *ok = dialog->addAction(AppButtons::accent(I18n::tr(QStringLiteral("Ok"))));
    ok->setObjectName(QStringLiteral("okButton"));
    QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    // The icon, title and text parameters are references, so they are read before this first
    // suspension point. Code added after it must not use them without a copy.
    co_await dialog->run();
}

}
