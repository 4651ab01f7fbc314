// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/import_wizard_model.h"

#include "core/import_export/import_mapping.h"
#include "core/l10n/i18n.h"

#include <QPointer>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {

// How often a paused service import looks whether it may store the next page.
constexpr std::chrono::milliseconds pagePausePoll{500};

// What the pages of one service import share with the run that fetches them.
struct PageRun
{
    // Summed over the pages, including what a failing page stored before its error.
    int stored = 0;
    // Once set, storePage() drops the pages that still arrive.
    std::optional<QString> failure;
};

QString errorText(const std::exception &error)
{
    // An AppException carries its text as a QString; for other exceptions what() is read as UTF-8.
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

}

ImportWizardModel::ImportWizardModel(std::shared_ptr<ImportSource> source, std::optional<qint64> navigationFolderId,
                                     DbHelper &helper)
    : m_source(std::move(source))
    , m_helper(helper)
{
    ImportWizardState initial;
    // An id below 1 is not taken as a target, so the folder stays unset and canStart() refuses
    // until one is chosen.
    if (navigationFolderId && *navigationFolderId >= 1)
        initial.targetFolderId = navigationFolderId;
    setState(std::move(initial));
}

void ImportWizardModel::update(const std::function<void(ImportWizardState &)> &change)
{
    // The change is made on a copy and published in one step. `change` must not call update()
    // itself, because the outer copy would then overwrite the inner result.
    ImportWizardState next = state();
    change(next);
    setState(std::move(next));
}

QString ImportWizardModel::textFileExtension() const
{
    // Empty for a service source and for workbook files, to which a delimiter does not apply.
    auto *file = dynamic_cast<const FileImportSource *>(m_source.get());
    if (!file)
        return {};
    const QString extension = file->extension();
    return extension == QLatin1String(".csv") || extension == QLatin1String(".txt") ? extension : QString();
}

int ImportWizardModel::dataRowCount() const
{
    const int rows = int(state().rows.size());
    // The lower bound keeps an empty table at 0 rows instead of -1.
    return state().firstRowHoldsHeadings ? std::max(rows - 1, 0) : rows;
}

QString ImportWizardModel::columnTitle(int column) const
{
    const ImportWizardState &s = state();
    // The numbered title is used only beyond the heading row or without headings; a blank heading
    // cell is returned blank. Column 0 becomes number 1.
    if (s.firstRowHoldsHeadings && !s.rows.isEmpty() && column < s.rows.first().size())
        return s.rows.first().at(column);
    return I18n::tr(QStringLiteral("Colonna {n}"), {{QStringLiteral("n"), QString::number(column + 1)}});
}

bool ImportWizardModel::isEmailMapped() const
{
    return ImportMapping::isEmailMapped(state().mapping);
}

bool ImportWizardModel::canStart() const
{
    return isEmailMapped() && state().targetFolderId && !state().importing;
}

std::optional<QString> ImportWizardModel::chosenSeparator() const
{
    switch (state().delimiter) {
    case DelimiterChoice::automatic:
        return std::nullopt;
    case DelimiterChoice::semicolon:
        return QStringLiteral(";");
    case DelimiterChoice::comma:
        return QStringLiteral(",");
    case DelimiterChoice::tab:
        return QStringLiteral("\t");
    case DelimiterChoice::custom:
        // An empty custom delimiter falls back to detection.
        return state().customDelimiter.isEmpty() ? std::nullopt : std::optional<QString>(state().customDelimiter);
    }
    return std::nullopt;
}

// Works on the state being prepared rather than the published one, so update() publishes rows and
// mapping together. With headings switched off the proposal is empty, which clears the earlier
// mapping.
void ImportWizardModel::proposeMapping(ImportWizardState &next) const
{
    // Without rows there is nothing to propose from: the mapping stays as it was.
    if (!next.rows.isEmpty())
        next.mapping = ImportMapping::initialMapping(next.rows, next.firstRowHoldsHeadings);
}

