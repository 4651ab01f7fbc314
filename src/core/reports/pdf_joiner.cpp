// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/pdf_joiner.h"

#include <QByteArrayView>
#include <QIODevice>
#include <algorithm>
#include <optional>

namespace {

// Joins several PDF documents into one by moving whole objects, without decoding streams. read()
// finds each document's objects through its cross-reference table and throws on a layout it does
// not handle. joinPdfDocuments() then plans a new number for each object it keeps, and
// renumbered() rewrites the object headers and references to that plan. Last come one new page
// tree, a new table and a trailer. The order matters: numbering needs all the documents read,
// rewriting needs all the numbers, and writing starts only when nothing is left that throws
// PdfJoinError.
bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

[[noreturn]] void unreadable(const char *what)
{
    throw PdfJoinError(what);
}

// Reads the tokens of a PDF's plain syntax (no strings) from a position.
class Tokens
{
public:
    Tokens(QByteArrayView data, qsizetype at)
        : m_data(data)
        , m_at(at)
    {
    }

    // Skips white space, then returns a name with its slash, a run of ordinary characters, a
    // doubled "<<" or ">>" as one token, or a single delimiter. The result is a view into the
    // data, and it is empty only at the end, which is what the callers' loops stop on.
    QByteArrayView next()
    {
        while (m_at < m_data.size() && isWhite(m_data[m_at]))
            ++m_at;
        const qsizetype start = m_at;
        if (m_at >= m_data.size())
            return {};
        if (m_data[m_at] == '/' || !isDelimiter(m_data[m_at])) {
            ++m_at;
            while (m_at < m_data.size() && !isWhite(m_data[m_at]) && !isDelimiter(m_data[m_at]))
                ++m_at;
        } else if ((m_data[m_at] == '<' || m_data[m_at] == '>') && m_at + 1 < m_data.size() && m_data[m_at + 1] == m_data[m_at]) {
            m_at += 2;
        } else {
            ++m_at;
        }
        return m_data.sliced(start, m_at - start);
    }

