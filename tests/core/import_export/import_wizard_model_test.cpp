// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/dao_fixture.h"
#include "core/import_export/import_wizard_model.h"
#include "import_test_support.h"

#include <QSignalSpy>
#include <QTimer>

namespace {

// A service that hands out prepared pages, each awaited before the next, as connectors do.
class FakeService : public ServiceImportSource
{
public:
    // The base class gets the first page alone, as the preview, and 42 as the estimated total. It
    // is initialised before the members, so the pages are still intact when the first one is read
    // and may be moved afterwards. With no pages at all the preview comes from an empty list.
    FakeService(QList<QList<OrderedFields>> pages, QString type, FetchResult result = {true, {}})
        : ServiceImportSource(ImportCells::fromRecords(pages.value(0)), 42)
        , m_pages(std::move(pages))
        , m_type(std::move(type))
        , m_result(std::move(result))
    {
    }

    QString serviceType() const override { return m_type; }
    QCoro::Task<FetchResult> fetchPages(int perPage, ProgressCallback onProgress, PageCallback onPage) override
    {
        // Kept so that a test can check which page size the model asks for; it depends on the
        // service type.
        requestedPageSize = perPage;
        for (int i = 0; i < m_pages.size(); ++i) {
            // No fraction is passed, which the model has to show as progress of unknown extent.
            onProgress(QStringLiteral("pagina %1").arg(i + 1), std::nullopt);
            // Waiting for the callback is what lets a paused model hold the fetch: the next page
            // is not handed out until this one has been taken.
            co_await onPage(m_pages.at(i));
        }
        // The prepared result comes after all pages, so a failing result means that the pages
        // before it have already been delivered.
        co_return m_result;
    }

    int requestedPageSize = 0;

private:
    QList<QList<OrderedFields>> m_pages;
    QString m_type;
    FetchResult m_result;
};

// With an extra key the record gets a third field, which lets a later page differ in shape from
// the first.
OrderedFields record(const QString &email, const QString &name, const QString &extraKey = {})
{
    OrderedFields fields{{"EMAIL", email}, {"NOME", name}};
    if (!extraKey.isEmpty())
        fields.append({extraKey, QStringLiteral("x")});
    return fields;
}

// Drives the wizard's model as the dialog would: load a source, adjust mapping, folder or
// delimiter, run the import, then compare the model's state with the contacts stored in the test
// database. File sources read real files from a temporary folder; service sources are the fake
// above. Asynchronous calls are waited for in place, so every check sees a finished step.
class ImportWizardModelTest : public DaoTest
{
protected:
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString file = m_files.filePath(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(writeBytes(file, bytes));
        return file;
    }

    std::unique_ptr<ImportWizardModel> fileModel(const QString &file, std::optional<qint64> navigationFolder)
    {
        auto model = std::make_unique<ImportWizardModel>(std::make_shared<FileImportSource>(file), navigationFolder, helper());
        // The model is handed over only after the first load has ended, so its state already holds
        // either the rows or the error.
        QCoro::waitFor(model->load());
        return model;
    }

    static ImportWizardModel::RunResult run(ImportWizardModel &model)
    {
        // Waiting spins an event loop, so the timers that the cancel tests start can fire while
        // the import is still running.
        return QCoro::waitFor(model.runImport());
    }

