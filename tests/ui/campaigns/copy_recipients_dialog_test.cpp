// SPDX-License-Identifier: GPL-3.0-or-later
// The copy dialog: its choices, its checks, the copy into a new and an existing folder with
// duplicates, and a failing copy that keeps the dialog open.
#include "ui/campaigns/copy_recipients_dialog.h"
#include "ui/campaigns/recipient_log_ui_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the dialog through its own widgets and checks both the messages that prompts records and
// the rows the copy leaves in the database. Each test adds its recipients first, because open
// hands their ids to the dialog's constructor, and then copy presses the button and waits for an
// answer. The class below stands in for the fixture's store when a test needs the copy to throw;
// the other tests write through the real one.
class FailingCopy : public CampaignRecipientStore
{
public:
    using CampaignRecipientStore::CampaignRecipientStore;
    // Throws before anything is written, and the exception's text is what the last test expects at
    // the end of the error message.
    CopyOutcome copyToFolder(const CopyTarget &, const QList<qint64> &, bool) override
    {
        throw std::runtime_error("database is locked");
    }
};

class CopyRecipientsDialogTest : public RecipientLogUiTest
{
protected:
    // The target comes in as the base interface, so the fixture's store and a FailingCopy both
    // fit. It is passed by reference: a test that makes its own must declare it before the dialog,
    // so that it is destroyed after it.
    std::unique_ptr<CopyRecipientsDialog> open(const QList<qint64> &ids, CampaignRecipientSource &target)
    {
        return std::make_unique<CopyRecipientsDialog>(
            CopyRecipientsDialog::Inputs{ids, QStringLiteral("Saldi"), QStringLiteral("Falliti")}, target,
            CopyRecipientsDialog::Containers{scope.read(foldersProvider), scope.read(contactsProvider)}, prompts);
    }

    static int contactsIn(qint64 folder)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ?"), {folder}).toInt();
    }

    // Presses the main button and waits for the dialog to answer.
    void copy(CopyRecipientsDialog &dialog, int messagesBefore = 0)
    {
        dialog.copyButton()->click();
        // Either answer ends the wait: one more message than messagesBefore, or the error under
        // the name. A timeout is not reported here, so the caller has to assert what it expects.
        // The dialog is not shown by open, hence isVisibleTo, which ignores that the parent itself
        // is hidden.
        QTest::qWaitFor([&] { return prompts.informed.size() > messagesBefore || dialog.nameError()->isVisibleTo(&dialog); }, 2000);
    }
};

TEST_F(CopyRecipientsDialogTest, aNewFolderIsNamedAfterTheFilterAndTheCampaignAndGetsTheRecipients)
{
    const QList<qint64> ids{addRecipient(QStringLiteral("a@example.test")), addRecipient(QStringLiteral("b@example.test"))};
    auto dialog = open(ids, store);
    // The filter comes first in the proposed name, although Inputs takes the campaign's name
    // before it.
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Falliti - Saldi"));
    EXPECT_TRUE(dialog->newFolderChoice()->isChecked());
    EXPECT_TRUE(dialog->skipDuplicates()->isChecked());
    // No user folder: the other choice cannot be made.
    EXPECT_FALSE(dialog->existingFolderChoice()->isEnabled());
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("noFolders"))->isVisibleTo(dialog.get()));

    QSignalSpy closed(dialog.get(), &QDialog::accepted);
    copy(*dialog);
    // An assertion that stops the test, since the next lines index the first message.
    ASSERT_EQ(prompts.informed.size(), 1);
    EXPECT_EQ(prompts.informed[0].title, QStringLiteral("Operazione Completata"));
    EXPECT_EQ(prompts.informed[0].text, QStringLiteral("Sono stati aggiunti con successo 2 contatti nella cartella \"Falliti - Saldi\"."));
    EXPECT_EQ(closed.size(), 1);
    const qint64 folder = db().scalar(QStringLiteral("SELECT CA01_ID FROM CA01_CARTELLE WHERE CA01_NOME = 'Falliti - Saldi'")).toLongLong();
    EXPECT_EQ(contactsIn(folder), 2);
}

TEST_F(CopyRecipientsDialogTest, aBlankNameIsRefusedAndNothingIsWritten)
{
    auto dialog = open({addRecipient(QStringLiteral("a@example.test"))}, store);
    // Counted beforehand, so the check holds whatever folders the table already has.
    const int folders = db().scalar(QStringLiteral("SELECT COUNT(*) FROM CA01_CARTELLE")).toInt();
    dialog->nameField()->setText(QStringLiteral("   "));
    copy(*dialog);
    EXPECT_TRUE(dialog->nameError()->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->nameError()->text(), QStringLiteral("Inserisci il nome della cartella"));
    EXPECT_TRUE(prompts.informed.isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CA01_CARTELLE")).toInt(), folders);
}

TEST_F(CopyRecipientsDialogTest, anExistingFolderSkipsTheAddressesItHoldsAndTheMessageCountsTheInserted)
{
    const qint64 first = addFolder(QStringLiteral("Clienti"));
    const qint64 second = addFolder(QStringLiteral("Fornitori"));
    // Differs from the first recipient by case here and by a trailing space there, so the copy
    // must ignore both to see one address.
    CampaignRows::addContact(db(), QStringLiteral("A@Example.test"), second);
    const QList<qint64> ids{addRecipient(QStringLiteral("a@example.test ")), addRecipient(QStringLiteral("b@example.test"))};
    auto dialog = open(ids, store);
    dialog->existingFolderChoice()->click();
    EXPECT_TRUE(dialog->existingFolderChoice()->isChecked());
    ASSERT_EQ(dialog->folderPicker()->count(), 2);
    EXPECT_EQ(dialog->folderPicker()->currentData().toLongLong(), first);
    dialog->folderPicker()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself.
    dialog->folderPicker()->activated(1);
    // Switching back and forth keeps the typed name and the chosen folder.
    dialog->newFolderChoice()->click();
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Falliti - Saldi"));
    dialog->existingFolderChoice()->click();
    copy(*dialog);
    ASSERT_EQ(prompts.informed.size(), 1);
    EXPECT_EQ(prompts.informed[0].text, QStringLiteral("Sono stati aggiunti con successo 1 contatti nella cartella \"Fornitori\"."));
    // One contact was there and one of the two recipients was inserted: 1 + 1 = 2.
    EXPECT_EQ(contactsIn(second), 2);
    EXPECT_EQ(contactsIn(first), 0);
}

TEST_F(CopyRecipientsDialogTest, aFailedCopyIsShownAndTheDialogStaysOpenWithItsChoices)
{
    FailingCopy failing(DbHelper::instance());
    auto dialog = open({addRecipient(QStringLiteral("a@example.test"))}, failing);
    // QDialog emits finished on accept and on reject alike, so a count of zero rules out both ways
    // of closing.
    QSignalSpy closed(dialog.get(), &QDialog::finished);
    copy(*dialog);
    ASSERT_EQ(prompts.informed.size(), 1);
    EXPECT_EQ(prompts.informed[0].title, QStringLiteral("Errore Durante l'Operazione"));
    EXPECT_EQ(prompts.informed[0].text, QStringLiteral("Si è verificato un errore imprevisto: database is locked"));
    EXPECT_EQ(closed.size(), 0);
    // The button must come back after the failure, or the user could not try again.
    EXPECT_TRUE(dialog->copyButton()->isEnabled());
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Falliti - Saldi"));
}

}
