// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/builder_notifier.h"

#include "core/document/mail_document.h"
#include "core/mail/email_html_generator.h"
#include "core/foundation/log.h"

#include <QDateTime>

// Edits a tree of mail blocks and keeps a linear undo history. Each edit builds a new block list
// from the current state and hands it to applyEdit, which records a snapshot and publishes it;
// undo and redo only move an index over the snapshots. Loading, clearing and generating content go
// through restart, which replaces the history with a single entry. Page properties and message
// identity live beside the history, so undo and redo leave them alone.
const Provider<BuilderNotifier> builderProvider("builderProvider", [](ProviderScope &) {
    return std::make_unique<BuilderNotifier>();
});

using Blocks = QList<MailBlock>;

// Makes the ids of one edit. An id keeps its time form (milliseconds, optionally after a
// prefix), but takes the next millisecond value when the current one was used already or
// the id is taken in the document, so every id is unique in it.
class BuilderNotifier::IdMaker
{
public:
    // The ids are gathered once, from the state before the edit. take() adds the ones it hands
    // out, so a single maker can serve a whole edit.
    explicit IdMaker(BuilderNotifier &owner)
        : m_owner(owner)
    {
        collect(owner.state().blocks);
    }

    // `prefix` followed by the time; `suffixes` name ids that will be derived from it.
    QString take(const QString &prefix = {}, const QStringList &suffixes = {})
    {
        // Starting at least one past m_lastMillis keeps ids rising even when the clock stands
        // still or steps back. With the clock and m_lastMillis both at 1000 the first candidate is
        // 1001, and if the document already holds 1001 the loop goes on to 1002.
        for (qint64 millis = std::max(m_owner.m_clock(), m_owner.m_lastMillis + 1);; ++millis) {
            const QString id = prefix + QString::number(millis);
            // The derived names must be free as well: with the suffix _left, candidate 1001 is
            // refused when 1001_left is in the document.
            const bool free = !m_used.contains(id)
                && std::none_of(suffixes.begin(), suffixes.end(),
                                [&](const QString &suffix) { return m_used.contains(id + suffix); });
            if (!free)
                continue;
            // Stored in the owner because a maker lasts for one edit only; the next maker carries
            // on from here.
            m_owner.m_lastMillis = millis;
            m_used.insert(id);
            for (const QString &suffix : suffixes)
                m_used.insert(id + suffix);
            return id;
        }
    }

    MailBlock newBlock(const QString &type)
    {
        // A columns block reserves both slot names together with its own id, so neither can clash
        // with an existing block.
        static const QStringList slots = {QStringLiteral("_left"), QStringLiteral("_right")};
        return MailBlock::createDefault(take({}, type == BlockType::columns ? slots : QStringList()), type);
    }

    MailBlock emptySlot(const QString &ownerId)
    {
        return MailBlock(take(ownerId + QStringLiteral("_empty_")), BlockType::empty);
    }

private:
    void collect(const Blocks &blocks)
    {
        // Children are walked too, because an id must be unique in the whole tree and not just at
        // the top level.
        for (const MailBlock &block : blocks) {
            m_used.insert(block.id());
            collect(block.children());
        }
    }

    BuilderNotifier &m_owner;
    QSet<QString> m_used;
};

namespace {

// Rebuilds every block with children; `onMatch` replaces the block with the id (whose own
// children are then not walked).
Blocks mapTree(const Blocks &blocks, const QString &id, const std::function<MailBlock(const MailBlock &)> &onMatch)
{
    // An id that matches nothing gives a list with the same content, which the callers still
    // record as an edit.
    Blocks out;
    out.reserve(blocks.size());
    for (const MailBlock &block : blocks) {
        if (block.id() == id)
            out.append(onMatch(block));
        else if (block.hasChildren())
            out.append(block.copyWith(std::nullopt, mapTree(block.children(), id, onMatch)));
        else
            out.append(block);
    }
    return out;
}

// Both document forms. The page properties are taken as soon as they are read, before the
// blocks are converted; a conversion error leaves them taken.
Blocks readDocument(const QString &json, OrderedJson &pageProps)
{
    const OrderedJson document = Json::parse(json.toUtf8());
    // The array form holds blocks only, so pageProps keeps whatever value the caller passed in.
    if (document.is_array())
        return MailDocument::blocksFromJson(document);
    // A document that is neither an array nor an object counts as empty rather than as an error.
    if (!document.is_object())
        return {};
    if (const auto it = document.find("pageProps"); it != document.end() && it->is_object())
        pageProps = *it;
    const auto it = document.find("blocks");
    return it == document.end() || it->is_null() ? Blocks() : MailDocument::blocksFromJson(*it);
}

}

