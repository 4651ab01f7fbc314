// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/preferences_service.h"

#include "core/foundation/setting_keys.h"
#include "core/l10n/i18n.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/log.h"
#include "core/services/app_services.h"

#include <QFile>
#include <QFileInfo>


namespace {

// Holds two JSON maps in memory, one per settings file, answers reads from them and writes a
// changed map back to disk. init() looks up both paths and loads both maps. Typed getters reach
// the user map through find() and typed setters through store(), which changes the map before
// save() writes it. The global map has its own getter and setter, tied to this one key. Failed
// loads and AppExceptions from writing are logged instead of reaching the caller.
const QString appLanguageKey = QString::fromLatin1(SettingKeys::appLanguage);

// The object stored in a settings file. Throws when the file cannot be read, is not JSON or
// does not hold an object; a missing file gives an empty object.
OrderedJson readSettingsFile(const QString &path)
{
    QFile file(path);
    // Checked apart from a failed open: with no file yet, the result is an empty map and no error.
    if (!file.exists())
        return OrderedJson::object();
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(file.errorString());
    OrderedJson value = Json::parse(file.readAll());
    // Valid JSON may still be an array or a number, and a setter's operator[] with a text key
    // would throw on those.
    if (!value.is_object())
        throw AppException(QStringLiteral("%1: not a JSON object").arg(path));
    return value;
}

void writeSettingsFile(const QString &path, const OrderedJson &map)
{
    try {
        Json::writeFile(path, map, 2);
    } catch (const AppException &e) {
        // The settings stay valid in memory; the next setter tries again.
        Log::dev(QStringLiteral("PreferencesService: cannot write %1: %2").arg(path, e.message()));
    }
}

[[noreturn]] void throwTypeError(const QString &key)
{
    throw AppException(I18n::tr(QStringLiteral("L'impostazione {key} ha un tipo di valore non valido."),
                                {{QStringLiteral("key"), key}}));
}

}

PreferencesService &PreferencesService::instance()
{
    return AppServices::current().preferences();
}

void PreferencesService::init()
{
    if (m_initialized)
        return;
    // A broken global file costs only the global map: the user settings still load and are
    // written as usual, and the next setGlobalString rewrites the global file whole.
    try {
        // The path is kept before the file is read, so a failed read still leaves saveGlobal() a
        // file to write.
        m_globalFile = AppPathService::getGlobalSettingsFile();
        m_global = readSettingsFile(*m_globalFile);
    } catch (const std::exception &e) {
        Log::dev(QStringLiteral("PreferencesService: global settings ignored: %1").arg(QString::fromUtf8(e.what())));
    }
    try {
        m_userFile = AppPathService::getUserSettingsFile();
        m_user = readSettingsFile(*m_userFile);
    } catch (const std::exception &e) {
        Log::dev(QStringLiteral("PreferencesService: user settings ignored: %1").arg(QString::fromUtf8(e.what())));
    }
    // Set even when a load failed, so another init() does not retry; reset() does.
    m_initialized = true;
}

void PreferencesService::clear()
{
    m_user = OrderedJson::object();
    m_global = OrderedJson::object();
    // Without paths save() and saveGlobal() return at once, so clearing leaves the files on disk
    // as they are.
    m_userFile.reset();
    m_globalFile.reset();
    m_initialized = false;
}

void PreferencesService::reset()
{
    clear();
    init();
}

// The pointer leads into m_user and is null for an absent key. Use it before the next setter call:
// the ordered map keeps its entries in a vector, and adding a key can move them.
const OrderedJson *PreferencesService::find(const QString &key) const
{
    const auto it = m_user.find(Json::str(key));
    return it == m_user.end() ? nullptr : &*it;
}

std::optional<QString> PreferencesService::getString(const QString &key) const
{
    const OrderedJson *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throwTypeError(key);
    return Json::qstr(value->get<std::string>());
}

std::optional<bool> PreferencesService::getBool(const QString &key) const
{
    const OrderedJson *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throwTypeError(key);
    return value->get<bool>();
}

std::optional<qint64> PreferencesService::getInt(const QString &key) const
{
    const OrderedJson *value = find(key);
    if (!value)
        return std::nullopt;
    // Real numbers lose their fraction here: 12.9 gives 12 and -12.9 gives -12.
    if (value->is_number())
        return Json::wholeNumber(*value);
    if (value->is_string()) {
        bool ok = false;
        // Base 10 with outer spaces dropped: " 42 " gives 42, while "4.5", "0x10" and an empty
        // text leave ok false and give nothing.
        const qint64 number = Json::qstr(value->get<std::string>()).trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> PreferencesService::getDouble(const QString &key) const
{
    const OrderedJson *value = find(key);
    if (!value)
        return std::nullopt;
    // Integers pass this test too, so a stored 14 reads as 14.0.
    if (!value->is_number())
        throwTypeError(key);
    return value->get<double>();
}

void PreferencesService::store(const QString &key, OrderedJson value)
{
    // An existing key keeps its place in the file; a new one goes to the end.
    m_user[Json::str(key)] = std::move(value);
    save();
}

void PreferencesService::setString(const QString &key, const QString &value)
{
    store(key, Json::str(value));
}

void PreferencesService::setInt(const QString &key, qint64 value)
{
    store(key, value);
}

void PreferencesService::setDouble(const QString &key, double value)
{
    store(key, value);
}

void PreferencesService::save()
{
    // No path is known before init() or after clear(); the value then stays in m_user alone.
    if (!m_userFile)
        return;
    writeSettingsFile(*m_userFile, m_user);
    const QString legacy = QFileInfo(*m_userFile).absolutePath() + QStringLiteral("/setting.json");
    if (QFile::exists(legacy))
        QFile::remove(legacy);
}

std::optional<QString> PreferencesService::getGlobalString() const
{
    // Looked up directly because find() searches only the user map; the type rule is the same as
    // getString's.
    const auto it = m_global.find(Json::str(appLanguageKey));
    if (it == m_global.end())
        return std::nullopt;
    if (!it->is_string())
        throwTypeError(appLanguageKey);
    return Json::qstr(it->get<std::string>());
}

void PreferencesService::setGlobalString(const QString &value)
{
    m_global[Json::str(appLanguageKey)] = Json::str(value);
    saveGlobal();
}

void PreferencesService::saveGlobal()
{
    if (m_globalFile)
        writeSettingsFile(*m_globalFile, m_global);
}

std::optional<QString> PreferencesService::getSettingsDirectory() const
{
    return AppPathService::getRootAppDirectory();
}

std::optional<QString> PreferencesService::getProfileImageFile() const
{
    return AppPathService::getRootAppDirectory() + QStringLiteral("/profile_avatar.jpg");
}
