// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/folder_dao.h"
#include "core/foundation/app_path_service.h"
#include "core/integrations/integration_service.h"
#include "core/net/http_client.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "ui/widgets/answering_prompts.h"
#include "ui/import_export/import_preview_model.h"
#include "ui/import_export/import_mapping_strip.h"
#include "ui/import_export/import_progress_view.h"
#include "ui/import_export/import_source_selector_dialog.h"
#include "ui/import_export/import_wizard_dialog.h"
#include "support/open_dialog.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The wizard driven like a user: a file chosen through the prompts, the dialog found on screen,
// its controls clicked. Every test starts on a fresh database with one user folder.
class ImportWizardDialogTest : public ::testing::Test
{
protected:
    ImportWizardDialogTest()
    {
        DbHelper::instance().close();
        QFile::remove(AppPathService::getDatabasePath());
        db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
        db().execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));
        FolderModel folder;
        folder.nome = QStringLiteral("Clienti");
        folder.icona = QStringLiteral("folder");
        folderId = FolderDao().insertFolder(folder);
        scope.read(foldersProvider).refreshFolders();
    }
    ~ImportWizardDialogTest() override { DbHelper::instance().close(); }

    DbConnection &db() { return DbHelper::instance().database(); }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Starts the import flow on `path` and waits for the wizard to show its main (or error) view.
    ImportWizardDialog *open(const QString &path)
    {
        prompts.openAnswer = path;
        done = false;
        run([this]() -> QCoro::Task<> {
            auto connections = std::make_shared<IntegrationService>(HttpClient::shared());
            co_await importContactsFromFile({scope.read(navigationProvider), scope.read(foldersProvider),
                                             scope.read(contactsProvider)},
                                            std::move(connections), prompts, nullptr);
            done = true;
        });
        // The source selector comes first, on the file source.
        auto *selector = waitForOpenDialog<ImportSourceSelectorDialog>();
        EXPECT_NE(selector, nullptr);
        if (!selector)
            return nullptr;
        QTest::mouseClick(selector->actionButton(), Qt::LeftButton);
        ImportWizardDialog *dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dialog = qobject_cast<ImportWizardDialog *>(QApplication::activeModalWidget());
            return dialog && dialog->pages()->currentIndex() != 0;
        }));
        return dialog;
    }

    static void run(std::function<QCoro::Task<>()> flow)
    {
        [](std::function<QCoro::Task<>()> f) -> QCoro::Task<> { co_await f(); }(std::move(flow));
    }

    static void choose(QComboBox *combo, const QVariant &data)
    {
        const int index = combo->findData(data);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }

    static QStringList proposed(ImportWizardDialog &dialog)
    {
        QStringList keys;
        for (int column = 0; dialog.mappingStrip()->comboAt(column); ++column)
            keys << dialog.mappingStrip()->comboAt(column)->currentData().toString();
        return keys;
    }

    qint64 stored() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")).toLongLong(); }

    QTemporaryDir dir;
    ProviderScope scope;
    AnsweringPrompts prompts;
    qint64 folderId = 0;
    bool done = false;
};

}

// From the file to the completion message: the headings are mapped without user action, the
// cells keep their text (a postcode with a leading zero), the folder is chosen, and the import
// stores the rows and announces how many.
TEST_F(ImportWizardDialogTest, aUserImportsACsvFileFromChoiceToSummary)
{
    const QString path = file(QStringLiteral("clienti.csv"), QByteArray("E-mail;Nome;Cognome;Telefono;CAP;Note\n"
                                                                        "mario@rossi.it;Mario;Rossi;06 123;00184;vip\n"
                                                                        "anna@verdi.it;Anna;Verdi;;20121;\n"));
    ImportWizardDialog *dialog = open(path);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("clienti.csv"));
    EXPECT_EQ(dialog->subtitle()->text(), QStringLiteral("Trovate 3 righe nel file (2 contatti stimati da importare)"));
    EXPECT_EQ(proposed(*dialog), (QStringList{QStringLiteral("EMAIL"), QStringLiteral("NOME"), QStringLiteral("COGNOME"),
                                              QStringLiteral("TELEFONO"), QStringLiteral("CAP"), QString()}));
    EXPECT_TRUE(dialog->textOptions()->isVisible());
    QAbstractItemModelTester tester(dialog->previewModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(dialog->previewModel()->rowCount(), 2);
    EXPECT_EQ(dialog->previewModel()->index(0, 4).data().toString(), QStringLiteral("00184"));

    // No folder is selected in the sidebar: the import waits for one.
    EXPECT_FALSE(dialog->startButton()->isEnabled());
    EXPECT_FALSE(dialog->emailWarning()->isVisible());
    choose(dialog->folderCombo(), qlonglong(folderId));
    ASSERT_TRUE(dialog->startButton()->isEnabled());
    QTest::mouseClick(dialog->startButton(), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    ASSERT_EQ(prompts.informed.size(), 1);
    EXPECT_EQ(prompts.informed.first().title, QStringLiteral("Importazione Completata"));
    EXPECT_EQ(prompts.informed.first().text, QStringLiteral("Importati con successo 2 contatti nella rubrica."));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CO01_CAP FROM CO01_CONTATTI WHERE CO01_EMAIL = 'mario@rossi.it'"
                                         " AND CO01_ID_CARTELLA_CA01 = ?"),
                          {folderId})
                  .toString(),
              QStringLiteral("00184"));
    EXPECT_EQ(stored(), 2);
}

