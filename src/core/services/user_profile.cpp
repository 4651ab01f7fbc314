// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/user_profile.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/preferences_service.h"
#include "core/l10n/i18n.h"
#include "core/services/auth_service.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBoundaryFinder>

namespace {

// Backs the profile display: the name and the picture path come from the preferences, the token
// balance from the auth service, and two static helpers format text without touching either. The
// picture operations go through pictureFile, so they throw the same exception when there is no
// application folder. Reading the name instead swallows failures.
const QString nameKey = QStringLiteral("profile_display_name");

}

UserProfile::UserProfile(PreferencesService &preferences, AuthService &auth, std::function<void()> titleChanged)
    : m_preferences(preferences)
    , m_auth(auth)
    , m_titleChanged(std::move(titleChanged))
{
}

QString UserProfile::displayName() const
{
    try {
        return m_preferences.getString(nameKey).value_or(QString());
    } catch (...) {
        return {};
    }
}

void UserProfile::setDisplayName(const QString &name)
{
    // Stored before the callback runs, so a title built from displayName already sees the new
    // name.
    m_preferences.setString(nameKey, name.trimmed());
    if (m_titleChanged)
        m_titleChanged();
}

qint64 UserProfile::aiTokens() const
{
    return m_auth.getAiTokens();
}

QString UserProfile::pictureFile() const
{
    const std::optional<QString> path = m_preferences.getProfileImageFile();
    if (!path)
        throw AppException(I18n::tr(QStringLiteral("Cartella dell'applicazione non disponibile.")));
    return *path;
}

std::optional<QString> UserProfile::existingPicture() const
{
    const QString path = pictureFile();
    return QFileInfo(path).isFile() ? std::optional<QString>(path) : std::nullopt;
}

void UserProfile::savePicture(const QByteArray &jpeg)
{
    QSaveFile file(pictureFile());
    // The checks short-circuit, so commit runs only after a complete write; otherwise the
    // temporary file is dropped and the previous picture stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit())
        throw AppException(file.errorString());
}

void UserProfile::deletePicture()
{
    QFile file(pictureFile());
    if (file.exists() && !file.remove())
        throw AppException(file.errorString());
}

QString UserProfile::initials(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("U");
    // Two characters as the reader sees them: an accented letter or an emoji is one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    int end = 0;
    // end counts UTF-16 units, so one emoji can move it by two or more. The name "anna rossi"
    // gives AN: the first two characters, not one per word.
    for (int i = 0; i < 2 && end < trimmed.size(); ++i) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            break;
        end = int(next);
    }
    return trimmed.left(end).toUpper();
}

QString UserProfile::formatNumber(const QVariant &value)
{
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    // The unsigned subtraction also covers the lowest qint64, whose positive counterpart does not
    // fit in a qint64.
    const quint64 magnitude = !ok ? 0 : number < 0 ? quint64(0) - quint64(number) : quint64(number);
    const QString digits = QString::number(magnitude);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // For 1234567 the dots fall before index 1 (6 digits left) and index 4 (3 left), giving
        // 1.234.567; i > 0 keeps 500 from starting with a dot.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += digits[i];
    }
    return (ok && number < 0 ? QStringLiteral("-") : QString()) + grouped;
}
