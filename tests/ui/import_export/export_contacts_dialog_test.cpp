// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/contact_dao.h"
#include "core/database/daos/folder_dao.h"
#include "core/foundation/app_path_service.h"
#include "core/import_export/stored_export_contacts.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "ui/widgets/answering_prompts.h"
#include "ui/import_export/export_contacts_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A fresh database with the folders a test names; the dialog reads the containers of its own
// scope, as the window's would be.
class ExportContactsDialogTest : public ::testing::Test
{
protected:
    ExportContactsDialogTest()
    {
        DbHelper::instance().close();
        QFile::remove(AppPathService::getDatabasePath());
        DbHelper::instance().database().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
        DbHelper::instance().database().execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));
    }
    ~ExportContactsDialogTest() override { DbHelper::instance().close(); }

    qint64 addFolder(const QString &name)
    {
        FolderModel folder;
        folder.nome = name;
        folder.icona = QStringLiteral("folder");
        const qint64 id = FolderDao().insertFolder(folder);
        scope.read(foldersProvider).refreshFolders();
        return id;
    }

    qint64 addContact(std::optional<qint64> folder, const QString &email, bool selected = false)
    {
        ContactModel c;
        c.idCartella = folder;
        c.email = email;
        c.selezionato = selected;
        return ContactDao().insertContact(c);
    }

    ExportContactsDialog::Containers containers()
    {
        return {scope.read(navigationProvider), scope.read(foldersProvider), scope.read(contactsProvider)};
    }

    // The whole export with the dialog answered by `choose`; waits for the flow to end.
    void exportWith(const std::function<void(ExportContactsDialog &)> &choose)
    {
        bool done = false;
        [](ExportContactsDialog::Containers c, ExportContactSource &source, DialogPrompts &p, bool &end) -> QCoro::Task<> {
            co_await exportContacts(c, source, p, nullptr);
            end = true;
        }(containers(), source, prompts, done);
        ExportContactsDialog *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = qobject_cast<ExportContactsDialog *>(QApplication::activeModalWidget())); }));
        choose(*dialog);
        dialog->exportButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    }

    QTemporaryDir dir;
    ProviderScope scope;
    AnsweringPrompts prompts;
    StoredExportContacts source;
};

}

// The folder choice names the effective folder: the sidebar's (a system folder first in the
// list), else the first folder; without folders and selection it cannot be chosen.
TEST_F(ExportContactsDialogTest, theFolderChoiceNamesTheEffectiveFolder)
{
    {
        ExportContactsDialog dialog(containers());
        EXPECT_FALSE(dialog.folderChoice()->isEnabled());
        EXPECT_EQ(dialog.folderChoice()->text(), QStringLiteral("Solo la cartella Nessuna cartella"));
        EXPECT_FALSE(dialog.folderCombo()->isVisibleTo(&dialog));
    }
    addFolder(QStringLiteral("Clienti"));
    addFolder(QStringLiteral("Fornitori"));
    {
        ExportContactsDialog dialog(containers());
        EXPECT_TRUE(dialog.folderChoice()->isEnabled());
        EXPECT_EQ(dialog.folderChoice()->text(), QStringLiteral("Solo la cartella Clienti"));
        EXPECT_TRUE(dialog.allChoice()->isChecked());
    }
    scope.read(navigationProvider).selectFolder(DbHelper::newSubscriptionsFolderId);
    ExportContactsDialog dialog(containers());
    EXPECT_EQ(dialog.folderChoice()->text(), QStringLiteral("Solo la cartella Nuove Iscrizioni"));
    ASSERT_EQ(dialog.folderCombo()->count(), 3);
    EXPECT_EQ(dialog.folderCombo()->itemText(0), QStringLiteral("Nuove Iscrizioni"));
    EXPECT_EQ(dialog.folderCombo()->currentIndex(), 0);
    // The list follows the sidebar while the dialog is open.
    scope.read(navigationProvider).selectFolder(std::nullopt);
    EXPECT_EQ(dialog.folderCombo()->count(), 2);
}

// "Only the selected" can be turned on only while the contacts screen's list holds a selected
// contact; then it keeps only those, under the suggested name with "_selezionati".
TEST_F(ExportContactsDialogTest, onlyTheSelectedContactsNeedASelection)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    addContact(folder, QStringLiteral("a@x.it"));
    addContact(folder, QStringLiteral("b@x.it"));
    scope.read(contactsProvider).refreshContacts();
    {
        ExportContactsDialog dialog(containers());
        EXPECT_FALSE(dialog.selectedOnlySwitch()->isEnabled());
        dialog.setSelectedOnly(true);
        EXPECT_FALSE(dialog.request().selection.selectedOnly);
    }
    addContact(folder, QStringLiteral("c@x.it"), true);
    scope.read(contactsProvider).refreshContacts();
    prompts.saveAnswer = dir.filePath(QStringLiteral("scelti"));
    exportWith([](ExportContactsDialog &dialog) {
        EXPECT_TRUE(dialog.selectedOnlySwitch()->isEnabled());
        dialog.selectedOnlySwitch()->click();
        dialog.setFormat(QStringLiteral("csv"));
    });
    EXPECT_EQ(prompts.suggested, QStringList{QStringLiteral("tutti_i_contatti_selezionati")});
    QFile written(dir.filePath(QStringLiteral("scelti.csv")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).contains("c@x.it"));
}

// The outcomes of "Esporta", each one message (none when the save dialog is cancelled): a
// folder export with a sanitised suggested name and the extension added, an empty folder, a
// path that cannot be written.
TEST_F(ExportContactsDialogTest, everyExportEndsInOneMessage)
{
    const qint64 folder = addFolder(QStringLiteral("Soci 2024/25: Roma"));
    const qint64 empty = addFolder(QStringLiteral("Vuota"));
    addContact(folder, QStringLiteral("socio@roma.it"));
    const auto inFolder = [](qint64 id) {
        return [id](ExportContactsDialog &dialog) { dialog.chooseFolder(id); };
    };

    prompts.saveAnswer = dir.filePath(QStringLiteral("soci.xlsx.xlsx"));
    exportWith(inFolder(folder));
    EXPECT_EQ(prompts.suggested.last(), QStringLiteral("Soci 2024_25_ Roma"));
    ASSERT_EQ(prompts.informed.size(), 1);
    EXPECT_EQ(prompts.informed.last().title, QStringLiteral("Esportazione Completata"));
    EXPECT_EQ(prompts.informed.last().text,
              QStringLiteral("Esportati con successo 1 contatti nel file:\n") + dir.filePath(QStringLiteral("soci.xlsx")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("soci.xlsx"))));

    exportWith(inFolder(empty));
    EXPECT_EQ(prompts.suggested.size(), 1) << "no save dialog for an empty selection";
    EXPECT_EQ(prompts.informed.last().title, QStringLiteral("Nessun Contatto"));

    prompts.saveAnswer = dir.filePath(QStringLiteral("manca/soci"));
    exportWith(inFolder(folder));
    EXPECT_EQ(prompts.informed.last().title, QStringLiteral("Errore Esportazione"));
    EXPECT_TRUE(prompts.informed.last().text.startsWith(QStringLiteral("Si è verificato un errore durante l'esportazione:\n")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("manca/soci.xlsx"))));

    const qsizetype shown = prompts.informed.size();
    prompts.saveAnswer.reset();
    exportWith(inFolder(folder));
    EXPECT_EQ(prompts.informed.size(), shown) << "a cancelled save dialog shows nothing";
}
