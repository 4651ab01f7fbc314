// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// The badge of a sender account kind in the kind list and the accounts table: the provider's
// picture from assets/images (an icon in the provider's colour when it cannot be loaded) or,
// for SMTP, a server rack.
namespace SenderKindBadge {

// Null for a kind without a badge picture (SendGrid and unknown codes show plain text).
QIcon icon(const QString &code, bool dark);
// The badge label; the code itself for unknown kinds.
QString label(const QString &code);

}
