// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accounts/sender_kind_badge.h"

#include "core/database/models/sender_account_model.h"
#include "core/foundation/assets.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QImageReader>

namespace SenderKindBadge {

namespace {

// Finds the icon and the name to show for a sender kind. Plain SMTP is handled apart, with a glyph
// whose colour follows the theme. For the other kinds a table gives an image file, and the glyph
// and colour beside it serve when that file cannot be read. Names come from the account model.
struct ProviderBadge
{
    const char *code;
    const char *file;
    AppIcons::Glyph fallback;
    QRgb color;
};

// The provider colours are part of each badge's identity, not of the theme.
constexpr ProviderBadge kBadges[] = {
    {"RELAYMARK", "relaymark.png", AppIcons::Glyph::layers, 0xFF27AE60},
    {"SENDQUAY", "sendquay.png", AppIcons::Glyph::server, 0xFFE74C3C},
    {"TURBOSMTP", "turbo_smtp.png", AppIcons::Glyph::speedometer, 0xFF2563EB},
    {"BREVO", "brevo.png", AppIcons::Glyph::mailRead, 0xFF0B996F},
    {"MAILJET", "mailjet.png", AppIcons::Glyph::send, 0xFFFF9900},
    {"SMTP2GO", "smtp2go.png", AppIcons::Glyph::rocket, 0xFF10B981},
    {"MAILTRAP", "mailtrap.png", AppIcons::Glyph::mailUnread, 0xFF22D172},
    {"MAILGUN", "mailgun.png", AppIcons::Glyph::mailOutgoing, 0xFFF03D2B},
    {"AMAZON_SES", "amazon_ses.png", AppIcons::Glyph::cloud, 0xFFFF9900},
};

}

QIcon icon(const QString &code, bool dark)
{
    // Makes the lookup ignore case, so "brevo" finds "BREVO". Codes in the table must therefore be
    // upper case.
    const QString upper = code.toUpper();
    // The whole code is compared, so "SMTP2GO" passes on to the table.
    if (upper == QLatin1String("SMTP"))
        return AppIcons::icon(AppIcons::Glyph::serverRack,
                              QColor::fromRgba(dark ? AppColors::badgeGlyph.dark : AppColors::badgeGlyph.light), 18);
    for (const ProviderBadge &badge : kBadges) {
        if (upper != QLatin1String(badge.code))
            continue;
        QImageReader reader(Assets::path(QStringLiteral("images/") + QLatin1String(badge.file)));
        const QImage image = reader.read();
        // QImageReader returns a null image when the file is missing or cannot be decoded.
        if (!image.isNull())
            return QIcon(QPixmap::fromImage(image));
        return AppIcons::icon(badge.fallback, QColor::fromRgba(badge.color), 18);
    }
    // An unknown or empty code gets a null icon, not a default glyph.
    return {};
}

QString label(const QString &code)
{
    return SenderAccountModel::formatTipoConnessione(code);
}

}
