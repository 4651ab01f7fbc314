// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_helper.h"
#include "ui/preview/email_preview_card.h"
#include "ui/widgets/open_message_dialog.h"
#include "ui/widgets/save_message_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class OpenMessageDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    qint64 insert(const QString &name, const QString &modified, const QString &json = {}, const QString &html = {})
    {
        return helper.database().rawInsert(
            QStringLiteral("INSERT INTO ME02_MESSAGGI_SALVATI (ME02_NOME, ME02_OGGETTO, ME02_JSON_BLOCCHI, ME02_CORPO_HTML,"
                           " ME02_DATA_CREAZIONE, ME02_DATA_MODIFICA) VALUES (?, ?, ?, ?, ?, ?)"),
            {name, QStringLiteral("Oggetto ") + name, json, html, modified, modified});
    }

    // The dialog after its first load.
    std::unique_ptr<OpenMessageDialog> open(const OpenMessageDialog::Inputs &inputs = {})
    {
        auto dialog = std::make_unique<OpenMessageDialog>(inputs, helper);
        dialog->show();
        QTest::qWait(0);
        return dialog;
    }

    QTemporaryDir dir;
    DbHelper helper{[this] { return std::optional<QString>(dir.filePath(QStringLiteral("test.db"))); }};
};

}

TEST_F(OpenMessageDialogTest, listsNewestFirstSearchesAnywhereInTheNameAndOpensTheChosenRow)
{
    const qint64 older = insert(QStringLiteral("Newsletter Marzo"), QStringLiteral("2025-03-01T10:00:00.000"),
                                {}, QStringLiteral("<p>stored</p>"));
    const qint64 newer = insert(QStringLiteral("Ultime news"), QStringLiteral("2025-03-05T09:07:00.000"));
    insert(QStringLiteral("Promo"), QStringLiteral("2025-02-01T10:00:00.000"));
    auto dialog = open();
    EXPECT_EQ(dialog->visibleIds(), (QList<qint64>{newer, older, older + 2}));
    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("confirmButton"));
    EXPECT_FALSE(confirm->isEnabled());

    dialog->findChild<QLineEdit *>(QStringLiteral("searchField"))->setText(QStringLiteral("NEWS"));
    EXPECT_EQ(dialog->visibleIds(), (QList<qint64>{newer, older}));

    dialog->selectRow(older);
    EXPECT_TRUE(confirm->isEnabled());
    // An empty document is previewed from the stored HTML.
    EXPECT_EQ(dialog->previewCard()->inputs().html, QStringLiteral("<p>stored</p>"));
    dialog->openRow(newer);
    ASSERT_TRUE(dialog->result().has_value());
    EXPECT_EQ(dialog->result()->id, newer);
    EXPECT_EQ(dialog->result()->name, QStringLiteral("Ultime news"));
    EXPECT_EQ(dialog->result()->subject, QStringLiteral("Oggetto Ultime news"));
}

TEST_F(OpenMessageDialogTest, renameKeepsThePlaceWritesTheTimeAndIgnoresBlankOrSameNames)
{
    const qint64 older = insert(QStringLiteral("Vecchio"), QStringLiteral("2025-01-01T10:00:00.000"));
    const qint64 newer = insert(QStringLiteral("Nuovo"), QStringLiteral("2025-03-01T10:00:00.000"));
    auto dialog = open();
    struct Case
    {
        const char *name;
        QString typed;
        QString stored;
    };
    const Case cases[] = {{"blank", QStringLiteral("   "), QStringLiteral("Vecchio")},
                          {"same", QStringLiteral(" Vecchio "), QStringLiteral("Vecchio")},
                          {"new", QStringLiteral("  Rinominato "), QStringLiteral("Rinominato")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialog->startEditing(older);
        auto *editor = dialog->findChild<QLineEdit *>(QStringLiteral("nameEditor"));
        ASSERT_NE(editor, nullptr);
        editor->setText(c.typed);
        dialog->saveEditedName();
        EXPECT_FALSE(dialog->editingId().has_value());
        EXPECT_EQ(helper.database().scalar(QStringLiteral("SELECT ME02_NOME FROM ME02_MESSAGGI_SALVATI WHERE ME02_ID = ?"),
                                           {older}).toString(), c.stored);
    }
    EXPECT_NE(helper.database().scalar(QStringLiteral("SELECT ME02_DATA_MODIFICA FROM ME02_MESSAGGI_SALVATI WHERE ME02_ID = ?"),
                                       {older}).toString(), QStringLiteral("2025-01-01T10:00:00.000"));
    EXPECT_EQ(dialog->visibleIds(), (QList<qint64>{newer, older}));

    // Escape in the editor ends the edit and keeps the dialog open.
    dialog->startEditing(newer);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->editingId().has_value());
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->result().has_value());
}

TEST_F(OpenMessageDialogTest, deleteAsksFirstAndTheCallersMessageIsPreselected)
{
    const qint64 a = insert(QStringLiteral("A"), QStringLiteral("2025-01-01T10:00:00.000"));
    const qint64 b = insert(QStringLiteral("B"), QStringLiteral("2025-02-01T10:00:00.000"));
    auto dialog = open({QStringLiteral("Scegli Messaggio da Inviare"), QStringLiteral("Seleziona Messaggio"), a});
    EXPECT_EQ(dialog->selectedId(), a);
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("confirmButton"))->text(), QStringLiteral("Seleziona Messaggio"));
    QStringList asked;
    bool answer = false;
    dialog->confirm = [&](const QString &name) {
        asked.append(name);
        return answer;
    };
    dialog->requestDelete(a);
    EXPECT_EQ(dialog->visibleIds(), (QList<qint64>{b, a}));
    answer = true;
    dialog->requestDelete(a);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("A"), QStringLiteral("A")}));
    EXPECT_EQ(dialog->visibleIds(), QList<qint64>{b});
    EXPECT_FALSE(dialog->selectedId().has_value());

    // A preselected id that is gone selects nothing.
    auto other = open({std::nullopt, std::nullopt, a});
    EXPECT_FALSE(other->selectedId().has_value());
}

TEST(SaveMessageDialogTest, submitsTheTrimmedNameAndStaysOpenOnBlanks)
{
    SaveMessageDialog dialog({QStringLiteral("Iniziale"), std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    dialog.show();
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("nameField"));
    EXPECT_EQ(field->text(), QStringLiteral("Iniziale"));
    field->setText(QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    field->setText(QStringLiteral("  Marzo  "));
    dialog.findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.name(), QStringLiteral("Marzo"));
}