// Without headings every column starts ignored under "Colonna n", the first row counts as data
// and nothing can start until a column is mapped to the address; mapping it by hand does.
TEST_F(ImportWizardDialogTest, withoutHeadingsColumnsStartIgnoredAndTheAddressMustBeMapped)
{
    scope.read(navigationProvider).selectFolder(folderId);
    ImportWizardDialog *dialog = open(file(QStringLiteral("lista.csv"), QByteArray("email,nome\na@b.it,A\n")));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->folderCombo()->currentData().toLongLong(), folderId) << "the sidebar's folder is preselected";
    EXPECT_TRUE(dialog->startButton()->isEnabled());

    dialog->headingsCheck()->click();
    EXPECT_EQ(proposed(*dialog), (QStringList{QString(), QString()}));
    EXPECT_EQ(dialog->subtitle()->text(), QStringLiteral("Trovate 2 righe nel file (2 contatti stimati da importare)"));
    EXPECT_EQ(dialog->previewModel()->rowCount(), 2);
    EXPECT_TRUE(dialog->emailWarning()->isVisible());
    EXPECT_FALSE(dialog->startButton()->isEnabled());
    EXPECT_EQ(dialog->mappingStrip()->titleAt(1), QStringLiteral("Colonna 2"));

    choose(dialog->mappingStrip()->comboAt(0), QStringLiteral("EMAIL"));
    EXPECT_FALSE(dialog->emailWarning()->isVisible());
    EXPECT_TRUE(dialog->startButton()->isEnabled());
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    EXPECT_TRUE(prompts.informed.isEmpty());
    EXPECT_EQ(stored(), 0);
}

// A text file offers the custom delimiter: chosen while its field is empty it reloads nothing;
// a typed symbol and Enter (or the refresh button) read the file again with it.
TEST_F(ImportWizardDialogTest, aCustomDelimiterReloadsOnlyOnceItHoldsASymbol)
{
    ImportWizardDialog *dialog = open(file(QStringLiteral("lista.txt"), QByteArray("email|nome\na@b.it|Anna\n")));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->previewModel()->columnCount(), 1);
    EXPECT_FALSE(dialog->customDelimiterField()->isVisible());

    dialog->customDelimiterField()->clear();
    Q_EMIT dialog->customDelimiterField()->textEdited(QString());
    choose(dialog->delimiterCombo(), int(DelimiterChoice::custom));
    EXPECT_TRUE(dialog->customDelimiterField()->isVisible());
    EXPECT_TRUE(dialog->refreshButton()->isVisible());
    EXPECT_EQ(dialog->pages()->currentIndex(), 2) << "an empty symbol reloads nothing";

    QTest::keyClicks(dialog->customDelimiterField(), QStringLiteral("|"));
    QTest::keyClick(dialog->customDelimiterField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->previewModel()->columnCount() == 2; }));
    EXPECT_EQ(proposed(*dialog), (QStringList{QStringLiteral("EMAIL"), QStringLiteral("NOME")}));
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
}

// A file that cannot be read shows the reader's text and "Riprova", which reads it again.
TEST_F(ImportWizardDialogTest, anUnreadableFileShowsItsErrorAndRetryReadsItAgain)
{
    const QString path = dir.filePath(QStringLiteral("manca.csv"));
    ImportWizardDialog *dialog = open(path);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->pages()->currentIndex(), 1);
    EXPECT_EQ(dialog->errorText()->text(), QStringLiteral("File non trovato: ") + path);

    file(QStringLiteral("manca.csv"), QByteArray("email\na@b.it\n"));
    dialog->retryButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->pages()->currentIndex() == 2; }));
    EXPECT_EQ(dialog->previewModel()->rowCount(), 1);
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
}

