// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class AuthService;
class PreferencesService;

// The user's profile as the toolbar avatar and the profile dialog show it: the display name
// (profile_display_name), the picture profile_avatar.jpg in the application folder, and the
// AI token balance.
class UserProfile
{
public:
    // `titleChanged` runs after the name is stored (the window title is refreshed there).
    UserProfile(PreferencesService &preferences, AuthService &auth, std::function<void()> titleChanged);

    // The stored name as stored; empty when none (or when the settings file holds another type).
    QString displayName() const;
    // Stores the name trimmed, then refreshes the window title.
    void setDisplayName(const QString &name);
    qint64 aiTokens() const;

    // The picture's path; the file need not exist. Throws AppException without an
    // application folder.
    QString pictureFile() const;
    // The picture when its file exists.
    std::optional<QString> existingPicture() const;
    // Replaces the picture whole (a temporary file renamed into place). Throws AppException.
    void savePicture(const QByteArray &jpeg);
    // Nothing to do when there is no picture. Throws AppException.
    void deletePicture();

    // Up to two characters of the trimmed name, upper-cased; "U" for an empty name.
    static QString initials(const QString &name);
    // Whole numbers with a "." before every group of three digits from the right (12500:
    // 12.500), in every language; a value that is not a whole number is 0.
    static QString formatNumber(const QVariant &value);

private:
    PreferencesService &m_preferences;
    AuthService &m_auth;
    std::function<void()> m_titleChanged;
};
