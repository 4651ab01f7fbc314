// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/folder_dao.h"
#include "core/database/daos/integration_dao.h"
#include "core/foundation/app_path_service.h"
#include "core/integrations/integration_import_source.h"
#include "core/integrations/integration_service.h"
#include "core/net/http_client.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/integrations_notifier.h"
#include "core/state/navigation_notifier.h"
#include "support/http_peer.h"
#include "support/open_dialog.h"
#include "ui/widgets/answering_prompts.h"
#include "ui/import_export/import_source_selector_dialog.h"
#include "ui/import_export/import_wizard_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The selector over a fresh database, driven through its controls; the services it talks to
// are played by a local HTTP server.
class ImportSourceSelectorTest : public ::testing::Test
{
protected:
    // The connection is closed before its file is removed, and the next access opens a new
    // database. The deletes clear rows that it may start with, while folders with an id of zero or
    // less stay. The integrations are loaded last, so the provider's list matches the emptied
    // table.
    ImportSourceSelectorTest()
    {
        DbHelper::instance().close();
        QFile::remove(AppPathService::getDatabasePath());
        db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
        db().execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));
        db().execute(QStringLiteral("DELETE FROM IT01_INTEGRAZIONI"));
        scope.read(integrationsProvider).loadIntegrations();
    }
    ~ImportSourceSelectorTest() override { DbHelper::instance().close(); }

    DbConnection &db() { return DbHelper::instance().database(); }

    // Builds a selector on the shared provider and prompts, so a test can change the prompt
    // answers while the dialog is open. The caller owns the dialog, and it has to go before the
    // fixture does.
    std::unique_ptr<ImportSourceSelectorDialog> selector()
    {
        IntegrationEndpoints endpoints;
        // The cap keeps a request that gets no answer from holding the test for longer than about
        // five seconds.
        endpoints.timeoutCapMs = 5000;
        auto dialog = std::make_unique<ImportSourceSelectorDialog>(std::make_shared<IntegrationService>(client, endpoints),
                                                                   scope.read(integrationsProvider), prompts);
        // isVisible() is false for every child of a hidden window, so the visibility checks need
        // the dialog to be shown.
        dialog->show();
        return dialog;
    }

    // Picks an entry by its data as a user would. If the data is missing, the ASSERT ends this
    // helper but not the calling test.
    static void choose(QComboBox *combo, const QVariant &data)
    {
        const int index = combo->findData(data);
        ASSERT_GE(index, 0) << data.toString().toStdString();
        combo->setCurrentIndex(index);
        // Setting the index in code does not emit activated, which QComboBox keeps for choices by
        // the user, so it is emitted by hand.
        Q_EMIT combo->activated(index);
    }

    // Runs the event loop until the task has ended, so the checks that follow see the final state
    // of the dialog.
    static void run(QCoro::Task<> task)
    {
        QCoro::waitFor(std::move(task));
    }

    // Reads the table through the DAO rather than the provider, so the checks see what was really
    // saved.
    QList<IntegrationModel> stored() { return IntegrationDao().getAllIntegrations(); }

    QString shop() const { return peer.url().toString(); }

    ProviderScope scope;
    AnsweringPrompts prompts;
    HttpPeer peer;
    HttpClient client;
};

}

TEST_F(ImportSourceSelectorTest, opensOnTheFileSourceAndStaysWhenTheFileChoiceIsCancelled)
{
    const auto dialog = selector();
    EXPECT_EQ(dialog->sourceCombo()->count(), 15);
    EXPECT_EQ(dialog->selectedSource(), QStringLiteral("file"));
    EXPECT_TRUE(dialog->fileInfo()->isVisible());
    EXPECT_FALSE(dialog->connectionBox()->isVisible());
    EXPECT_FALSE(dialog->savedConnectionsRow()->isVisible());
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Seleziona File dal PC"));

    // An empty answer plays a cancelled file dialog: the selector stays open and no file is
    // recorded.
    prompts.openAnswer.reset();
    run(dialog->chooseFile());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->chosenFile().has_value());

    // The test does not create this file. What counts is that the path is handed on and the dialog
    // is accepted.
    prompts.openAnswer = QStringLiteral("/tmp/lista.csv");
    run(dialog->chooseFile());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->chosenFile(), QStringLiteral("/tmp/lista.csv"));
}

