// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

class RecipientLogModel;
struct RecipientRecord;

// Paints the recipient log's cells: the status badge, the outcome, the journey track, and the
// striped rows with their separating lines.
class RecipientLogDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    RecipientLogDelegate(const RecipientLogModel &model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Whether the row has a journey track: sent or failed recipients only.
    static bool hasTrack(const RecipientRecord &record);
    // The status badge's words as drawn in a cell of that inner width (the column less 10 on
    // either side) in the view's font: cut with an ellipsis when the badge does not fit.
    static QString shownStatusText(const RecipientRecord &record, int cellWidth, const QFont &viewFont);
    // The status column's width in the view's font: at least 105, and room for the widest badge
    // of the known states in the current language.
    static int statusColumnWidth(const QFont &viewFont);

private:
    void paintStatus(QPainter *painter, const QRect &cell, const RecipientRecord &record, const QFont &font) const;
    void paintOutcome(QPainter *painter, const QRect &cell, const RecipientRecord &record, const QFont &font,
                      const QColor &text) const;
    void paintTrack(QPainter *painter, const QRect &cell, const RecipientRecord &record) const;

    const RecipientLogModel &m_model;
};