QCoro::Task<> ImportWizardModel::load()
{
    QPointer<ImportWizardModel> self(this);
    // Each load takes the next number. If load 1 is still reading when load 2 starts, the counter
    // stands at 2 and load 1 later drops its rows or its error. After the await, self has to be
    // tested before this member is read, because the model may be gone.
    const int generation = ++m_loadGeneration;
    update([](ImportWizardState &s) {
        s.loading = true;
        s.error.reset();
    });
    // A reference of its own keeps the source alive until the read ends, even if the model is
    // destroyed meanwhile.
    std::shared_ptr<ImportSource> source = m_source;
    const std::optional<QString> separator = chosenSeparator();
    // Stays unset when the read throws, which tells a failed load from a file without rows.
    std::optional<ImportRows> rows;
    QString failure;
    try {
        rows = co_await source->loadRows(separator);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // Only the newest load publishes: a slow read must not overwrite a later choice.
    if (!self || generation != m_loadGeneration)
        co_return;
    update([&](ImportWizardState &s) {
        s.loading = false;
        if (!rows) {
            // The rows and the mapping of the last successful load stay in place beside the error.
            s.error = failure;
            return;
        }
        s.rows = std::move(*rows);
        proposeMapping(s);
    });
}

void ImportWizardModel::setFirstRowHoldsHeadings(bool on)
{
    update([&](ImportWizardState &s) {
        s.firstRowHoldsHeadings = on;
        // Proposes afresh from the headings, so assignments made by hand are replaced.
        proposeMapping(s);
    });
}

QCoro::Task<> ImportWizardModel::chooseDelimiter(DelimiterChoice choice)
{
    update([&](ImportWizardState &s) { s.delimiter = choice; });
    // Without a text there is nothing to split by yet; applyCustomDelimiter() does the reading
    // once one is entered.
    if (choice == DelimiterChoice::custom && state().customDelimiter.isEmpty())
        co_return;
    co_await load();
}

void ImportWizardModel::setCustomDelimiter(const QString &text)
{
    // Stores the text without reading the source again.
    update([&](ImportWizardState &s) { s.customDelimiter = text; });
}

QCoro::Task<> ImportWizardModel::applyCustomDelimiter()
{
    if (state().customDelimiter.isEmpty())
        co_return;
    co_await load();
}

void ImportWizardModel::setColumnKey(int column, const std::optional<QString> &key)
{
    // Only this column changes: another column that already has the same key keeps it.
    update([&](ImportWizardState &s) {
        if (key)
            s.mapping.insert(column, *key);
        else
            s.mapping.remove(column);
    });
}

void ImportWizardModel::setTargetFolder(std::optional<qint64> folderId)
{
    update([&](ImportWizardState &s) { s.targetFolderId = folderId; });
}

void ImportWizardModel::setStrategy(DeduplicationStrategy strategy)
{
    update([&](ImportWizardState &s) { s.strategy = strategy; });
}

void ImportWizardModel::pause()
{
    // The flag is what the running import reads; the state carries the same fact to the observers.
    m_flags->paused = true;
    update([](ImportWizardState &s) { s.paused = true; });
}

void ImportWizardModel::resume()
{
    m_flags->paused = false;
    update([](ImportWizardState &s) { s.paused = false; });
}

void ImportWizardModel::cancel()
{
    // The running import sees the flag at its next check, so what it has stored by then stays
    // counted in its result. Lifting the pause keeps the run from being shown as paused.
    m_flags->cancelled = true;
    m_flags->paused = false;
    update([](ImportWizardState &s) { s.paused = false; });
}

QCoro::Task<ImportWizardModel::RunResult> ImportWizardModel::runImport()
{
    if (!canStart())
        co_return RunResult{};
    // A fresh object for each run: callbacks of an earlier run keep their own flags, so a
    // cancelled run stays cancelled after a new one starts. It has to be in place before
    // importFile() or importService() copies the pointer.
    m_flags = std::make_shared<RunFlags>();
    update([](ImportWizardState &s) {
        s.importing = true;
        s.paused = false;
        s.fraction = 0;
        s.statusText = I18n::tr(QStringLiteral("Preparazione importazione..."));
        s.runFailure.reset();
        s.storedBeforeFailure = 0;
    });
    if (ServiceImportSource *service = m_source->asService())
        co_return co_await importService(*service);
    co_return co_await importFile();
}

QCoro::Task<ImportWizardModel::RunResult> ImportWizardModel::importFile()
{
    QPointer<ImportWizardModel> self(this);
    const std::shared_ptr<RunFlags> flags = m_flags;
    // A snapshot, so changes to mapping, folder or strategy during the run do not affect it.
    const ImportWizardState start = state();
    // A table holding only its heading row leaves this empty.
    ImportRows rows;
    if (!start.firstRowHoldsHeadings)
        rows = start.rows;
    else if (start.rows.size() > 1)
        rows = start.rows.mid(1);
    DeduplicationService service(m_helper);
    // The tests hold the flags rather than the model, so they still work when the model is
    // destroyed during the import.
    DeduplicationService::Test isCancelled = [flags] { return flags->cancelled; };
    DeduplicationService::Test isPaused = [flags] { return flags->paused; };
    DeduplicationService::ProgressCallback progress = [self, flags](int handled, int total, const QString &email) {
        if (!self || flags->cancelled)
            return;
        self->update([&](ImportWizardState &s) {
            s.statusText = email;
            // 25 handled of 200 gives 0.125; a total of 0 gives 0 instead of a division by zero.
            s.fraction = total > 0 ? double(handled) / total : 0;
        });
    };
    // Set only when the batch returns normally, which tells a completed import of 0 contacts from
    // an interrupted one.
    std::optional<int> stored;
    QString failure;
    int storedBeforeFailure = 0;
    try {
        stored = co_await service.importContactsBatch(start.mapping, rows, start.targetFolderId, isCancelled, isPaused,
                                                      progress, start.strategy);
    } catch (const ImportInterruptedException &error) {
        failure = error.message();
        storedBeforeFailure = error.storedCount();
    }
    // A destroyed model counts as cancelled. The count comes from the finished batch, or from the
    // interruption if there was one.
    if (!self || flags->cancelled)
        co_return RunResult{Outcome::cancelled, stored.value_or(storedBeforeFailure)};
    if (stored)
        co_return RunResult{Outcome::completed, *stored};
    update([&](ImportWizardState &s) {
        s.paused = false;
        s.runFailure = failure;
        s.storedBeforeFailure = storedBeforeFailure;
    });
    co_return RunResult{Outcome::failed, storedBeforeFailure};
}

namespace {

// What every page is stored with, fixed when the run starts.
struct PageTarget
{
    QList<QString> keys; // row 0 of the preview: the first page's keys
    ImportColumnMap mapping;
    std::optional<qint64> folderId;
    DeduplicationStrategy strategy;
};

// One page of a service import: held while the import is paused, dropped once it is cancelled,
// otherwise stored as one importer run.
QCoro::Task<> storePage(QList<OrderedFields> records, PageTarget target, std::shared_ptr<PageRun> run,
                        std::function<bool()> isCancelled, std::function<bool()> isPaused,
                        std::function<void()> stored, DbHelper *helper)
{
    // The page callback is awaited before the next page is requested, so waiting here also holds
    // the download. A resume is noticed at the next poll, and a cancel ends the wait too.
    while (isPaused() && !isCancelled())
        co_await QCoro::sleepFor(pagePausePoll);
    // Checked after the wait, because a cancel may have come during it.
    if (isCancelled() || run->failure)
        co_return;
    DeduplicationService service(*helper);
    // A page that has begun is not paused or cancelled midway; both take effect between pages.
    DeduplicationService::Test never = [] { return false; };
    DeduplicationService::ProgressCallback quiet = [](int, int, const QString &) {};
    try {
        // The cells are laid out by the preview's keys, so the mapping's column numbers hold even
        // if a later page orders its fields differently. These rows have no heading row to skip.
        run->stored += co_await service.importContactsBatch(target.mapping, ImportCells::recordsAsRows(records, target.keys),
                                                            target.folderId, never, never, quiet, target.strategy);
        stored();
    } catch (const ImportInterruptedException &error) {
        // The part stored before the error counts too: 100 from the first page and 40 from the
        // second give 140. The exception ends here, and importService() learns of it through
        // run->failure.
        run->stored += error.storedCount();
        run->failure = error.message();
    }
}

}

QCoro::Task<ImportWizardModel::RunResult> ImportWizardModel::importService(ServiceImportSource &service)
{
    QPointer<ImportWizardModel> self(this);
    const std::shared_ptr<RunFlags> flags = m_flags;
    const std::shared_ptr<ImportSource> keepAlive = m_source; // the fetch runs on after a cancel
    const ImportWizardState start = state();
    // Row 0 of a service preview holds the keys, so the headings setting is not consulted. The
    // keys are copied as a list because the model's rows may be gone while pages still arrive.
    const PageTarget target{start.rows.isEmpty() ? QList<QString>() : start.rows.first().toList(), start.mapping,
                            start.targetFolderId, start.strategy};
    // Shared with the page callbacks, which add to it while this coroutine waits.
    const auto run = std::make_shared<PageRun>();
    // Passed as a pointer because the model may be destroyed during the fetch; the DbHelper itself
    // must outlive the run.
    DbHelper *helper = &m_helper;
    ServiceImportSource::ProgressCallback onProgress = [self, flags](const QString &text, std::optional<double> fraction) {
        if (!self || flags->cancelled)
            return;
        self->update([&](ImportWizardState &s) {
            s.statusText = text;
            // -1 stands for an unknown fraction.
            s.fraction = fraction.value_or(-1);
        });
    };
    // Captures copies and not the model itself; storePage() takes its parameters by value, so they
    // last across its own waits. A destroyed model reads as cancelled, and the page is then
    // dropped.
    ServiceImportSource::PageCallback onPage = [=](QList<OrderedFields> records) {
        return storePage(std::move(records), target, run, [self, flags] { return !self || flags->cancelled; },
                         [flags] { return flags->paused; }, [self] { if (self) Q_EMIT self->pageStored(); }, helper);
    };
    const ServiceImportSource::FetchResult result =
        co_await service.fetchPages(ServiceImportSource::pageSizeFor(service.serviceType()), onProgress, onPage);
    if (!self || flags->cancelled)
        co_return RunResult{Outcome::cancelled, run->stored};
    // Both are needed: storePage() keeps database errors to itself, so the service can report
    // success although a page failed.
    if (result.success && !run->failure)
        co_return RunResult{Outcome::completed, run->stored};
    // A database failure takes precedence over the service's own message.
    const QString message = run->failure
                                ? I18n::tr(QStringLiteral("Importazione interrotta da un errore del database: {error}"),
                                           {{QStringLiteral("error"), *run->failure}})
                                : result.message;
    update([&](ImportWizardState &s) {
        s.importing = false;
        s.paused = false;
        s.error = message;
    });
    co_return RunResult{Outcome::failed, run->stored};
}