    QTemporaryDir m_files;
};

TEST_F(ImportWizardModelTest, fileImportProposesTheMappingAndStoresIntoTheSelectedFolder)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const QString file = writeFile(QStringLiteral("lista.csv"),
                                   "E-mail;Nome;Cognome;Telefono;Note\r\nanna@x.it;Anna;Bianchi;06 1;vip\r\nbruno@x.it;Bruno;;;\r\n");
    const auto model = fileModel(file, folder);
    const ImportWizardState &s = model->state();
    EXPECT_FALSE(s.loading);
    // The keys are column positions. Column 4, Note, matches no contact field, so it has no entry,
    // though its title can still be asked for.
    EXPECT_EQ(s.mapping, (ImportColumnMap{{0, "EMAIL"}, {1, "NOME"}, {2, "COGNOME"}, {3, "TELEFONO"}}));
    EXPECT_EQ(s.targetFolderId, folder);
    // Three lines were read and the heading line does not count as data.
    EXPECT_EQ(model->dataRowCount(), 2);
    EXPECT_EQ(model->columnTitle(4), "Note");
    EXPECT_EQ(model->textFileExtension(), ".csv");
    ASSERT_TRUE(model->canStart());

    const ImportWizardModel::RunResult result = run(*model);
    EXPECT_EQ(result.outcome, ImportWizardModel::Outcome::completed);
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(contactsIn(id(folder)), 2);
    EXPECT_DOUBLE_EQ(model->state().fraction, 1.0);
    EXPECT_EQ(model->state().statusText, "bruno@x.it");
}

TEST_F(ImportWizardModelTest, startNeedsAnAddressColumnAndAUserFolder)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const QString file = writeFile(QStringLiteral("lista.txt"), "Nome\tCitta\nAnna\tRoma\n");
    // A system folder in the sidebar is no import target.
    const auto model = fileModel(file, DbHelper::newSubscriptionsFolderId);
    EXPECT_FALSE(model->state().targetFolderId);
    model->setTargetFolder(folder);
    EXPECT_FALSE(model->canStart()); // no column holds addresses
    // A mapped address column and a folder are enough to start; the values are not looked at here,
    // since this column holds Roma.
    model->setColumnKey(1, QStringLiteral("EMAIL"));
    EXPECT_TRUE(model->canStart());
    model->setColumnKey(1, std::nullopt);
    EXPECT_FALSE(model->isEmailMapped());
    // The run itself refuses as well and does not rely on the caller asking canStart first.
    // Nothing has begun, so the importing flag stays false.
    EXPECT_EQ(run(*model).outcome, ImportWizardModel::Outcome::failed);
    EXPECT_FALSE(model->state().importing);
}

TEST_F(ImportWizardModelTest, withoutHeadingsEveryColumnIsIgnoredAndTheFirstRowIsData)
{
    const QString file = writeFile(QStringLiteral("lista.csv"), "Email,Nome\na@x.it,Anna\n");
    const auto model = fileModel(file, std::nullopt);
    // A choice made by hand, there to show that switching the headings off clears it and switching
    // them on again brings back the proposal, NOME, and not this key.
    model->setColumnKey(1, QStringLiteral("COGNOME"));
    model->setFirstRowHoldsHeadings(false);
    EXPECT_TRUE(model->state().mapping.isEmpty());
    EXPECT_EQ(model->columnTitle(0), "Colonna 1");
    EXPECT_EQ(model->dataRowCount(), 2);
    model->setFirstRowHoldsHeadings(true);
    EXPECT_EQ(model->state().mapping, (ImportColumnMap{{0, "EMAIL"}, {1, "NOME"}}));
}

TEST_F(ImportWizardModelTest, customDelimiterReloadsOnlyOnceTyped)
{
    const QString file = writeFile(QStringLiteral("lista.txt"), "Email#Nome\na@x.it#Anna\n");
    const auto model = fileModel(file, std::nullopt);
    // The hash is not among the detected separators, so each line is read as one cell.
    EXPECT_EQ(model->columnCount(), 1);
    model->setCustomDelimiter(QString());
    // Choosing the custom delimiter while none has been typed must leave the rows as they were.
    QCoro::waitFor(model->chooseDelimiter(DelimiterChoice::custom));
    EXPECT_EQ(model->columnCount(), 1);
    model->setCustomDelimiter(QStringLiteral("#"));
    EXPECT_EQ(model->columnCount(), 1); // typing alone does not reload
    QCoro::waitFor(model->applyCustomDelimiter());
    EXPECT_EQ(model->state().rows, (ImportRows{{"Email", "Nome"}, {"a@x.it", "Anna"}}));
    // A fixed delimiter reloads at once. No line contains a comma, so the table falls back to one
    // column.
    QCoro::waitFor(model->chooseDelimiter(DelimiterChoice::comma));
    EXPECT_EQ(model->columnCount(), 1);
}

