// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/recipient_log_delegate.h"

#include "core/constants/send_states.h"
#include "ui/campaigns/recipient_log_model.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <climits>

namespace {

using AppIcons::Glyph;

// Paints the cells of the recipient log without the style's own item drawing. paint() takes the
// row's record from the model, draws the stripe and the separating line, then picks the content by
// column; the record's upper-case status chooses glyphs and colours. badgeFont() and badgeWidth()
// serve the painting, the shown text and the column width alike, so what is measured matches what
// is drawn. hasTrack() decides which rows get a journey track, and the dialog asks it too before
// it opens a journey.
struct StatusLook
{
    Glyph glyph;
    QRgb color;
};

// The comparison is exact, so callers pass upperStatus(). A state other than the three known ones
// gets the neutral info look.
StatusLook statusLook(const QString &upperStatus)
{
    if (upperStatus == RecipientState::inviato)
        return {Glyph::checkCircle, AppColors::recipientSent};
    if (upperStatus == RecipientState::fallito)
        return {Glyph::errorCircle, AppColors::recipientFailed};
    if (upperStatus == RecipientState::daInviare)
        return {Glyph::clock, AppColors::recipientQueued};
    return {Glyph::infoCircle, AppColors::recipientOther};
}

QString elided(const QString &text, const QFont &font, int width)
{
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

// A badge holds its glyph (7 + 14 + 4) and its words with 6 after them, in a smaller bold font.
constexpr int badgeLead = 25;
constexpr int badgeTrail = 6;
// paint() takes this off both sides of the cell and statusColumnWidth() adds it back twice; the
// two must agree or the widest badge would be cut.
constexpr int cellPadding = 10;

QFont badgeFont(const QFont &base)
{
    QFont font = base;
    font.setBold(true);
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

// The badge's width for its words, and the room its words have in a cell.
int badgeWidth(const QString &label, const QFont &font, int cellWidth)
{
    // The 3 is slack that keeps a fitting label from being elided. Words 60 wide need 60 + 25 + 6
    // + 3 = 94; in a cell of 80 the badge stops at 80 and leaves 49 for the words.
    return std::min(cellWidth, QFontMetrics(font).horizontalAdvance(label) + badgeLead + badgeTrail + 3);
}

}

RecipientLogDelegate::RecipientLogDelegate(const RecipientLogModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

bool RecipientLogDelegate::hasTrack(const RecipientRecord &record)
{
    const QString status = record.upperStatus();
    return status == RecipientState::inviato || status == RecipientState::fallito;
}

QString RecipientLogDelegate::shownStatusText(const RecipientRecord &record, int cellWidth, const QFont &viewFont)
{
    const QFont font = badgeFont(viewFont);
    const QString label = RecipientLogModel::statusText(record);
    // The room for the words is the badge less its lead and trail, the same box paintStatus()
    // draws into.
    return elided(label, font, badgeWidth(label, font, cellWidth) - badgeLead - badgeTrail);
}

int RecipientLogDelegate::statusColumnWidth(const QFont &viewFont)
{
    const QFont font = badgeFont(viewFont);
    // The floor for short labels. Words 80 wide make a badge of 114 and, with the padding, a
    // column of 134, which replaces it.
    int widest = 105;
    for (const QString &state : {RecipientState::inviato, RecipientState::fallito, RecipientState::daInviare}) {
        RecipientRecord record;
        record.stato = state;
        // INT_MAX as the cell width lifts the cap in badgeWidth(), so the badge is measured at its
        // full size.
        widest = std::max(widest, badgeWidth(RecipientLogModel::statusText(record), font, INT_MAX) + 2 * cellPadding);
    }
    return widest;
}

QSize RecipientLogDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(100, option.fontMetrics.height() + 24);
}

void RecipientLogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RecipientRecord record = m_model.listedRecord(index.row());
    const QWidget *context = option.widget;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Rows count from 0, so the first one takes the even colour.
    painter->fillRect(option.rect, index.row() % 2 == 1 ? AppTheme::tableRowOddColor(context) : AppTheme::tableRowEvenColor(context));
    painter->setPen(AppTheme::borderColor(context));
    // The bottom of a QRect is its last pixel row, so the line stays inside this row and the next
    // one does not paint over it.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    const QRect cell = option.rect.adjusted(cellPadding, 0, -cellPadding, 0);
    const QColor text = AppTheme::color(AppColors::strongText, context);
    QFont font = option.font;
    switch (index.column()) {
    case RecipientLogModel::statusColumn:
        paintStatus(painter, cell, record, font);
        break;
    case RecipientLogModel::emailColumn:
        // The address differs from the name and the date only by its bold font, so it falls
        // through to their drawing.
        font.setBold(true);
        [[fallthrough]];
    case RecipientLogModel::nameColumn:
    case RecipientLogModel::sentAtColumn: {
        painter->setFont(font);
        painter->setPen(text);
        painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, elided(index.data().toString(), font, cell.width()));
        break;
    }
    case RecipientLogModel::outcomeColumn:
        paintOutcome(painter, cell, record, font, text);
        break;
    case RecipientLogModel::journeyColumn:
        if (hasTrack(record))
            paintTrack(painter, cell, record);
        break;
    default:
        break;
    }
    painter->restore();
}

