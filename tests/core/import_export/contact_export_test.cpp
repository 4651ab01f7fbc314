// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_helper.h"
#include "core/import_export/contact_export.h"
#include "import_test_support.h"

#include <gtest/gtest.h>

namespace {

// Sets just the fields the export choice looks at; the rest keeps the model's defaults.
ContactModel contact(qint64 id, const char *email, bool selected = false)
{
    ContactModel c;
    c.id = id;
    c.email = QString::fromLatin1(email);
    c.selezionato = selected;
    return c;
}

// Reduces contacts to their addresses in list order, so the comparisons check the order along with
// the content.
QStringList emails(const QList<ContactModel> &contacts)
{
    QStringList out;
    for (const ContactModel &c : contacts)
        out.append(c.email);
    return out;
}

// Stands in for the database with fixed answers. None of its contacts is marked as selected, so a
// selection in a result can only come from the screen list.
class FakeContacts : public ExportContactSource
{
public:
    QList<ContactModel> allContacts() override { return {contact(1, "a@x.it"), contact(2, "b@x.it"), contact(3, "c@x.it")}; }
    QList<ContactModel> contactsInFolder(qint64 folderId) override
    {
        askedFolder = folderId;
        return {contact(2, "b@x.it"), contact(3, "c@x.it")};
    }
    // Stays empty until a folder is requested, then holds the id passed in, which lets the test
    // see what the chooser requested.
    std::optional<qint64> askedFolder;
};

FolderModel folder(qint64 id, const char *name)
{
    FolderModel f;
    f.id = id;
    f.nome = QString::fromUtf8(name);
    return f;
}

TEST(ContactExport, choosesTheContactsAndTheSuggestedName)
{
    FakeContacts source;
    // The contacts screen shows b (selected) and d (selected, but outside the chosen set).
    const QList<ContactModel> screen{contact(2, "b@x.it", true), contact(3, "c@x.it"), contact(4, "d@x.it", true)};

    ContactExport::Selection all{.wholeDatabase = true, .screenList = screen};
    ContactExport::Batch batch = ContactExport::chooseContacts(all, source);
    EXPECT_EQ(emails(batch.contacts), (QStringList{"a@x.it", "b@x.it", "c@x.it"}));
    EXPECT_EQ(batch.baseName, "tutti_i_contatti");

    // Selected contacts are those of the chosen set that are marked on the screen. The address b
    // is in both; d is marked but absent from the whole set, so it is left out. The suggested name
    // gets a suffix.
    all.selectedOnly = true;
    batch = ContactExport::chooseContacts(all, source);
    EXPECT_EQ(emails(batch.contacts), QStringList{"b@x.it"});
    EXPECT_EQ(batch.baseName, "tutti_i_contatti_selezionati");

    // The id decides which contacts are fetched, while the folder name serves only as the
    // suggested file name.
    const ContactExport::Selection oneFolder{.wholeDatabase = false, .folderId = 7, .folderName = QStringLiteral("Clienti"), .screenList = screen};
    batch = ContactExport::chooseContacts(oneFolder, source);
    EXPECT_EQ(source.askedFolder, 7);
    EXPECT_EQ(emails(batch.contacts), (QStringList{"b@x.it", "c@x.it"}));
    EXPECT_EQ(batch.baseName, "Clienti");

    // A folder choice without any folder takes the screen's list under the sidebar's name.
    const ContactExport::Selection noFolder{.wholeDatabase = false, .navigationName = QStringLiteral("Tutti i Contatti"),
                                            .screenList = screen};
    batch = ContactExport::chooseContacts(noFolder, source);
    EXPECT_EQ(batch.contacts.size(), 3);
    EXPECT_EQ(batch.baseName, "Tutti i Contatti");
}

TEST(ContactExport, namesFoldersAndPicksTheEffectiveOne)
{
    const QList<FolderModel> folders{folder(5, "Clienti"), folder(9, "Fornitori")};
    // The two special folders have fixed labels although the list doesn't contain them; an id
    // found nowhere, such as 77, falls back to a general word.
    EXPECT_EQ(ContactExport::folderLabel(DbHelper::newSubscriptionsFolderId, folders), "Nuove Iscrizioni");
    EXPECT_EQ(ContactExport::folderLabel(DbHelper::trashFolderId, folders), "Cestino");
    EXPECT_EQ(ContactExport::folderLabel(9, folders), "Fornitori");
    EXPECT_EQ(ContactExport::folderLabel(77, folders), "Cartella");

    // The first argument wins over the second. With neither, the first folder of the list is
    // taken, here 5, and with an empty list there is no folder.
    EXPECT_EQ(ContactExport::effectiveFolder(9, 5, folders), 9);
    EXPECT_EQ(ContactExport::effectiveFolder(std::nullopt, DbHelper::newSubscriptionsFolderId, folders),
              DbHelper::newSubscriptionsFolderId);
    EXPECT_EQ(ContactExport::effectiveFolder(std::nullopt, std::nullopt, folders), 5);
    EXPECT_EQ(ContactExport::effectiveFolder(std::nullopt, std::nullopt, {}), std::nullopt);
}

TEST(ContactExport, makesSafeNamesAndFixesTheExtension)
{
    // Outer blanks go and inner ones stay. Each forbidden character becomes one underscore without
    // merging neighbours, so the closing bracket, star and question mark give three.
    EXPECT_EQ(ContactExport::safeFileName(QStringLiteral(" Clienti 2024/25: \"VIP\" <a|b>*? ")), "Clienti 2024_25_ _VIP_ _a_b___");
    EXPECT_EQ(ContactExport::safeFileName(QStringLiteral("C:\\lista")), "C__lista");

    struct Case
    {
        const char *path;
        const char *format;
        const char *expected;
    };
    // Repeated endings shrink to one, whatever their case, but a single ending in capitals is left
    // as typed. A different ending belongs to the name: lista.csv saved as json becomes
    // lista.csv.json.
    const Case cases[] = {
        {"/tmp/lista", "xlsx", "/tmp/lista.xlsx"},
        {"/tmp/lista.xlsx.xlsx", "xlsx", "/tmp/lista.xlsx"},
        {"/tmp/lista.xlsx.XLSX.xlsx", "xlsx", "/tmp/lista.xlsx"},
        {"/tmp/LISTA.XLSX", "xlsx", "/tmp/LISTA.XLSX"},
        {"/tmp/lista.csv", "json", "/tmp/lista.csv.json"},
        {"/tmp/lista.json", "json", "/tmp/lista.json"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContactExport::withExtension(QString::fromLatin1(c.path), QString::fromLatin1(c.format)), c.expected) << c.path;
}

}