// Without a clock the system time is used. The history starts with one empty state, so
// m_historyIndex 0 is valid from the beginning.
BuilderNotifier::BuilderNotifier(std::function<qint64()> clock, QObject *parent)
    : StateNotifier(BuilderState{}, parent)
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_history({BuilderState{}})
{
}

void BuilderNotifier::insertBlock(const QString &type, std::optional<int> index)
{
    IdMaker ids(*this);
    const MailBlock block = ids.newBlock(type);
    Blocks blocks = state().blocks;
    // An index equal to the list size is accepted and inserts at the end; a missing or
    // out-of-range one appends.
    if (!index || *index < 0 || *index > blocks.size())
        blocks.append(block);
    else
        blocks.insert(*index, block);
    applyEdit(std::move(blocks));
}

void BuilderNotifier::insertBlockToColumn(const QString &columnsId, int slotIndex, const QString &type)
{
    IdMaker ids(*this);
    const MailBlock block = ids.newBlock(type);
    applyEdit(mapTree(state().blocks, columnsId, [&](const MailBlock &columns) {
        // A negative slot leaves the columns block as it was, yet the edit still takes an undo
        // step.
        if (slotIndex < 0)
            return columns;
        Blocks children = columns.children();
        // Missing slots are filled with empty blocks up to the wanted one. With one child and
        // slotIndex 2, two are added, and the last of them is then replaced by the new block.
        while (slotIndex >= children.size())
            children.append(ids.emptySlot(columnsId));
        children[slotIndex] = block;
        return columns.copyWith(std::nullopt, std::move(children));
    }));
}

void BuilderNotifier::updateBlock(const QString &id, const OrderedJson &properties)
{
    applyEdit(withProperties(id, properties));
}

void BuilderNotifier::amendBlock(const QString &id, const OrderedJson &properties)
{
    // Amending needs a current snapshot that is the newest and not the first. Overwriting entry 0
    // would lose the state to go back to, and overwriting an older entry would leave redo steps
    // that no longer follow from it.
    applyEdit(withProperties(id, properties), m_historyIndex >= 1 && m_historyIndex == m_history.size() - 1);
}

QList<MailBlock> BuilderNotifier::withProperties(const QString &id, const OrderedJson &properties) const
{
    return mapTree(state().blocks, id, [&](const MailBlock &block) {
        // The new properties are laid over the old ones, so keys the caller leaves out keep their
        // values, and a value that is not an object changes nothing.
        OrderedJson merged = block.properties();
        if (properties.is_object()) {
            for (const auto &[key, value] : properties.items())
                merged[key] = value; // existing keys keep their place, new ones follow
        }
        return block.copyWith(std::move(merged));
    });
}

void BuilderNotifier::removeBlock(const QString &id)
{
    IdMaker ids(*this);
    // Inside a column the slot stays, as an empty block; elsewhere the block is dropped.
    const std::function<Blocks(const Blocks &, bool)> filter = [&](const Blocks &blocks, bool inColumn) {
        Blocks out;
        for (const MailBlock &block : blocks) {
            if (block.id() == id) {
                // Keeping a placeholder stops the neighbouring columns from moving into the gap.
                // Its id is built from the removed one, such as 7_empty_1001 for block 7.
                if (inColumn)
                    out.append(ids.emptySlot(id));
            } else if (block.hasChildren()) {
                // Only the direct parent decides: the flag is worked out again at each level, so a
                // block whose parent has another type is dropped even when a columns block lies
                // further up.
                out.append(block.copyWith(std::nullopt, filter(block.children(), block.type() == BlockType::columns)));
            } else {
                out.append(block);
            }
        }
        return out;
    };
    applyEdit(filter(state().blocks, false));
}

void BuilderNotifier::splitBlockIntoColumns(const QString &id)
{
    IdMaker ids(*this);
    applyEdit(mapTree(state().blocks, id, [&](const MailBlock &block) {
        // The original block keeps its id and becomes the left child. Splitting block 5 at time
        // 1001 gives the outer id 5_split_1001 and the right child 5_split_1001_right, which is
        // reserved here before it is used.
        const QString columnsId = ids.take(block.id() + QStringLiteral("_split_"), {QStringLiteral("_right")});
        const OrderedJson props = {{"colGap", 16.0}, {"colMarginH", 8.0}, {"colMarginV", 8.0}, {"vAlign", "top"}};
        return MailBlock(columnsId, BlockType::columns, props,
                         {block, MailBlock(columnsId + QStringLiteral("_right"), BlockType::empty)});
    }));
}

void BuilderNotifier::reorderBlocks(int oldIndex, int newIndex)
{
    Blocks blocks = state().blocks;
    // Out-of-range positions (never sent by the designer's list) leave the order as it is.
    if (oldIndex >= 0 && oldIndex < blocks.size() && newIndex >= 0 && newIndex <= blocks.size()) {
        // Taking the block out moves later positions down by one, hence the correction when moving
        // forward. In A, B, C, moving 0 to 3 leaves B, C and inserts at 2, giving B, C, A; moving
        // 2 to 0 needs no correction.
        const MailBlock moved = blocks.takeAt(oldIndex);
        blocks.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, moved);
    }
    applyEdit(std::move(blocks));
}