void RecipientLogDelegate::paintStatus(QPainter *painter, const QRect &cell, const RecipientRecord &record, const QFont &base) const
{
    const StatusLook look = statusLook(record.upperStatus());
    const QColor color = AppTheme::color(look.color);
    const QFont font = badgeFont(base);
    const QRect badge(cell.left(), cell.center().y() - 12, badgeWidth(RecipientLogModel::statusText(record), font, cell.width()), 24);
    QColor tint = color;
    tint.setAlpha(36);
    painter->setPen(QPen(color, 1));
    painter->setBrush(tint);
    // The half pixel puts the one-pixel outline on whole pixels, which keeps it sharp under
    // antialiasing. The radius of 12 is half the height of 24, so the ends are round.
    painter->drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->drawPixmap(QRect(badge.left() + 7, badge.center().y() - 7, 14, 14), AppIcons::pixmap(look.glyph, color, 14));
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(badge.adjusted(badgeLead, 0, -badgeTrail, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      shownStatusText(record, cell.width(), base));
}

void RecipientLogDelegate::paintOutcome(QPainter *painter, const QRect &cell, const RecipientRecord &record, const QFont &base,
                                        const QColor &text) const
{
    const QString status = record.upperStatus();
    const QString label = RecipientLogModel::outcomeText(record);
    QFont font = base;
    QRect textBox = cell;
    QColor color = text;
    // Draws the icon and also changes color and textBox for the label drawn at the end, so it must
    // run before the pen is set. The text starts at 22: 16 for the icon and 6 of space.
    auto glyph = [&](Glyph g, QRgb rgb) {
        color = AppTheme::color(rgb);
        painter->drawPixmap(QRect(cell.left(), cell.center().y() - 8, 16, 16), AppIcons::pixmap(g, color, 16));
        textBox.setLeft(cell.left() + 22);
    };
    if (status == RecipientState::fallito) {
        glyph(Glyph::errorCircle, AppColors::recipientFailed);
    } else if (status == RecipientState::inviato) {
        glyph(Glyph::checkCircle, AppColors::recipientSent);
    } else if (status == RecipientState::daInviare) {
        // A queued recipient has no icon, so its text keeps the whole cell. Unknown states take
        // none of these branches and stay in the plain text colour.
        font.setItalic(true);
        color = AppTheme::color(AppColors::mutedText);
    }
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, elided(label, font, textBox.width()));
}

void RecipientLogDelegate::paintTrack(QPainter *painter, const QRect &cell, const RecipientRecord &record) const
{
    const bool failed = record.isFailed();
    const QColor idle = AppTheme::color(AppColors::journeyIdle);
    // The first step counts as reached for each row drawn here, even a failed one. The others are
    // tested separately, so a later dot can be lit while an earlier one is idle.
    const bool reached[4] = {true, record.upperStatus() == RecipientState::inviato, record.isContactRead(),
                             record.isJourneyClicked()};
    // A failure changes the colour of the first dot only.
    const QRgb colors[4] = {failed ? AppColors::journeyFailed : AppColors::journeySent, AppColors::journeyDelivered,
                            AppColors::journeyRead, AppColors::journeyClicked};
    const int dot = 10;
    const int gap = 14;
    // Four dots of 10, three gaps of 14 and 8 at either end make 40 + 42 + 16 = 98.
    const int width = 4 * dot + 3 * gap + 16;
    const QRectF frame(cell.left(), cell.center().y() - 11, width, 22);
    painter->setPen(QPen(AppTheme::borderColor(), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
    const qreal y = frame.center().y();
    for (int i = 0; i < 4; ++i) {
        // The centres fall at 13, 37, 61 and 85 from the frame's left edge; the last dot ends at
        // 90, which leaves the same 8 as at the start.
        const qreal x = frame.left() + 8 + i * (dot + gap) + dot / 2.0;
        const QColor color = reached[i] ? AppTheme::color(colors[i]) : idle;
        if (i > 0) {
            painter->setPen(QPen(color, 2));
            // The connector belongs to the step it leads to and takes its colour. For the second
            // dot it runs from 20 to 30, two pixels clear of the first dot's edge at 18 and of its
            // own at 32.
            painter->drawLine(QPointF(x - dot / 2.0 - gap + 2, y), QPointF(x - dot / 2.0 - 2, y));
        }
        if (reached[i]) {
            QColor glow = color;
            glow.setAlpha(60);
            painter->setPen(Qt::NoPen);
            painter->setBrush(glow);
            painter->drawEllipse(QPointF(x, y), dot / 2.0 + 2.5, dot / 2.0 + 2.5);
            painter->setBrush(color);
            painter->drawEllipse(QPointF(x, y), dot / 2.0, dot / 2.0);
        } else {
            painter->setPen(QPen(idle, 1.6));
            painter->setBrush(Qt::NoBrush);
            // The radius shrinks by half the pen's 1.6, so the ring's outer edge is at 5, the same
            // as a filled dot.
            painter->drawEllipse(QPointF(x, y), dot / 2.0 - 0.8, dot / 2.0 - 0.8);
        }
    }
}
