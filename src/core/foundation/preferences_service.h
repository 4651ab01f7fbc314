// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"

#include <QString>
#include <concepts>
#include <optional>

// The user's settings, held in memory and kept in two JSON files of the application folder:
// settings.json (every key) and global_settings.json (only app_language). Every setter writes
// the whole file at once, synchronously, so the file always holds the latest map.
class PreferencesService
{
public:
    // The process's service (AppServices); new code takes it as a constructor argument.
    static PreferencesService &instance();
    // Empty and not loaded: init() reads the files.
    PreferencesService() = default;
    PreferencesService(const PreferencesService &) = delete;
    PreferencesService &operator=(const PreferencesService &) = delete;

    // Loads both files once per process; a later call does nothing until reset().
    void init();
    // Forgets everything and loads both files again from disk.
    void reset();
    // Forgets both maps and both files: the state before init(). Values set now live in memory only.
    void clear();
    bool isInitialized() const { return m_initialized; }
    // False until init() has looked the user file up: values set before then live in memory only.
    bool hasUserSettingsFile() const { return m_userFile.has_value(); }

    // Reads of the user map; they never touch the disk. getString, getBool and getDouble throw
    // AppException when the key holds another JSON type (only a hand-edited file can).
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    // Integers as they are, other numbers truncated towards zero, texts that spell an integer;
    // anything else gives nothing. Never throws.
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;

    void setString(const QString &key, const QString &value);
    // Booleans are stored as JSON booleans. The template keeps text literals off this overload.
    template<typename B>
        requires std::same_as<B, bool>
    void setString(const QString &key, B value)
    {
        store(key, OrderedJson(bool(value)));
    }
    void setBool(const QString &key, bool value) { setString(key, value); }
    void setInt(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);

    // app_language of the global file.
    std::optional<QString> getGlobalString() const;
    void setGlobalString(const QString &value);

    std::optional<QString> getSettingsDirectory() const;
    // profile_avatar.jpg in the application folder; the file need not exist.
    std::optional<QString> getProfileImageFile() const;

private:
    void store(const QString &key, OrderedJson value);
    const OrderedJson *find(const QString &key) const;
    void save();
    void saveGlobal();

    OrderedJson m_user = OrderedJson::object();
    OrderedJson m_global = OrderedJson::object();
    std::optional<QString> m_userFile;
    std::optional<QString> m_globalFile;
    bool m_initialized = false;
};