void BuilderNotifier::undo()
{
    if (m_historyIndex <= 0)
        return;
    --m_historyIndex;
    // The state is published as modified whatever flag the snapshot carries, so stepping back to a
    // freshly loaded document still shows as modified.
    setState({m_history[m_historyIndex].blocks, true});
}

void BuilderNotifier::redo()
{
    if (m_historyIndex >= m_history.size() - 1)
        return;
    ++m_historyIndex;
    setState({m_history[m_historyIndex].blocks, true});
}

void BuilderNotifier::clearAll()
{
    m_messageId.reset();
    m_messageName.reset();
    m_messageSubject.reset();
    m_pageProps = nullptr;
    m_subjectDraft.clear();
    restart({}, false);
}

bool BuilderNotifier::loadMessage(qint64 id, const QString &name, const QString &subject, const QString &json)
{
    Blocks blocks;
    // Reading works on a copy, so an error part-way leaves the member untouched. A document
    // without page properties keeps the ones already in force.
    OrderedJson pageProps = m_pageProps;
    try {
        blocks = readDocument(json, pageProps);
    } catch (const std::exception &e) {
        Log::dev(QStringLiteral("Errore nel caricamento del messaggio: ") + QString::fromUtf8(e.what()));
        return false;
    }
    // The members are set before restart publishes the blocks, so a listener that asks for the
    // message id or subject gets those of the new message.
    m_pageProps = std::move(pageProps);
    m_messageId = id;
    m_messageName = name;
    m_messageSubject = subject;
    m_subjectDraft = subject;
    restart(std::move(blocks), false);
    return true;
}

OrderedJson BuilderNotifier::loadAsNewMessage(const QString &subject, const QString &json)
{
    OrderedJson pageProps;
    Blocks blocks;
    try {
        // Unlike in loadMessage, a failure does not stop the load: the designer opens with no
        // blocks, with any page properties read before the error, and marked modified.
        blocks = readDocument(json, pageProps);
    } catch (const std::exception &e) {
        Log::dev(QStringLiteral("Errore nel caricamento del template: ") + QString::fromUtf8(e.what()));
        blocks.clear();
    }
    m_messageId.reset();
    m_messageName.reset();
    m_messageSubject = subject;
    m_subjectDraft = subject;
    m_pageProps = pageProps;
    restart(std::move(blocks), true);
    return pageProps;
}

void BuilderNotifier::setGeneratedMessage(const QString &subject, const QList<MailBlock> &blocks)
{
    // The message id, name and page properties are kept, so the generated blocks replace the
    // content of the message being edited.
    m_messageSubject = subject;
    m_subjectDraft = subject;
    restart(blocks, true);
}

void BuilderNotifier::setSavedMessage(qint64 id, const QString &name, const QString &subject)
{
    m_messageId = id;
    m_messageName = name;
    m_messageSubject = subject;
    m_subjectDraft = subject;
    // Only the published state is marked as saved. The history is kept, so edits made before the
    // save can still be undone.
    setState({state().blocks, false});
}

QString BuilderNotifier::generateJson(const OrderedJson &pageProps) const
{
    return QString::fromUtf8(MailDocument::toJson(state().blocks, pageProps));
}

QString BuilderNotifier::generateHtml(const OrderedJson &pageProps) const
{
    return EmailHtmlGenerator::buildEmailHtml(state().blocks, pageProps);
}

// The history is brought up to date before the new state is published: a listener reads
// canUndo() and canRedo() of the state it is told about.
void BuilderNotifier::applyEdit(QList<MailBlock> blocks, bool amend)
{
    if (amend) {
        // The current snapshot is overwritten in place, so the history keeps its length and undo
        // still leads to the state before the first of the amended changes.
        m_history[m_historyIndex] = {blocks, true};
        setState({std::move(blocks), true});
        return;
    }
    // A new edit after an undo discards the undone states. With four snapshots and index 1, the
    // list is cut to two and the new state becomes entry 2, leaving nothing to redo.
    if (m_historyIndex < m_history.size() - 1)
        m_history.resize(m_historyIndex + 1);
    m_history.append({blocks, true});
    m_historyIndex = m_history.size() - 1;
    setState({std::move(blocks), true});
}

void BuilderNotifier::restart(QList<MailBlock> blocks, bool modified)
{
    // A single entry at index 0 makes both canUndo() and canRedo() false, and it must be in place
    // before the state is published.
    m_history = {BuilderState{blocks, modified}};
    m_historyIndex = 0;
    setState({std::move(blocks), modified});
}
