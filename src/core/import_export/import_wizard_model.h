// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/deduplication_service.h"
#include "core/import_export/import_source.h"
#include "core/state/notifier.h"

#include <memory>

// How the fields of a text file are separated: detected, one of the common ones, or typed.
enum class DelimiterChoice { automatic, semicolon, comma, tab, custom };

struct ImportWizardState
{
    bool loading = true;
    std::optional<QString> error; // the read failed (or a service's fetch): the error view
    ImportRows rows;
    ImportColumnMap mapping;
    bool firstRowHoldsHeadings = true;
    DelimiterChoice delimiter = DelimiterChoice::automatic;
    QString customDelimiter = QStringLiteral("|");
    std::optional<qint64> targetFolderId;
    DeduplicationStrategy strategy = DeduplicationStrategy::skip;

    bool importing = false;
    bool paused = false;
    double fraction = 0; // below 0: not known
    QString statusText;
    // The database failed during the run; `stored` rows were written before it and stay.
    std::optional<QString> runFailure;
    int storedBeforeFailure = 0;
};

// The working state of one import wizard: the source's rows, the proposed and edited mapping,
// the target folder and strategy, and the run with its progress, pause and cancel. The dialog
// renders the state and calls the operations; nothing here touches a widget.
class ImportWizardModel : public StateNotifier<ImportWizardState>
{
    Q_OBJECT
public:
    // Contacts of a run go into `targetFolderId` when it names a folder (1 or more).
    ImportWizardModel(std::shared_ptr<ImportSource> source, std::optional<qint64> navigationFolderId,
                      DbHelper &helper = DbHelper::instance());

    const ImportSource &source() const { return *m_source; }
    bool isServiceImport() const { return m_source->asService() != nullptr; }
    // ".csv" or ".txt" for a delimited text file, else empty: which delimiter controls to offer.
    QString textFileExtension() const;

    // Rows after the heading row when the first row holds headings, else every row.
    int dataRowCount() const;
    int columnCount() const { return ImportCells::columnCount(state().rows); }
    // The column's heading, or "Colonna {n}" without one.
    QString columnTitle(int column) const;
    bool isEmailMapped() const;
    bool canStart() const;

    // Reads the rows again (with the chosen delimiter) and proposes the mapping. Never throws:
    // a failure becomes the error text.
    QCoro::Task<> load();
    void setFirstRowHoldsHeadings(bool on);
    // Reloads, except for the custom choice while its text is empty.
    QCoro::Task<> chooseDelimiter(DelimiterChoice choice);
    void setCustomDelimiter(const QString &text);
    // Reloads with the custom text when it is not empty.
    QCoro::Task<> applyCustomDelimiter();
    void setColumnKey(int column, const std::optional<QString> &key);
    void setTargetFolder(std::optional<qint64> folderId);
    void setStrategy(DeduplicationStrategy strategy);

    enum class Outcome { completed, cancelled, failed };
    struct RunResult
    {
        Outcome outcome = Outcome::failed;
        int imported = 0;
    };
    // Imports into the target folder. A file runs as one importer run obeying pause and
    // cancel between rows; a service's pages each run once, a paused import holding the next
    // page. Never throws: a database failure becomes runFailure (file) or the error text
    // (service). The model may be destroyed while the run waits; the run then ends quietly.
    QCoro::Task<RunResult> runImport();
    void pause();
    void resume();
    // "Chiudi" while paused: the run stops at its next check without storing its open batch;
    // a service's later pages are dropped.
    void cancel();

Q_SIGNALS:
    // A service page was stored: the folders' counts are stale.
    void pageStored();

private:
    // Shared with a running import, which may outlive the model.
    struct RunFlags
    {
        bool paused = false;
        bool cancelled = false;
    };

    std::optional<QString> chosenSeparator() const;
    void proposeMapping(ImportWizardState &next) const;
    QCoro::Task<RunResult> importFile();
    QCoro::Task<RunResult> importService(ServiceImportSource &service);
    void update(const std::function<void(ImportWizardState &)> &change);

    std::shared_ptr<ImportSource> m_source;
    std::shared_ptr<RunFlags> m_flags = std::make_shared<RunFlags>();
    DbHelper &m_helper;
    int m_loadGeneration = 0;
};
