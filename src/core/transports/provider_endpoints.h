// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The base addresses of the providers' sending interfaces (scheme and host, no trailing
// slash). Production uses the published hosts; tests point them at 127.0.0.1.
struct ProviderEndpoints
{
    QString smtp2go = QStringLiteral("https://api.smtp2go.com");
    QString mailjet = QStringLiteral("https://api.mailjet.com");
    QString turboSmtp = QStringLiteral("https://api.turbo-smtp.com");
    QString turboSmtpEurope = QStringLiteral("https://api.eu.turbo-smtp.com");
    QString brevo = QStringLiteral("https://api.brevo.com");
    QString mailtrap = QStringLiteral("https://send.api.mailtrap.io");
    QString mailgun = QStringLiteral("https://api.mailgun.net");
    QString mailgunEurope = QStringLiteral("https://api.eu.mailgun.net");
    QString sendGrid = QStringLiteral("https://api.sendgrid.com");
    // The two relay services; settings of the application (SettingKeys).
    QString relaymark = QStringLiteral("https://api.relaymark.net");
    QString sendquay = QStringLiteral("https://api.sendquay.net");
    // Used when a Mailgun account names no sending domain.
    QString mailgunDefaultDomain = QStringLiteral("mg.corvane.app");

    // The defaults with the relay addresses taken from the settings when set.
    static ProviderEndpoints fromPreferences();
};