    qsizetype position() const { return m_at; }

private:
    QByteArrayView m_data;
    qsizetype m_at;
};

// Takes digits alone: a sign, a decimal point or a value too large for qint64 gives nothing.
// Leading zeros are fine, so the table's "0000000015" reads as 15.
std::optional<qint64> number(QByteArrayView token)
{
    if (token.isEmpty() || !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = token.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The object of a reference ("12 0 R") whose first token is `first`; the rest is read from
// `tokens`. Every object a writer makes is of generation 0.
std::optional<qint64> reference(QByteArrayView first, Tokens &tokens)
{
    const auto object = number(first);
    // A missing number also compares unequal to 0, so a token that is not a number fails here too.
    // On failure the tokens read so far stay consumed.
    if (!object || number(tokens.next()) != 0 || tokens.next() != "R")
        return std::nullopt;
    return object;
}

// The object a key refers to ("/Key 12 0 R") in a dictionary's text, 0 when the key is not there.
int referenceAfter(QByteArrayView text, QByteArrayView key)
{
    Tokens tokens(text, 0);
    for (QByteArrayView token = tokens.next(); !token.isEmpty(); token = tokens.next()) {
        if (token != key)
            continue;
        const auto object = reference(tokens.next(), tokens);
        if (!object)
            unreadable("a key does not refer to an object");
        return int(*object);
    }
    // 0 can stand for "no such key" because holds() refuses object 0.
    return 0;
}

// One document as its cross-reference table lays it out.
struct Document
{
    // A view, not a copy: the bytes given to read() must outlive the document and each slice taken
    // from it.
    QByteArrayView data;
    QByteArrayView header; // the version line and the binary marker, before the first object
    QList<qsizetype> starts; // by object number, -1 where none
    QList<qsizetype> ends;
    int catalog = 0;
    int info = 0;
    int pageTree = 0;
    qint64 pageCount = 0;
    QList<int> kids;

    bool holds(qint64 object) const { return object > 0 && object < starts.size() && starts[object] >= 0; }
    // Indexes without a check, so holds() must have accepted the number first.
    QByteArrayView object(int number) const { return data.sliced(starts[number], ends[number] - starts[number]); }
};

Document read(const QByteArray &bytes)
{
    Document document;
    document.data = bytes;
    const QByteArrayView data = bytes;
    if (!data.startsWith("%PDF-"))
        unreadable("not a PDF document");
    const qsizetype startxref = data.lastIndexOf("startxref");
    if (startxref < 0)
        unreadable("no cross-reference table");
    // 9 is the length of "startxref"; the number after it is the table's offset.
    Tokens tail(data, startxref + 9);
    const auto xref = number(tail.next());
    // The order of the tests matters: the offset is known to lie before "startxref" when the data
    // is sliced at it.
    if (!xref || *xref >= startxref || !data.sliced(*xref).startsWith("xref"))
        unreadable("the cross-reference table is not where the document says");

    Tokens table(data, *xref + 4);
    QList<std::pair<qsizetype, int>> inUse; // offset, object
    QByteArrayView token = table.next();
    // Each section starts with its first object number and its count: "0 3" is followed by entries
    // for objects 0, 1 and 2. The first token that is not a number ends the table.
    while (const auto first = number(token)) {
        const auto count = number(table.next());
        if (!count)
            unreadable("a cross-reference section without its size");
        if (*first + *count > data.size()) // every object takes some bytes
            unreadable("more objects than the document can hold");
        for (qint64 i = 0; i < *count; ++i) {
            const auto offset = number(table.next());
            const auto generation = number(table.next());
            const QByteArrayView kind = table.next();
            if (!offset || !generation || (kind != "n" && kind != "f"))
                unreadable("a cross-reference entry cannot be read");
            if (kind == "n") {
                // References are read and written with generation 0 only, so an object of another
                // generation could not be reached after joining.
                if (*generation != 0)
                    unreadable("an object of a later generation");
                if (*offset >= *xref)
                    unreadable("an object past the cross-reference table");
                inUse.append({qsizetype(*offset), int(*first + i)});
            }
        }
        token = table.next();
    }
    if (token != "trailer")
        unreadable("no trailer");
    const QByteArrayView trailer = data.sliced(table.position(), startxref - table.position());
    // With /Prev, more objects are listed in an older table that is not followed here. With
    // /Encrypt, PDF's usual schemes mix the object number into the key, and joining changes that
    // number.
    if (trailer.contains("/Prev") || trailer.contains("/Encrypt"))
        unreadable("an updated or encrypted document");
    document.catalog = referenceAfter(trailer, "/Root");
    document.info = referenceAfter(trailer, "/Info");

    // Sorted by offset, since the table gives only where an object starts and its end is taken
    // from the next one. With object 1 at 15, object 3 at 300, object 2 at 120 and the table at
    // 500, object 2 spans 120 to 300 and object 3 spans 300 to 500.
    std::sort(inUse.begin(), inUse.end());
    if (inUse.isEmpty())
        unreadable("no objects");
    // One more than the highest object number, so that the lists can be indexed by number; gaps
    // and free entries keep -1.
    const int size = std::max_element(inUse.cbegin(), inUse.cend(), [](auto a, auto b) { return a.second < b.second; })->second + 1;
    document.starts.fill(-1, size);
    document.ends.fill(-1, size);
    document.header = data.first(inUse.first().first);
    for (qsizetype i = 0; i < inUse.size(); ++i) {
        const auto [start, object] = inUse[i];
        document.starts[object] = start;
        document.ends[object] = i + 1 < inUse.size() ? inUse[i + 1].first : *xref;
        Tokens head(data, start);
        // renumbered() later drops these three tokens without looking at them, so they are
        // verified here.
        if (number(head.next()) != object || number(head.next()) != 0 || head.next() != "obj")
            unreadable("an object is not where the table says");
    }

    // The catalog is required, as a missing one is 0 and holds() refuses it; the information
    // dictionary may be absent.
    if (!document.holds(document.catalog) || (document.info != 0 && !document.holds(document.info)))
        unreadable("the trailer refers to no object");
    document.pageTree = referenceAfter(document.object(document.catalog), "/Pages");
    if (!document.holds(document.pageTree))
        unreadable("no page tree");
    const QByteArrayView tree = document.object(document.pageTree);
    // A page tree's attributes go down to its pages; under another tree's root they would be lost.
    for (const char *inherited : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"}) {
        if (tree.contains(inherited))
            unreadable("the page tree holds attributes of its pages");
    }
    Tokens treeTokens(tree, 0);
    for (QByteArrayView t = treeTokens.next(); !t.isEmpty(); t = treeTokens.next()) {
        if (t == "/Count") {
            const auto count = number(treeTokens.next());
            if (!count)
                unreadable("a page count cannot be read");
            document.pageCount = *count;
        } else if (t == "/Kids") {
            if (treeTokens.next() != "[")
                unreadable("the pages are not listed");
            // If the list is never closed, the token at the end of the data is empty, reference()
            // fails on it and the loop ends with an error instead of running on.
            for (QByteArrayView kid = treeTokens.next(); kid != "]"; kid = treeTokens.next()) {
                const auto object = reference(kid, treeTokens);
                if (!object || !document.holds(*object))
                    unreadable("a page cannot be found");
                document.kids.append(int(*object));
            }
        }
    }
    return document;
}

// Six capital letters from a number: a font subset's tag.
QByteArray subsetTag(int seed)
{
    // Writes the number in base 26 from the right, with A as 0: 29 is 1 * 26 + 3 and gives
    // "AAAABD". Tags differ for all numbers below 26 to the sixth power.
    QByteArray tag(6, 'A');
    for (int i = 5; i >= 0 && seed > 0; --i, seed /= 26)
        tag[i] = char('A' + seed % 26);
    return tag;
}

// An object to write: its text up to its stream's data with its references renumbered, then
// the rest (the stream's data and the object's end) as it stands.
struct Renumbered
{
    QByteArray text;
    // Still points into the source document, so large streams are not copied before they are
    // written.
    QByteArrayView rest;
};

// Strings are copied as they are; only references outside them are renumbered.
Renumbered renumbered(QByteArrayView text, int newNumber, const auto &renumber)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    Tokens head(text, 0);
    head.next(); // the number, the generation and "obj"
    head.next();
    head.next();
    out += QByteArray::number(newNumber) + " 0 obj";
    qsizetype at = head.position();
    // The last two numbers in a row and where they start in `out`: with an "R" after them they
    // are a reference.
    struct Number
    {
        qsizetype at = -1;
        qint64 value = 0;
    };
    // A reference is known only once its "R" is reached, when its numbers are already in `out`.
    // For "2 0 R", `older` holds 2 and `newer` holds 0 by then; the output is cut back to where
    // the 2 began and the new reference is written there. Any other token or a string clears both,
    // while white space leaves them.
    Number older, newer;
    bool fontName = false;
    while (at < text.size()) {
        const char c = text[at];
        if (isWhite(c)) {
            out += c;
            ++at;
            continue;
        }
        if (c == '(') { // a literal string, with nested brackets and escapes
            const qsizetype start = at++;
            for (int depth = 1; at < text.size() && depth > 0; ++at) {
                // Steps over the escaped character, so "\)" does not close the string. A backslash
                // at the very end pushes `at` past the text, which is why the copy below is
                // limited to its size.
                if (text[at] == '\\')
                    ++at;
                else if (text[at] == '(')
                    ++depth;
                else if (text[at] == ')')
                    --depth;
            }
            out += text.sliced(start, std::min(at, text.size()) - start);
            older = newer = {};
            continue;
        }
        // A doubled "<<" opens a dictionary instead and goes on to the tokenizer, so that
        // references inside it are seen.
        if (c == '<' && (at + 1 >= text.size() || text[at + 1] != '<')) { // a hex string
            const qsizetype end = text.indexOf('>', at);
            const qsizetype stop = end < 0 ? text.size() : end + 1;
            out += text.sliced(at, stop - at);
            at = stop;
            older = newer = {};
            continue;
        }
        Tokens tokens(text, at);
        const QByteArrayView token = tokens.next();
        at = tokens.position();
        // The rest starts at the keyword itself. Stream data is binary, and bytes in it that look
        // like a reference must not be changed.
        if (token == "stream")
            return {out, text.sliced(at - token.size())};
        if (token == "R" && older.at >= 0 && newer.at >= 0 && newer.value == 0) {
            out.truncate(older.at);
            out += QByteArray::number(renumber(older.value)) + " 0 R";
            older = newer = {};
            continue;
        }
        const qsizetype startInOut = out.size();
        // A subset name is a slash, six capitals and a plus sign at index 7. Just the six letters
        // are replaced, by a tag made from the object's new number, which no other object of the
        // joined document has: in object 29 "/QAAAAA+Outfit" becomes "/AAAABD+Outfit".
        if (fontName && token.size() > 7 && token[7] == '+'
            && std::all_of(token.begin() + 1, token.begin() + 7, [](char l) { return l >= 'A' && l <= 'Z'; })) {
            out += '/';
            out += subsetTag(newNumber);
            out += token.sliced(7);
        } else {
            out += token;
        }
        // Set after the test above, so it speaks of the token before the one being examined.
        fontName = token == "/FontName";
        if (const auto value = number(token)) {
            older = newer;
            newer = {startInOut, *value};
        } else {
            older = newer = {};
        }
    }
    return {out, {}};
}

} // namespace

void joinPdfDocuments(const QList<QByteArray> &documents, QIODevice &out)
{
    if (documents.isEmpty())
        unreadable("no documents");
    QList<Document> parts;
    for (const QByteArray &bytes : documents)
        parts.append(read(bytes));

    // New numbers in the order the objects are written; the others' catalogs and information go.
    QList<QList<int>> numbers;
    int next = 1;
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const Document &part = parts[k];
        QList<int> mine(part.starts.size(), 0);
        for (int object = 1; object < part.starts.size(); ++object) {
            const bool dropped = object == part.pageTree || (k > 0 && (object == part.catalog || object == part.info));
            // Dropped and absent objects keep 0. Take two documents, each with catalog 1, page
            // tree 2, page 3 and information 4: the first one's 1, 3 and 4 become 1, 2 and 3, the
            // second one's page becomes 4, and the new page tree gets 5.
            if (part.holds(object) && !dropped)
                mine[object] = next++;
        }
        numbers.append(mine);
    }
    // Taken last, so it is also the highest number and sets the size of the new table.
    const int pageTree = next++;