// Paused before its first row, the run shows the paused view; Escape does not close the
// wizard, "Chiudi" does, nothing is stored and no completion is announced.
TEST_F(ImportWizardDialogTest, aPausedImportIgnoresEscapeAndCloseStoresNothing)
{
    QByteArray rows("email\n");
    for (int i = 0; i < 3000; ++i)
        rows += QByteArray("c") + QByteArray::number(i) + "@x.it\n";
    scope.read(navigationProvider).selectFolder(folderId);
    ImportWizardDialog *dialog = open(file(QStringLiteral("molti.csv"), rows));
    ASSERT_NE(dialog, nullptr);
    dialog->start();
    ImportProgressView *progress = dialog->progressView();
    ASSERT_EQ(dialog->pages()->currentWidget(), progress);
    progress->pauseButton()->click();
    EXPECT_TRUE(progress->resumeButton()->isVisibleTo(dialog));
    EXPECT_TRUE(progress->closeButton()->isVisibleTo(dialog));
    EXPECT_FALSE(progress->pauseButton()->isVisibleTo(dialog));
    EXPECT_EQ(progress->statusLine()->text(), QStringLiteral("In attesa di ripresa..."));

    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    progress->closeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    EXPECT_TRUE(prompts.informed.isEmpty());
    EXPECT_EQ(stored(), 0);
}

// A database failure in the middle of a run no longer leaves the progress open for ever: the
// wizard says what happened and how many contacts the committed batch holds, and lets the user
// close.
TEST_F(ImportWizardDialogTest, aDatabaseFailureDuringTheRunIsShownWithWhatWasStored)
{
    QByteArray rows("email\n");
    for (int i = 0; i < 2000; ++i)
        rows += QByteArray("c") + QByteArray::number(i) + "@x.it\n";
    db().execute(QStringLiteral("CREATE TRIGGER full_disk BEFORE INSERT ON CO01_CONTATTI"
                                " WHEN (SELECT COUNT(*) FROM CO01_CONTATTI) >= 1500"
                                " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    scope.read(navigationProvider).selectFolder(folderId);
    ImportWizardDialog *dialog = open(file(QStringLiteral("molti.csv"), rows));
    ASSERT_NE(dialog, nullptr);
    dialog->start();
    ImportProgressView *progress = dialog->progressView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->closeButton()->isVisibleTo(dialog); }));
    EXPECT_NE(progress->statusLine()->text().indexOf(QStringLiteral("database or disk is full")), -1);
    EXPECT_EQ(progress->counterLine()->text(), QStringLiteral("1500 contatti sono stati salvati prima dell'errore."));
    EXPECT_FALSE(progress->pauseButton()->isVisibleTo(dialog));
    progress->closeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    EXPECT_TRUE(prompts.informed.isEmpty());
    EXPECT_EQ(stored(), 1500);
}

// The heading strip stands above the body with room for its drop-downs and titles; it cannot
// scroll by itself: it follows the body's horizontal offset.
TEST_F(ImportWizardDialogTest, theHeadingStripFollowsThePreviewsHorizontalScrolling)
{
    QByteArray heading, row;
    for (int column = 0; column < 30; ++column) {
        heading += (column ? "," : "") + QByteArray("campo") + QByteArray::number(column);
        row += (column ? "," : "") + QByteArray("valore") + QByteArray::number(column);
    }
    ImportWizardDialog *dialog = open(file(QStringLiteral("larga.csv"), heading + "\n" + row + "\n"));
    ASSERT_NE(dialog, nullptr);
    // On screen above the body, tall enough for a drop-down over a title.
    ImportMappingStrip *strip = dialog->mappingStrip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->comboAt(0)->isVisible() && strip->titleAt(0) == QStringLiteral("campo0"); }));
    QWidget *cell = strip->comboAt(0)->parentWidget();
    EXPECT_TRUE(strip->rect().contains(QRect(cell->mapTo(strip, QPoint()), cell->size())));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return dialog->previewTable()->mapTo(dialog, QPoint()).y() >= strip->mapTo(dialog, QPoint(0, strip->height())).y();
    }));
    QScrollBar *bar = dialog->previewTable()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int margin = strip->comboAt(0)->mapTo(strip, QPoint()).x() + bar->value();
    bar->setValue(bar->maximum());
    EXPECT_EQ(strip->comboAt(0)->mapTo(strip, QPoint()).x(), margin - bar->maximum());
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
}
