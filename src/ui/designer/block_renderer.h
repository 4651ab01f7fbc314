// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/designer/block_style.h"

#include <QColor>
#include <QHash>
#include <QFont>
#include <QMarginsF>
#include <QSet>
#include <QRectF>
#include <QSizeF>
#include <QTextDocument>
#include <memory>
#include <string>

class CanvasPictures;
class QPainter;

// Paints the four borders of a block over its box. The plan is worked out again only when one
// of the values or the box's size changes; an unchanged block repaints from the plan it has.
class CustomBorderPainter
{
public:
    explicit CustomBorderPainter(BlockStyle::Borders borders = {})
        : m_borders(std::move(borders))
    {
    }
    const BlockStyle::Borders &borders() const { return m_borders; }
    bool shouldRepaint(const CustomBorderPainter &previous) const { return !(m_borders == previous.m_borders); }
    void paint(QPainter &painter, const QSizeF &size);
    // The plan drawn by the last paint (for a box of `size`).
    const BlockStyle::BorderPlan &plan(const QSizeF &size);

private:
    BlockStyle::Borders m_borders;
    BlockStyle::BorderPlan m_plan;
    QSizeF m_planSize{-1, -1};
};

// What a text block's own properties give its content in the e-mail (the generator's box
// around the text: size, colour, alignment), unless the content's own styles say otherwise.
// The canvas and the editor over the block take it as their document's defaults, so the
// text looks in the designer as it will in the e-mail.
struct TextLook
{
    QFont font;
    QColor color;
    Qt::Alignment align = Qt::AlignLeft;

    bool operator==(const TextLook &) const = default;
    static TextLook of(const MailBlock &block);
    // The defaults of `document`: its font and the alignment of every line without its own.
    // The colour is the painter's (the palette's text colour).
    void applyTo(QTextDocument &document) const;
};

// How each kind of block is measured and drawn on the designer canvas: the design wrapper
// (background, radius, padding, borders) and the content by type. It approximates the e-mail
// the generator writes from the same properties and never changes a block. Text documents,
// border plans and pictures are kept per block id and made again only when the block's values
// differ.
class BlockRenderer
{
public:
    explicit BlockRenderer(CanvasPictures &pictures);
    ~BlockRenderer();

    // Padding plus border width on each side: where the content starts inside the frame.
    static QMarginsF contentInsets(const MailBlock &block);
    // The content's size at `width` for every kind but columns (laid out by the canvas).
    QSizeF contentSize(const MailBlock &block, double width);

    // The wrapper's background (clipped to its radius), then the content, then the borders.
    void paint(QPainter &painter, const MailBlock &block, const QRectF &frame);
    void paintBorders(QPainter &painter, const MailBlock &block, const QRectF &frame);

    // The picture box of an image block in a content box of `width` (placeholder size included).
    QSizeF pictureBox(const MailBlock &block, double width);
    // Forgets what belongs to blocks no longer in the document.
    void retain(const QSet<QString> &ids);

    // The document of the text block being edited in place: it is measured instead of the
    // block's HTML and not painted (the editor over the block shows it). None to stop.
    void setLiveText(const QString &id, const QTextDocument *document);

    // A text block's laid-out document (tests read what it shows).
    const QTextDocument *textDocument(const MailBlock &block, double width);

private:
    struct TextEntry
    {
        std::string content;
        TextLook look;
        double width = -1;
        std::shared_ptr<QTextDocument> document; // shared: QHash copies its values
    };

    void paintContent(QPainter &painter, const MailBlock &block, const QRectF &content);
    void paintText(QPainter &painter, const MailBlock &block, const QRectF &content);
    void paintImage(QPainter &painter, const MailBlock &block, const QRectF &content);
    void paintButton(QPainter &painter, const MailBlock &block, const QRectF &content);
    TextEntry &textEntry(const MailBlock &block, double width);
    CustomBorderPainter &borderPainter(const MailBlock &block);

    CanvasPictures &m_pictures;
    QHash<QString, TextEntry> m_texts;
    QHash<QString, CustomBorderPainter> m_borders;
    QString m_liveId;
    const QTextDocument *m_live = nullptr;
};

// The button block's text, font and inner padding, read as the canvas draws them.
struct ButtonLook
{
    QString label;
    QFont font;
    QRgb background = 0;
    QRgb textColor = 0;
    double paddingV = 12;
    double paddingH = 24;
    double radius = 5;

    static ButtonLook of(const MailBlock &block);
};
