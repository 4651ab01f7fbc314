// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"

#include <QColor>
#include <QCoroTask>
#include <QSlider>
#include <QString>
#include <optional>

class BuilderNotifier;
class DesignerDialogs;
class QLabel;

// How the floating editors of one block write it: one property at a time through the
// designer's notifier, each write one undo step; the later movements of one slider drag
// are folded into the step of its first.
class BlockPropertyWriter
{
public:
    BlockPropertyWriter(BuilderNotifier &builder, QString blockId)
        : m_builder(builder)
        , m_blockId(std::move(blockId))
    {
    }

    const QString &blockId() const { return m_blockId; }
    BuilderNotifier &builder() const { return m_builder; }
    // The block as the document holds it now; none once it is gone.
    std::optional<MailBlock> block() const;

    void write(const char *key, OrderedJson value);
    // A slider's value: `continuing` folds it into the step of the same drag.
    void writeDragged(const char *key, double value, bool continuing);

    // The colour picker over `parent` (the editor this writer belongs to), starting from the
    // key's colour: an opaque choice is written as "#RRGGBB", "no colour" as null, closing the
    // picker writes nothing.
    QCoro::Task<> pickColor(std::string key, DesignerDialogs &dialogs, QWidget *parent);

    // "#" and the six upper-case hexadecimal digits of a colour's red, green and blue.
    static QString hexText(const QColor &color);

private:
    BuilderNotifier &m_builder;
    QString m_blockId;
};

// A continuous slider that writes a whole number at every movement, the movements of one drag
// being one undo step. It shows a stored value clamped to its range, without writing it.
class PropertySlider : public QSlider
{
    Q_OBJECT
public:
    PropertySlider(BlockPropertyWriter &writer, const char *key, int minimum, int maximum, QWidget *parent = nullptr);
    // Shows `value` (clamped to the range) without writing it.
    void display(double value);

private:
    BlockPropertyWriter &m_writer;
    const char *m_key;
    bool m_dragWritten = false;
};
