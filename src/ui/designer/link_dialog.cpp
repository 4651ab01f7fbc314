// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/link_dialog.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/app_buttons.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

// Shows a two-field form for a link and hands its trimmed contents to a waiting coroutine. An edit
// in either field runs validate(), which enables the confirming button once the text is not blank
// and isLinkAddress() accepts the address. ask() creates the dialog, waits for it and reads the
// fields on acceptance.
LinkDialog::LinkDialog(const QString &text, QWidget *parent)
    : CustomAlertDialog({AppIcons::icon(AppIcons::Glyph::link, Qt::white), I18n::tr(QStringLiteral("Inserisci link")),
                         std::nullopt, 420},
                        parent)
    , m_text(new QLineEdit(text))
    , m_address(new QLineEdit)
{
    auto *body = new QWidget;
    auto *form = new QFormLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    m_text->setObjectName(QStringLiteral("linkText"));
    m_address->setObjectName(QStringLiteral("linkAddress"));
    m_address->setPlaceholderText(QStringLiteral("https://"));
    form->addRow(I18n::tr(QStringLiteral("Testo")), m_text);
    form->addRow(I18n::tr(QStringLiteral("Indirizzo")), m_address);
    setContent(body);
    addAction(cancelButton([this] { reject(); }, this));
    m_confirm = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Conferma"))));
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_text, &QLineEdit::textChanged, this, &LinkDialog::validate);
    connect(m_address, &QLineEdit::textChanged, this, &LinkDialog::validate);
    // Run by hand because no edit has happened yet: the address starts empty, so the button starts
    // disabled.
    validate();
    (text.isEmpty() ? m_text : m_address)->setFocus();
}

bool LinkDialog::isLinkAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char(' ')))
        return false;
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.isValid() && !url.host().isEmpty();
    // These schemes keep their target in the path, not the host: "tel:123" has the path "123",
    // while "tel:" alone is refused.
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"))
        return url.isValid() && !url.path().isEmpty();
    return false;
}

void LinkDialog::validate()
{
    m_confirm->setEnabled(!m_text->text().trimmed().isEmpty() && isLinkAddress(m_address->text()));
}

QCoro::Task<std::optional<std::pair<QString, QString>>> LinkDialog::ask(QString text, QWidget *parent)
{
    DialogHandle dialog(new LinkDialog(text, parent ? parent->window() : nullptr));
    const int result = co_await dialog->run();
    // The dialog may be gone when the wait ends, so the handle is tested before the fields are
    // read.
    if (!dialog.get() || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return std::make_pair(dialog->m_text->text().trimmed(), dialog->m_address->text().trimmed());
}
