// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"
#include "core/foundation/json.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class DbConnection;
class DbHelper;

// One listed template of TE01_TEMPLATES. A built-in one has a code; the user's own have none.
struct TemplateRecord
{
    qint64 id = 0;
    QString storedName;
    bool customName = false;
    QString subject;
    QString jsonBlocks;
    std::optional<QString> code;

    // The stored name for the user's templates and renamed built-ins; otherwise the built-in
    // name in the current language.
    QString name() const;
    // The untranslated category of a built-in; nothing for the user's own templates.
    std::optional<QString> category() const;

    static const FieldTable<TemplateRecord> &fields();
};

// What the template library shows: the list, and the error of the seeding step when the
// built-in set could not be read (the list is still there).
struct TemplateLibrary
{
    QList<TemplateRecord> records;
    std::optional<QString> seedingError;
};

// The template library: the user's templates and the built-in set shipped as
// templates/default_templates.json, copied into the table by a version-driven seeding step.
// Database work is synchronous; errors of the database and of the asset reach the caller.
class TemplateService
{
public:
    // The process's service (AppServices).
    static TemplateService &instance();
    // assetPath empty: the shipped asset, looked up at every load.
    explicit TemplateService(DbHelper &dbHelper, QString assetPath = {});

    // Every template that has a document: the user's newest first, then the built-ins by order.
    QList<TemplateRecord> list();
    // Inserts the built-ins whose "since" is above the stored version, in one transaction.
    // Throws AppException when the asset cannot be read.
    void ensureDefaults();
    // Replaces every built-in row by the asset's full set, in one transaction.
    void restoreDefaults();
    // Seeds when asked, then lists. A seeding failure is handed back beside the list instead
    // of hiding the templates already stored.
    TemplateLibrary loadLibrary(bool seedDefaults);

    qint64 saveUserTemplate(const QString &html, const QString &json, const QString &name,
                            const QString &subject);
    void rename(qint64 id, const QString &name);
    void deleteTemplate(qint64 id);

    // Translated display name of a built-in code; an unknown code is shown as itself.
    static QString defaultNameOf(const QString &code);
    static std::optional<QString> categoryOfCode(const QString &code);

    // The static tables, in the order they are offered. Names are untranslated Italian.
    static const QList<QPair<QString, QString>> &defaultNames(); // code, display name
    static const QList<QPair<QString, QString>> &categoryOf();   // code, category
    static const QList<QPair<QString, QString>> &categorySlugs(); // slug, category
    static const QList<QPair<QString, QString>> &styleNames();    // style word, display name
    static const QStringList &categories();

private:
    QString assetPath() const;
    OrderedJson loadAsset() const;
    static qint64 storedVersion(DbConnection &db);
    static void setStoredVersion(DbConnection &db, qint64 version);
    static void insertDefault(DbConnection &db, const OrderedJson &entry);
    // (category, style display name) of a generated code v2_<slug>_<style>.
    static std::optional<QPair<QString, QString>> parseV2(const QString &code);
    // A copy of the blocks whose text blocks get a "delta" made from their HTML when they lack one.
    static OrderedJson prepareBlocks(const OrderedJson &blocks);

    // Where the asset was, its size and time when last read, and the version it held.
    struct AssetStamp
    {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const AssetStamp &) const = default;
    };

    DbHelper &m_dbHelper;
    QString m_assetPath;
    std::optional<QPair<AssetStamp, qint64>> m_checkedAsset;
};
