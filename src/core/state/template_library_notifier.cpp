// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/template_library_notifier.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/state/async_value.h"

#include <QSet>

// Lists the template library through a TemplateStore and passes the user's changes on to it. A
// rename, delete or restore that succeeds calls load, which publishes the new list or the error
// state; saving a user template does not, so it appears only after a later load. The static
// filtersFor and matches use no container state: one yields the filter values, the other tests a
// record against one of them.
const Provider<TemplateLibraryNotifier> templateLibraryProvider("templateLibraryProvider", [](ProviderScope &) {
    // Static because the container keeps only a reference: the store must outlive it, and a
    // container rebuilt after an invalidation uses the same one.
    static TemplateServiceStore store(TemplateService::instance());
    return std::make_unique<TemplateLibraryNotifier>(store);
});

TemplateLibraryNotifier::TemplateLibraryNotifier(TemplateStore &store)
    : m_store(store)
{
}

void TemplateLibraryNotifier::load(bool seedDefaults)
{
    refreshWith([this, seedDefaults] {
        try {
            TemplateLibrary library = m_store.loadLibrary(seedDefaults);
            // Throwing here gives up the records already read, so that refreshWith sees a failed
            // load.
            if (library.seedingError)
                throw AppException(*library.seedingError);
            return library.records;
        } catch (...) {
            Log::dev(QStringLiteral("Errore caricamento template: ") + AsyncError::from(std::current_exception()).message);
            throw;
        }
    });
}

bool TemplateLibraryNotifier::rename(qint64 id, const QString &name)
{
    if (!attempt("renameTemplate", [&] { m_store.rename(id, name); }))
        return false;
    load();
    return true;
}

bool TemplateLibraryNotifier::saveUserTemplate(const QString &html, const QString &json, const QString &name,
                                               const QString &subject)
{
    // Does not use attempt, so a failure emits no operationFailed and the caller must act on the
    // false.
    try {
        m_store.saveUserTemplate(html, json, name, subject);
        return true;
    } catch (const std::exception &e) {
        Log::dev(QStringLiteral("Errore salvataggio template: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool TemplateLibraryNotifier::remove(qint64 id)
{
    if (!attempt("deleteTemplate", [&] { m_store.deleteTemplate(id); }))
        return false;
    load();
    return true;
}

bool TemplateLibraryNotifier::restoreDefaults()
{
    const auto fail = [this](const QString &error) {
        Log::dev(QStringLiteral("Errore ripristino template: ") + error);
        if (!isDisposed())
            Q_EMIT operationFailed(I18n::tr(QStringLiteral("Impossibile ripristinare i template predefiniti.")));
        return false;
    };
    try {
        m_store.restoreDefaults();
    } catch (...) {
        return fail(AsyncError::from(std::current_exception()).message);
    }
    // The state is checked right after this call, so load must have finished by the time it
    // returns.
    load();
    // A restore whose list did not load is not reported as done: the user cannot see it.
    if (const AsyncError *error = state().error())
        return fail(error->message);
    return true;
}

QStringList TemplateLibraryNotifier::filtersFor(const QList<TemplateRecord> &records)
{
    QSet<QString> present;
    for (const TemplateRecord &record : records)
        if (const auto category = record.category())
            present.insert(*category);
    // The order comes from categories(), not from the records: with categories A, B, C and records
    // in B, A, B the result is all, mine, A, B. A record's category that categories() lacks is not
    // offered.
    QStringList filters{allFilter, mineFilter};
    for (const QString &category : TemplateService::categories())
        if (present.contains(category))
            filters.append(category);
    return filters;
}

bool TemplateLibraryNotifier::matches(const TemplateRecord &record, const QString &filter, const QString &search)
{
    // A record without a code counts as the user's own; one without a category equals no category
    // filter.
    const bool passesFilter = filter == allFilter ? true : filter == mineFilter ? !record.code.has_value()
                                                                                : record.category() == filter;
    // A search of " news " becomes "news" and finds "Newsletter"; one of blanks only lets every
    // name through.
    const QString needle = search.trimmed();
    return passesFilter && (needle.isEmpty() || record.name().contains(needle, Qt::CaseInsensitive));
}