    // Every object read and renumbered before the first byte goes out.
    QList<std::pair<int, Renumbered>> objects;
    objects.reserve(next);
    QByteArray kids;
    qint64 pageCount = 0;
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const Document &part = parts[k];
        const QList<int> &mine = numbers[k];
        // Sends references to a document's old page tree, such as its pages' /Parent and the first
        // catalog's /Pages, to the new one. A reference to a dropped or absent object throws, as
        // there is no number to give it.
        auto renumber = [&](qint64 object) {
            if (object == part.pageTree)
                return pageTree;
            if (!part.holds(object) || mine[object] == 0)
                unreadable("a reference to an object that is not there");
            return mine[object];
        };
        for (int object = 1; object < part.starts.size(); ++object) {
            if (mine[object] != 0)
                objects.append({mine[object], renumbered(part.object(object), mine[object], renumber)});
        }
        for (int kid : part.kids)
            kids += QByteArray::number(renumber(kid)) + " 0 R\n";
        pageCount += part.pageCount;
    }
    objects.append({pageTree,
                    {QByteArray::number(pageTree) + " 0 obj\n<<\n/Type /Pages\n/Kids \n[\n" + kids + "]\n/Count "
                         + QByteArray::number(pageCount) + "\n>>\nendobj\n",
                     {}}});

    QList<qint64> offsets(pageTree + 1, 0);
    qint64 written = 0;
    // Offsets are counted from the first byte written here, not taken from the device's position.
    auto write = [&](QByteArrayView bytes) {
        out.write(bytes.data(), bytes.size());
        written += bytes.size();
    };
    write(parts.first().header);
    for (const auto &[object, text] : objects) {
        offsets[object] = written;
        write(text.text);
        write(text.rest);
    }
    QByteArray table = "xref\n0 " + QByteArray::number(pageTree + 1) + "\n0000000000 65535 f \n";
    // The format wants entries of exactly 20 bytes, hence the padding to ten digits and the space
    // before the newline. There are no gaps to mark as free, because each number from 1 to the
    // page tree's was given to an object.
    for (int object = 1; object <= pageTree; ++object)
        table += QByteArray::number(offsets[object]).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<<\n/Size " + QByteArray::number(pageTree + 1) + "\n";
    if (parts.first().info != 0)
        table += "/Info " + QByteArray::number(numbers.first()[parts.first().info]) + " 0 R\n";
    // `written` is now the offset at which the table will start, since the table itself goes out
    // only after this text is complete.
    table += "/Root " + QByteArray::number(numbers.first()[parts.first().catalog]) + " 0 R\n>>\nstartxref\n"
        + QByteArray::number(written) + "\n%%EOF\n";
    write(table);
}
