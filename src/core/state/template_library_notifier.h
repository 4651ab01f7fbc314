// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/list_notifier.h"
#include "core/state/provider_scope.h"
#include "core/services/template_service.h"

// What the template library's container needs of the library: TemplateService in production,
// a stand-in in tests.
class TemplateStore
{
public:
    virtual ~TemplateStore() = default;
    virtual TemplateLibrary loadLibrary(bool seedDefaults) = 0;
    virtual void rename(qint64 id, const QString &name) = 0;
    virtual void deleteTemplate(qint64 id) = 0;
    virtual void restoreDefaults() = 0;
    // A user's own template; its id.
    virtual qint64 saveUserTemplate(const QString &html, const QString &json, const QString &name,
                                    const QString &subject) = 0;
};

// The template service as the container's library.
class TemplateServiceStore : public TemplateStore
{
public:
    explicit TemplateServiceStore(TemplateService &service)
        : m_service(service)
    {
    }
    TemplateLibrary loadLibrary(bool seedDefaults) override { return m_service.loadLibrary(seedDefaults); }
    void rename(qint64 id, const QString &name) override { m_service.rename(id, name); }
    void deleteTemplate(qint64 id) override { m_service.deleteTemplate(id); }
    void restoreDefaults() override { m_service.restoreDefaults(); }
    qint64 saveUserTemplate(const QString &html, const QString &json, const QString &name,
                            const QString &subject) override
    {
        return m_service.saveUserTemplate(html, json, name, subject);
    }

private:
    TemplateService &m_service;
};

// The template library as the picker shows it. Nothing here throws: a failed load becomes the
// error state (the picker's error text), a failed write is reported through operationFailed
// (an error toast) and leaves the list as it was.
class TemplateLibraryNotifier : public ListNotifier<TemplateRecord>
{
    Q_OBJECT
public:
    static inline const QString allFilter = QStringLiteral("__all__");
    static inline const QString mineFilter = QStringLiteral("__mine__");

    explicit TemplateLibraryNotifier(TemplateStore &store);

    // Seeds the built-ins when asked, then lists. A seeding failure fails the load too: the
    // user should not mistake a library without its built-ins for the whole library.
    void load(bool seedDefaults = false);
    // Each writes, then lists again; false when the write failed.
    bool rename(qint64 id, const QString &name);
    bool remove(qint64 id);
    // Stores the designer's message as a user template. A failure is logged and gives false;
    // the designer names it in its own words.
    bool saveUserTemplate(const QString &html, const QString &json, const QString &name, const QString &subject);
    // Brings back the built-in set and lists again; true only when the user will see it.
    bool restoreDefaults();

    // The filter values on offer for these records, in order: every template, the user's own,
    // then each category of the built-in set that some record belongs to.
    static QStringList filtersFor(const QList<TemplateRecord> &records);
    // Whether a record passes a filter and a search text (matched against the shown name).
    static bool matches(const TemplateRecord &record, const QString &filter, const QString &search);

private:
    TemplateStore &m_store;
};

extern const Provider<TemplateLibraryNotifier> templateLibraryProvider;