// Each service's form shows its own fields, and a new connection is named after the service.
TEST_F(ImportSourceSelectorTest, eachServiceShowsItsOwnForm)
{
    const auto dialog = selector();
    struct Row { const char *key; bool url; bool secret; bool advanced; const char *name; };
    // The flags say which fields each form shows. Odoo has all of them, and its advanced section
    // brings the extra database field; HubSpot needs neither an address nor a secret.
    const Row rows[] = {
        {"woocommerce", true, true, false, "WooCommerce 1"},
        {"hubspot", false, false, false, "HubSpot 1"},
        {"odoo", true, true, true, "Odoo (ERP & CRM) 1"},
        {"danea", true, false, false, "Danea Easyfatt 1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        // One dialog goes through all the rows, so this also checks that changing the service
        // hides the fields of the previous one.
        choose(dialog->sourceCombo(), QString::fromLatin1(row.key));
        EXPECT_FALSE(dialog->fileInfo()->isVisible());
        EXPECT_TRUE(dialog->connectionBox()->isVisible());
        EXPECT_FALSE(dialog->savedConnectionsRow()->isVisible());
        EXPECT_EQ(dialog->urlField()->isVisible(), row.url);
        EXPECT_EQ(dialog->secretField()->isVisible(), row.secret);
        EXPECT_EQ(dialog->advancedSection()->isVisible(), row.advanced);
        // customField returns null when the current form has no field of that name, so the pointer
        // itself is the answer.
        EXPECT_EQ(dialog->customField(QStringLiteral("database")) != nullptr, row.advanced);
        EXPECT_EQ(dialog->nameField()->text(), QString::fromUtf8(row.name));
        EXPECT_TRUE(dialog->urlField()->text().isEmpty());
        EXPECT_EQ(dialog->keyField()->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(dialog->deleteButton()->isVisible());
        EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Continua"));
    }
}

// Saving selects the connection (so it can be deleted), lists it, and says so; saving it
// again keeps when it was made and when it last fetched.
TEST_F(ImportSourceSelectorTest, savingKeepsTheConnectionsHistory)
{
    const auto dialog = selector();
    choose(dialog->sourceCombo(), QStringLiteral("woocommerce"));
    // A blank name and an address with spaces around it test the clean-up done on saving: the name
    // falls back to the service's and the address is trimmed.
    dialog->nameField()->clear();
    dialog->urlField()->setText(QStringLiteral("  https://shop.it "));
    dialog->keyField()->setText(QStringLiteral("ck_1"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    QList<IntegrationModel> rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].nomeConnessione, QStringLiteral("WooCommerce")); // a blank name takes the service's
    EXPECT_EQ(rows[0].urlEndpoint, QStringLiteral("https://shop.it"));
    // The new row's id becomes the selected connection. The second save further down depends on it
    // to update this row instead of adding another.
    EXPECT_EQ(dialog->selectedConnection(), rows[0].id);
    EXPECT_TRUE(dialog->deleteButton()->isVisible());
    EXPECT_TRUE(dialog->savedConnectionsRow()->isVisible());
    // One entry stands for no saved connection and comes first, so the saved one is at index 1.
    EXPECT_EQ(dialog->connectionCombo()->count(), 2);
    EXPECT_EQ(dialog->statusText()->text(), QStringLiteral("Connessione \"WooCommerce\" salvata nel database!"));

    // Old fixed dates are written straight into the table. A save that made them anew would leave
    // other values, which the checks below would notice.
    db().execute(QStringLiteral("UPDATE IT01_INTEGRAZIONI SET IT01_DATA_CREAZIONE = '2020-01-01T00:00:00.000', "
                                "IT01_DATA_ULTIMA_SINC = '2024-02-03T10:00:00.000'"));
    // The update went past the provider, so it has to reload before the dialog's list can show the
    // new date. The label uses the date without the time.
    scope.read(integrationsProvider).loadIntegrations();
    EXPECT_EQ(dialog->connectionCombo()->itemText(1), QStringLiteral("WooCommerce (Ultima sinc: 2024-02-03)"));
    dialog->nameField()->setText(QStringLiteral("Negozio"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    rows = stored();
    // Still one row: saving under a new name changed the selected connection instead of inserting
    // a second.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].nomeConnessione, QStringLiteral("Negozio"));
    EXPECT_EQ(rows[0].dataCreazione, QStringLiteral("2020-01-01T00:00:00.000"));
    EXPECT_EQ(rows[0].dataUltimaSinc, QStringLiteral("2024-02-03T10:00:00.000"));

    // Deleting takes the form back to a new connection: nothing is selected, the row of saved
    // connections is hidden and the suggested name returns.
    QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(dialog->selectedConnection().has_value());
    EXPECT_FALSE(dialog->savedConnectionsRow()->isVisible());
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("WooCommerce 1"));
}

TEST_F(ImportSourceSelectorTest, aSavedOdooConnectionFillsItsDatabaseField)
{
    IntegrationDao dao;
    // Two saved connections differ in their extra configuration: one is JSON with a database entry
    // and an unrelated key, the other is not JSON at all.
    for (const auto &[name, extra] : {std::pair{QStringLiteral("json"), QStringLiteral(R"({"database":"x","other":1})")},
                                      std::pair{QStringLiteral("text"), QStringLiteral("not json")}}) {
        IntegrationModel model;
        model.tipo = QStringLiteral("odoo");
        model.nomeConnessione = name;
        model.apiKey = QStringLiteral("user@x.it");
        model.extraConfig = extra;
        model.dataCreazione = model.dataModifica = QStringLiteral("2024-01-01T00:00:00.000");
        dao.insertIntegration(model);
    }
    // The rows were inserted through the DAO, so the provider is reloaded before the dialog is
    // built on it.
    scope.read(integrationsProvider).loadIntegrations();
    const auto dialog = selector();
    choose(dialog->sourceCombo(), QStringLiteral("odoo"));
    ASSERT_TRUE(dialog->savedConnectionsRow()->isVisible());
    // The JSON connection fills the database field with x. The unreadable one leaves it empty but
    // still fills the key field, so bad extra data does not stop the rest from loading.
    for (const auto &[name, database] : {std::pair{"json", "x"}, std::pair{"text", ""}}) {
        SCOPED_TRACE(name);
        const int index = dialog->connectionCombo()->findText(QString::fromLatin1(name));
        // Index 0 is the entry for no saved connection and -1 means not found, so a real
        // connection must be above 0.
        ASSERT_GT(index, 0);
        choose(dialog->connectionCombo(), dialog->connectionCombo()->itemData(index));
        EXPECT_EQ(dialog->keyField()->text(), QStringLiteral("user@x.it"));
        EXPECT_EQ(dialog->customField(QStringLiteral("database"))->text(), QString::fromLatin1(database));
    }
    // An empty QVariant is the data of the first entry. Choosing it drops the selection and clears
    // the fields that the saved connection had filled.
    choose(dialog->connectionCombo(), QVariant());
    EXPECT_FALSE(dialog->selectedConnection().has_value());
    EXPECT_TRUE(dialog->keyField()->text().isEmpty());
}

TEST_F(ImportSourceSelectorTest, theTestShowsTheServicesVerdictAndSavesNothing)
{
    // The peer gives the same 403 to every request, whatever path the connection test asks for.
    peer.setHandler([](const HttpPeer::Recorded &) { return HttpPeer::Reply{403, "forbidden", "text/plain"}; });
    const auto dialog = selector();
    choose(dialog->sourceCombo(), QStringLiteral("prestashop"));
    dialog->urlField()->setText(shop());
    run(dialog->testCurrentConnection());
    EXPECT_TRUE(dialog->statusBanner()->isVisible());
    // The message joins the service's name, the HTTP status and the body of the reply.
    EXPECT_EQ(dialog->statusText()->text(), QStringLiteral("Errore PrestaShop (HTTP 403): forbidden"));
    // The button has to be usable again after a failed test, so the user can correct the form and
    // retry.
    EXPECT_TRUE(dialog->testButton()->isEnabled());
    EXPECT_TRUE(stored().isEmpty());
}

// "Continua" saves a new connection before fetching; a failure or an empty first page keeps it
// saved and selected, without a last fetch, and says why.
TEST_F(ImportSourceSelectorTest, aFailedFirstPageKeepsTheConnectionAndSaysWhy)
{
    struct Row { int status; const char *body; const char *banner; };
    // The first row is a refusal, whose body is quoted in the message. The second is a successful
    // reply with two customers, one with an empty email and one with none. Neither can be
    // imported, so the page counts as empty.
    const Row rows[] = {
        {401, R"({"code":"unauthorized"})", R"(Errore PrestaShop HTTP 401: {"code":"unauthorized"})"},
        {200, R"({"customers":[{"email":""},{"firstname":"Senza"}]})", "Nessun contatto o cliente trovato sulla piattaforma."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.banner);
        // Removes the connection saved by the previous row; otherwise the check for exactly one
        // saved connection would fail on the second pass.
        db().execute(QStringLiteral("DELETE FROM IT01_INTEGRAZIONI"));
        scope.read(integrationsProvider).loadIntegrations();
        // The row is captured by value because the peer keeps the handler beyond this pass of the
        // loop.
        peer.setHandler([row](const HttpPeer::Recorded &) { return HttpPeer::Reply{row.status, row.body}; });
        const auto dialog = selector();
        choose(dialog->sourceCombo(), QStringLiteral("prestashop"));
        dialog->urlField()->setText(shop());
        run(dialog->startApiImport());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->statusText()->text(), QString::fromUtf8(row.banner));
        const QList<IntegrationModel> saved = stored();
        ASSERT_EQ(saved.size(), 1);
        // The failed connection stays selected, so its id is at hand for another attempt.
        EXPECT_EQ(dialog->selectedConnection(), saved[0].id);
        // No fetch succeeded, so there is no date of a last one. The wizard test below shows the
        // opposite case.
        EXPECT_FALSE(saved[0].dataUltimaSinc.has_value());
        EXPECT_TRUE(dialog->actionButton()->isEnabled());
    }
}

// A user imports a shop's customers into a folder that already holds one of them: the selector
// fetches the first page, the wizard maps the columns, and the run reads every page again,
// skipping the duplicate.
TEST_F(ImportSourceSelectorTest, aShopsCustomersReachAFolderThroughTheWizard)
{
    FolderModel folder;
    folder.nome = QStringLiteral("Clienti");
    folder.icona = QStringLiteral("folder");
    const qint64 folderId = FolderDao().insertFolder(folder);
    // The stored name differs from the one the shop sends, so the end of the test can tell a
    // skipped duplicate from an overwritten one.
    db().execute(QStringLiteral("INSERT INTO CO01_CONTATTI (CO01_EMAIL, CO01_NOME, CO01_ID_CARTELLA_CA01) VALUES (?, ?, ?)"),
                 {QStringLiteral("anna@shop.it"), QStringLiteral("Anna vecchia"), qlonglong(folderId)});
    scope.read(foldersProvider).refreshFolders();
    // Selecting the folder in the navigation is what the wizard's folder list is later expected to
    // start from.
    scope.read(navigationProvider).selectFolder(folderId);

    peer.setHandler([](const HttpPeer::Recorded &request) {
        HttpPeer::Reply reply{200, "[]"};
        // The shop announces its paging in these headers: two pages and three customers in all.
        reply.headers = {{"X-WP-TotalPages", "2"}, {"X-WP-Total", "3"}};
        // The trailing ampersand keeps this from matching page=10 or per_page=100. A request for a
        // page other than 1 or 2 gets the empty list set above.
        if (request.query.find("page=1&") != std::string::npos)
            reply.body = R"([{"email":"anna@shop.it","first_name":"Anna"},{"email":"bruno@shop.it","first_name":"Bruno"}])";
        else if (request.query.find("page=2&") != std::string::npos)
            reply.body = R"([{"email":"carla@shop.it","first_name":"Carla"}])";
        return reply;
    });

    bool done = false;
    // The lambda captures nothing because its closure is gone after this statement while the
    // coroutine is still suspended. The containers are copied into the coroutine; prompts and done
    // are references, so both must live until it ends.
    [](ImportContainers containers, AnsweringPrompts &prompts, bool &done) -> QCoro::Task<> {
        auto connections = std::make_shared<IntegrationService>(HttpClient::shared());
        co_await importContactsFromFile(containers, std::move(connections), prompts, nullptr);
        done = true;
    }({scope.read(navigationProvider), scope.read(foldersProvider), scope.read(contactsProvider),
       &scope.read(integrationsProvider)},
      prompts, done);

    // The import runs up to the open selector and waits there, so the test can now operate the
    // dialog.
    auto *dialog = waitForOpenDialog<ImportSourceSelectorDialog>();
    ASSERT_NE(dialog, nullptr);
    choose(dialog->sourceCombo(), QStringLiteral("woocommerce"));
    dialog->urlField()->setText(shop());
    dialog->keyField()->setText(QStringLiteral("ck_1"));
    dialog->secretField()->setText(QStringLiteral("cs_1"));
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);

    ImportWizardDialog *wizard = nullptr;
    // The click saves the connection and fetches the first page before the wizard appears, so the
    // test polls. Leaving page 0 shows that the wizard has moved past its first page.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        wizard = qobject_cast<ImportWizardDialog *>(QApplication::activeModalWidget());
        return wizard && wizard->pages()->currentIndex() != 0;
    }));
    const QList<IntegrationModel> saved = stored();
    ASSERT_EQ(saved.size(), 1);
    // A first page with contacts records the time of the fetch, unlike the failed attempts in the
    // test above.
    EXPECT_TRUE(saved[0].dataUltimaSinc.has_value());
    EXPECT_EQ(wizard->folderCombo()->currentData().toLongLong(), folderId);
    ASSERT_TRUE(wizard->startButton()->isEnabled());
    QTest::mouseClick(wizard->startButton(), Qt::LeftButton);
    // The flag is set after the whole import flow has returned, so the database and the prompts
    // can be read from here on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));

    const auto emails = db().rawQuery(QStringLiteral("SELECT CO01_EMAIL, CO01_NOME FROM CO01_CONTATTI ORDER BY CO01_EMAIL"));
    // Sorted by email the rows are anna, bruno and carla: one was there before and two are new.
    // Anna keeps her old name because the duplicate was skipped, and Carla shows that the second
    // page was read.
    ASSERT_EQ(emails.size(), 3);
    EXPECT_EQ(emails[0].value(QStringLiteral("CO01_NOME")).toString(), QStringLiteral("Anna vecchia"));
    EXPECT_EQ(emails[2].value(QStringLiteral("CO01_EMAIL")).toString(), QStringLiteral("carla@shop.it"));
    ASSERT_EQ(prompts.informed.size(), 1);
    EXPECT_EQ(prompts.informed.first().title, QStringLiteral("Importazione Completata"));
    // The preview's page and the run's two pages.
    EXPECT_EQ(peer.requests().size(), 3u);
}
