// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"
#include "core/state/notifier.h"
#include "core/state/provider_scope.h"

#include <QSet>
#include <functional>
#include <optional>

struct BuilderState
{
    QList<MailBlock> blocks;
    // Changes not saved yet.
    bool isModified = false;

    bool operator==(const BuilderState &) const = default;
};

// The message designer's document with its undo and redo history and the identity of the saved
// message being edited. Edits never change a block in place: each builds a new top-level list
// that shares every unchanged childless block with the previous states.
class BuilderNotifier : public StateNotifier<BuilderState>
{
    Q_OBJECT
public:
    // `clock` gives the current time in milliseconds since the epoch; block ids are made from it.
    explicit BuilderNotifier(std::function<qint64()> clock = {}, QObject *parent = nullptr);

    // Edits: each sets a new state marked modified and pushes one history snapshot.
    void insertBlock(const QString &type, std::optional<int> index = std::nullopt);
    void insertBlockToColumn(const QString &columnsId, int slotIndex, const QString &type);
    void updateBlock(const QString &id, const OrderedJson &properties);
    // The same change folded into the last undo step when that step is the current one (the
    // later movements of one slider drag); otherwise a step of its own.
    void amendBlock(const QString &id, const OrderedJson &properties);
    void removeBlock(const QString &id);
    void splitBlockIntoColumns(const QString &id);
    // `newIndex` counts positions before the removal, as a reorderable list reports them.
    void reorderBlocks(int oldIndex, int newIndex);

    void undo();
    void redo();
    bool canUndo() const { return m_historyIndex >= 1; }
    bool canRedo() const { return m_historyIndex < m_history.size() - 1; }

    void clearAll();
    // False when the document cannot be read: then nothing changes, page properties included.
    bool loadMessage(qint64 id, const QString &name, const QString &subject, const QString &json);
    // Returns the document's page properties, or null.
    OrderedJson loadAsNewMessage(const QString &subject, const QString &json);
    void setGeneratedMessage(const QString &subject, const QList<MailBlock> &blocks);
    void setSavedMessage(qint64 id, const QString &name, const QString &subject);
    void updatePageProps(const OrderedJson &pageProps) { m_pageProps = pageProps; }

    QString generateJson(const OrderedJson &pageProps) const;
    // Throws MailDocumentError when a block property has the wrong kind.
    QString generateHtml(const OrderedJson &pageProps) const;

    const QList<BuilderState> &history() const { return m_history; }
    qsizetype historyIndex() const { return m_historyIndex; }
    std::optional<qint64> messageId() const { return m_messageId; }
    const std::optional<QString> &messageName() const { return m_messageName; }
    const std::optional<QString> &messageSubject() const { return m_messageSubject; }
    const QString &subjectDraft() const { return m_subjectDraft; }
    void setSubjectDraft(const QString &draft) { m_subjectDraft = draft; }
    // Null when no page properties were loaded or applied.
    const OrderedJson &pageProps() const { return m_pageProps; }

private:
    class IdMaker;

    void applyEdit(QList<MailBlock> blocks, bool amend = false);
    QList<MailBlock> withProperties(const QString &id, const OrderedJson &properties) const;
    void restart(QList<MailBlock> blocks, bool modified);

    std::function<qint64()> m_clock;
    // The last millisecond value used in an id: ids made in the same millisecond take the next
    // values, so two new blocks never share an id.
    qint64 m_lastMillis = 0;

    QList<BuilderState> m_history;
    qsizetype m_historyIndex = 0;
    std::optional<qint64> m_messageId;
    std::optional<QString> m_messageName;
    std::optional<QString> m_messageSubject;
    QString m_subjectDraft;
    OrderedJson m_pageProps;
};

// One designer document for the whole life of the application.
extern const Provider<BuilderNotifier> builderProvider;
