// SPDX-License-Identifier: GPL-3.0-or-later
// Small documents written here object by object, joined, and read back with poppler.
#include "core/reports/pdf_joiner.h"
#include "ui/reports/poppler_tools.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A document of the given objects, numbered from 1, with its cross-reference table; the first
// object is the catalog.
QByteArray document(const QList<QByteArray> &objects, const QByteArray &trailer = "/Info 6 0 R")
{
    // The bytes above 127 in the second line mark the file as binary, as PDF writers customarily
    // do.
    QByteArray out = "%PDF-1.4\n%\xe2\xe3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so the offset points at the first digit of its
        // number, where a reader expects to find it.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = out.size();
    // The count is one more than the objects because entry 0 heads the free list: seven objects
    // give "0 8", the text one of the broken documents below replaces.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Padding to ten digits makes each entry exactly 20 bytes, the fixed width the format
    // requires.
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The default trailer names object 6, which is the information dictionary in onePage(). A
    // caller that passes its own trailer text has to repeat that entry to keep it.
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailer + " >>\nstartxref\n"
        + QByteArray::number(table) + "\n%%EOF\n";
    return out;
}

// The length covers the data alone, not the line break added before endstream.
QByteArray stream(const QByteArray &dictionary, const QByteArray &data)
{
    return "<< /Length " + QByteArray::number(data.size()) + " " + dictionary + " >>\nstream\n" + data + "\nendstream";
}

// One page with `word` on it. Its title and its stream hold text that looks like references; a
// name in its stream's dictionary holds the word "stream".
QList<QByteArray> onePage(const QByteArray &word)
{
    // Position gives the number, so the page is object 3, its stream 4 and the information 6. The
    // title holds an escaped parenthesis: a scanner that ended the string there would take the
    // second "5 0 R" for a reference.
    return {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /ProcSet [/PDF /Text] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        stream("/Note /Mainstream", "BT /F1 18 Tf 30 100 Td (" + word + ") Tj ET % 5 0 R"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Title (" + word + " 5 0 R \\) 5 0 R) /Creator <3520302052> >>",
        "<< /Type /FontDescriptor /FontName /ABCDEF+Sample /Flags 4 >>",
    };
}

QByteArray join(const QList<QByteArray> &documents)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    joinPdfDocuments(documents, out);
    return out.data();
}

TEST(PdfJoinerTest, documentsJoinIntoOneWithTheirPagesInOrderAndTheirObjectsRenumbered)
{
    const QByteArray joined = join({document(onePage("Primo")), document(onePage("Secondo")), document(onePage("Terzo"))});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("joined.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(joined);
    // Closed before poppler starts, so the tool reads the complete file from disk.
    file.close();

    const PopplerRun text = poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.errors.isEmpty()) << text.errors.toStdString();
    // pdftotext ends each page with a form feed, so three pages split into four parts and the last
    // one is empty.
    QList<QByteArray> pages = text.output.split('\f');
    for (QByteArray &page : pages)
        page = page.trimmed();
    EXPECT_EQ(pages, QList<QByteArray>({"Primo", "Secondo", "Terzo", ""}));
    const PopplerRun info = poppler(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.errors.isEmpty()) << info.errors.toStdString();
    EXPECT_TRUE(info.output.contains("Pages:           3")) << info.output.toStdString();
    // The first document's information stays; the others' go.
    EXPECT_TRUE(info.output.contains("Title:           Primo 5 0 R ) 5 0 R")) << info.output.toStdString();
    // The page text "(Secondo) Tj" is still in the file, so the search uses the longer text found
    // in the title alone.
    EXPECT_FALSE(joined.contains("(Secondo 5 0 R"));

    // References are renumbered; strings, streams and names are copied as they are.
    EXPECT_TRUE(joined.contains("/Contents 8 0 R")) << joined.toStdString(); // the second document's stream
    // The numbers 8 and 15 add up as one catalog, five more objects from the first document, four
    // from each of the others, which lose their information, and the tree: 1 + 5 + 4 + 4 + 1 = 15.
    // The second document's page is then 7 and its stream 8.
    EXPECT_EQ(joined.count("/Parent 15 0 R"), 3); // the one page tree, written last
    // This reference is inside the stream data, where a changed digit could also make the declared
    // length wrong.
    EXPECT_EQ(joined.count("% 5 0 R"), 3);
    EXPECT_EQ(joined.count("/Creator <3520302052>"), 1);
    EXPECT_EQ(joined.count("/Note /Mainstream"), 3);

    // Every font subset has a tag of its own.
    QStringList tags;
    // All three inputs carry the tag ABCDEF, so different tags in the result show that the joiner
    // rewrote them.
    for (const QRegularExpressionMatch &match :
         QRegularExpression(QStringLiteral("/FontName /([A-Z]{6})\\+Sample")).globalMatch(QString::fromLatin1(joined)))
        tags.append(match.captured(1));
    // Checked before duplicates are removed, so that a missing font name is not mistaken for a
    // repeated tag.
    ASSERT_EQ(tags.size(), 3);
    tags.removeDuplicates();
    EXPECT_EQ(tags.size(), 3);
}

TEST(PdfJoinerTest, aDocumentItCannotReadIsRefusedBeforeAnythingIsWritten)
{
    const QByteArray good = document(onePage("Primo"));
    QList<QByteArray> brokenReference = onePage("Primo");
    // Index 2 is object 3, the page. The document has seven objects, so number 9 leads nowhere.
    brokenReference[2].replace("/Contents 4 0 R", "/Contents 9 0 R");
    QList<QByteArray> inheritedSize = onePage("Primo");
    // A page may inherit its size from the tree, but the joiner writes a tree of its own. The
    // attribute is refused even though this page also states its own size.
    inheritedSize[1].replace("/Count 1", "/Count 1 /MediaBox [0 0 300 200]");
    QByteArray movedTable = good;
    // The added digit changes the offset itself: 900, for example, would become 1900, past the end
    // of the file.
    movedTable.replace("startxref\n", "startxref\n1");
    QByteArray tooManyObjects = good;
    // The first number leaps far beyond the declared size of 8. The edit comes after the start of
    // the table, so startxref still leads to it.
    tooManyObjects.replace("xref\n0 8\n", "xref\n2147483000 8\n");
    QByteArray misplacedObject = good;
    // The replacement has the same length, so the offsets remain right and the number found at
    // object 2's place is the one thing that disagrees.
    misplacedObject.replace("2 0 obj", "8 0 obj");
    // Half of the good document ends before its table. In the encrypted case object 7 does exist,
    // so the refusal is for the entry itself, while the information entry names object 9, which
    // does not.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"not a PDF", "<html>Not found</html>"},
        {"cut short", good.first(good.size() / 2)},
        {"the table elsewhere", movedTable},
        {"an object not where the table says", misplacedObject},
        {"object numbers past the document's size", tooManyObjects},
        {"a reference to no object", document(brokenReference)},
        {"the page size on the page tree", document(inheritedSize)},
        {"encrypted", document(onePage("Primo"), "/Info 6 0 R /Encrypt 7 0 R")},
        {"information that is not there", document(onePage("Primo"), "/Info 9 0 R")},
    };
    for (const auto &broken : cases) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The good document comes first, so a joiner that wrote each input as it read it would
        // already have produced output when it reached the broken one.
        EXPECT_THROW(joinPdfDocuments({good, broken.bytes}, out), PdfJoinError) << broken.name;
        EXPECT_TRUE(out.data().isEmpty()) << broken.name;
    }
}

}