TEST_F(ImportWizardModelTest, unreadableFilesShowTheirErrorAndRetryReadsAgain)
{
    const QString missing = m_files.filePath(QStringLiteral("manca.csv"));
    // A failed load does not throw; it ends with loading switched off and the message in the
    // state.
    const auto model = fileModel(missing, std::nullopt);
    EXPECT_FALSE(model->state().loading);
    EXPECT_EQ(model->state().error, "File non trovato: " + missing);
    writeFile(QStringLiteral("manca.csv"), "Email\na@x.it\n");
    // The same model reads the file afresh, and success has to clear the earlier error.
    QCoro::waitFor(model->load());
    EXPECT_FALSE(model->state().error);
    EXPECT_EQ(model->dataRowCount(), 1);

    const auto ods = fileModel(writeFile(QStringLiteral("lista.ods"), "x"), std::nullopt);
    EXPECT_EQ(ods->state().error, "Formato non supportato per la lettura grezza: .ods");
}

TEST_F(ImportWizardModelTest, aDatabaseFailureIsShownWithTheRowsAlreadyStored)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    QByteArray csv = "Email\n";
    // Addresses run from c0 to c1599 and the trigger stops at c1550. For exactly one stored batch
    // that row must fall into the second, so the batch size has to be at most 1550 and above 775.
    // A change to the batch size may need other numbers here.
    for (int i = 0; i < 1600; ++i)
        csv += QStringLiteral("c%1@x.it\n").arg(i).toUtf8();
    const auto model = fileModel(writeFile(QStringLiteral("grande.csv"), csv), folder);
    // A trigger of the file, not of this connection: the batches are written through another.
    conn().execute(QStringLiteral("CREATE TRIGGER fail_insert BEFORE INSERT ON CO01_CONTATTI "
                                  "WHEN NEW.CO01_EMAIL = 'c1550@x.it' BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    const ImportWizardModel::RunResult result = run(*model);
    EXPECT_EQ(result.outcome, ImportWizardModel::Outcome::failed);
    EXPECT_EQ(model->state().runFailure, "disk I/O error");
    // The rows of the failing batch that came before c1550 do not count: a batch is stored as a
    // whole or not at all.
    EXPECT_EQ(model->state().storedBeforeFailure, DeduplicationService::batchSize);
    EXPECT_TRUE(model->state().importing); // the progress view stays, with the failure and a way out
    EXPECT_EQ(contactsIn(id(folder)), DeduplicationService::batchSize);
}

TEST_F(ImportWizardModelTest, cancelWhilePausedStoresNothingMore)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const auto model = fileModel(writeFile(QStringLiteral("lista.csv"), "Email\na@x.it\nb@x.it\n"), folder);
    // "Sospendi" after the first row, then "Chiudi".
    bool paused = false;
    // The signal comes again after the pause, so the flag makes sure that pause and cancel are
    // each requested once.
    QObject::connect(model.get(), &ImportWizardModel::changed, [&] {
        if (model->state().statusText == QLatin1String("a@x.it") && !paused) {
            paused = true;
            model->pause();
            // The cancel has to come from a timer, because the import is suspended by then and the
            // test is waiting inside run. Without it the wait would never end.
            QTimer::singleShot(20, model.get(), [&] { model->cancel(); });
        }
    });
    EXPECT_EQ(run(*model).outcome, ImportWizardModel::Outcome::cancelled);
    // The status text names a row before its batch is written, so even the row already shown is
    // not in the database.
    EXPECT_EQ(contactsIn(id(folder)), 0);
}

TEST_F(ImportWizardModelTest, serviceImportStoresEveryPageByTheFirstPagesKeys)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // The second page brings a key the first lacks and repeats an address under another name. The
    // columns are fixed by the first page, so the extra key must not disturb the import.
    auto service = std::make_shared<FakeService>(
        QList<QList<OrderedFields>>{{record("a@x.it", "Anna")}, {record("b@x.it", "Bruno", "RUOLO"), record("a@x.it", "Altra")}},
        QStringLiteral("pipedrive"));
    ImportWizardModel model(service, folder, helper());
    QCoro::waitFor(model.load());
    // The keys of the first page serve as the heading row, and only that page is shown before the
    // run.
    EXPECT_EQ(model.state().rows, (ImportRows{{"EMAIL", "NOME"}, {"a@x.it", "Anna"}}));
    EXPECT_EQ(model.source().estimatedTotal(), 42);
    // The spy must be in place before the run, as it records only signals sent after it was
    // created.
    QSignalSpy pages(&model, &ImportWizardModel::pageStored);
    const ImportWizardModel::RunResult result = run(model);
    EXPECT_EQ(result.outcome, ImportWizardModel::Outcome::completed);
    EXPECT_EQ(result.imported, 2); // the repeated address is skipped by the default strategy
    EXPECT_EQ(service->requestedPageSize, 500);
    EXPECT_EQ(pages.size(), 2);
    EXPECT_EQ(model.state().fraction, -1); // the service reported no fraction
    EXPECT_EQ(contactsIn(id(folder)), 2);
}

TEST_F(ImportWizardModelTest, pausedServiceImportHoldsTheNextPageAndCancelDropsIt)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    auto service = std::make_shared<FakeService>(QList<QList<OrderedFields>>{{record("a@x.it", "Anna")}, {record("b@x.it", "Bruno")}},
                                                 QStringLiteral("shopify"));
    ImportWizardModel model(service, folder, helper());
    QCoro::waitFor(model.load());
    // Pausing on the signal of the first page leaves the second one waiting in the service's
    // callback; the cancel 30 ms later releases the wait and drops that page.
    QObject::connect(&model, &ImportWizardModel::pageStored, [&] {
        model.pause();
        QTimer::singleShot(30, &model, [&] { model.cancel(); });
    });
    EXPECT_EQ(run(model).outcome, ImportWizardModel::Outcome::cancelled);
    EXPECT_EQ(service->requestedPageSize, 250);
    // Cancelling takes nothing back: the first page was stored before the pause and stays.
    EXPECT_EQ(contactsIn(id(folder)), 1);
}

TEST_F(ImportWizardModelTest, failedServiceFetchReturnsToTheErrorView)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    auto service = std::make_shared<FakeService>(QList<QList<OrderedFields>>{{record("a@x.it", "Anna")}}, QStringLiteral("hubspot"),
                                                 ServiceImportSource::FetchResult{false, QStringLiteral("HubSpot: 401")});
    ImportWizardModel model(service, folder, helper());
    QCoro::waitFor(model.load());
    EXPECT_EQ(run(model).outcome, ImportWizardModel::Outcome::failed);
    EXPECT_EQ(service->requestedPageSize, 100);
    // Unlike a database failure, which keeps the progress view, a failed fetch ends the importing
    // state and puts the service's own message in the error that a load also uses.
    EXPECT_FALSE(model.state().importing);
    EXPECT_EQ(model.state().error, "HubSpot: 401");
    EXPECT_EQ(contactsIn(id(folder)), 1); // pages stored before the failure stay
    // Loading again is the way out of the error view: it clears the message and shows the first
    // page's rows once more.
    QCoro::waitFor(model.load());
    EXPECT_FALSE(model.state().error);
    EXPECT_EQ(model.dataRowCount(), 1);
}

}
