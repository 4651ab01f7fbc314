// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/folder_choosers.h"

#include "core/l10n/i18n.h"
#include "ui/sidebar/folder_look.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/flow_layout.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// One palette circle: filled with its colour; chosen, a thicker frame, a soft glow of its own
// colour and a check mark (dark on a light colour, white otherwise).
class ColorCircle : public QAbstractButton
{
public:
    // Draws and wires the two pickers of the folder dialogs, one for the colour and one for the
    // icon. The circles, the pill and the tiles hold no selection of their own: each asks its
    // chooser while painting whether it is the chosen one. A click goes to the chooser's
    // setChosen, which ignores an unchanged value, stores a new one, repaints all choices and then
    // emits chosenChanged. The icon chooser also takes an accent from outside, which colours its
    // chosen tile.
    ColorCircle(QString text, FolderColorChooser *chooser)
        : QAbstractButton(chooser)
        , m_text(std::move(text))
        , m_chooser(chooser)
    {
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
        setToolTip(m_text);
        setAccessibleName(m_text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A text that yields no colour gives a transparent disc.
        const QColor fill = FolderLook::color(m_text).value_or(Qt::transparent);
        const bool light = FolderLook::isLight(fill);
        // True only when a colour is set and its text is exactly equal, so the same colour in
        // another letter case is not marked.
        const bool chosen = m_chooser->chosen() == m_text;
        // Leaves a 24 px disc in the 34 px widget; the 5 px margin holds the glow, which reaches 4
        // px out.
        const QRectF disc = QRectF(rect()).adjusted(5, 5, -5, -5);
        if (chosen) {
            QColor glow = fill;
            // Four stacked discs, each 10 % opaque and 1 px smaller than the one before. The
            // outermost ring is covered once, the one next to the disc four times, about 34 % in
            // all, so the glow fades outwards.
            for (int i = 4; i > 0; --i) {
                glow.setAlphaF(0.10);
                p.setBrush(glow);
                p.setPen(Qt::NoPen);
                p.drawEllipse(disc.adjusted(-i, -i, i, i));
            }
        }
        p.setBrush(fill);
        const QColor mark = light ? QColor(AppColors::onLightColor) : QColor(Qt::white);
        if (chosen)
            p.setPen(QPen(mark, 2.5));
        else if (light)
            p.setPen(QPen(QColor(AppColors::hint), 1));
        else
            p.setPen(Qt::NoPen);
        p.drawEllipse(disc);
        if (chosen)
            p.drawPixmap(disc.center().toPoint() - QPoint(7, 7),
                         AppIcons::pixmap(AppIcons::Glyph::check, mark, 14, devicePixelRatioF()));
    }

private:
    QString m_text;
    FolderColorChooser *m_chooser;
};

// The "Standard" pill: a small blue dot and the label; chosen, filled, framed in blue, bold,
// with a check mark after the label.
class StandardPill : public QAbstractButton
{
public:
    explicit StandardPill(FolderColorChooser *chooser)
        : QAbstractButton(chooser)
        , m_chooser(chooser)
    {
        setText(I18n::tr(QStringLiteral("Standard")));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(34);
        // Measured in bold even though the label is normal until chosen, so the pill need not grow
        // when it is. The 58 px cover the 27 px before the label, a 4 px gap and the 14 px check
        // mark, with 13 px to spare.
        QFont bold = font();
        bold.setBold(true);
        setMinimumWidth(QFontMetrics(bold).horizontalAdvance(text()) + 58);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // No colour at all is what this pill stands for.
        const bool chosen = !m_chooser->chosen();
        const QRectF pill = QRectF(rect()).adjusted(1, 4, -1, -4);
        QPainterPath path;
        path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        QColor tint = AppTheme::accentColor();
        tint.setAlphaF(0.12);
        if (chosen)
            p.fillPath(path, tint);
        p.setPen(QPen(chosen ? AppTheme::accentColor() : AppTheme::borderColor(this), chosen ? 1.5 : 1));
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::accentColor());
        p.drawEllipse(QPointF(pill.left() + 14, pill.center().y()), 5, 5);
        QFont f = font();
        f.setBold(chosen);
        p.setFont(f);
        p.setPen(AppTheme::color(AppColors::strongText, this));
        const QRectF label = pill.adjusted(26, 0, -8, 0);
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
        if (chosen) {
            // Measured with the font just used for the label, so the check mark follows the real
            // end of the text.
            const int x = int(label.left()) + QFontMetrics(f).horizontalAdvance(text()) + 4;
            p.drawPixmap(QPoint(x, int(pill.center().y()) - 7),
                         AppIcons::pixmap(AppIcons::Glyph::check, AppTheme::accentColor(), 14, devicePixelRatioF()));
        }
    }

private:
    FolderColorChooser *m_chooser;
};

}

FolderColorChooser::FolderColorChooser(QWidget *parent)
    : QWidget(parent)
{
    auto *flow = new FlowLayout(this, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *pill = new StandardPill(this);
    pill->setObjectName(QStringLiteral("colorStandard"));
    connect(pill, &QAbstractButton::clicked, this, [this] { setChosen(std::nullopt); });
    // The pill has to be the first choice: markedChoice relies on it being at 0 and the circles
    // following in palette order.
    m_choices << pill;
    flow->addWidget(pill);
    for (const QString &text : FolderLook::palette()) {
        auto *circle = new ColorCircle(text, this);
        connect(circle, &QAbstractButton::clicked, this, [this, text] { setChosen(text); });
        m_choices << circle;
        flow->addWidget(circle);
    }
}

void FolderColorChooser::setChosen(const std::optional<QString> &colour)
{
    if (m_chosen == colour)
        return;
    m_chosen = colour;
    // Both the old and the new choice change their look, and since each reads m_chosen when
    // painting, repainting all is enough.
    for (QAbstractButton *choice : m_choices)
        choice->update();
    // Emitted after m_chosen is set, so a slot that calls chosen() gets the new value.
    Q_EMIT chosenChanged();
}

QAbstractButton *FolderColorChooser::markedChoice() const
{
    if (!m_chosen)
        return m_choices.first();
    // Shifted by one for the pill: the third palette colour has index 2 and is choice 3. A colour
    // outside the palette gives -1 and so null.
    const qsizetype at = FolderLook::palette().indexOf(*m_chosen);
    return at < 0 ? nullptr : m_choices.at(at + 1);
}

// One icon tile: the key's glyph, grey in a thin grey frame, or chosen, in the accent colour
// framed and tinted with it.
class IconTile : public QAbstractButton
{
public:
    IconTile(QString key, FolderIconChooser *chooser)
        : QAbstractButton(chooser)
        , m_key(std::move(key))
        , m_chooser(chooser)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(m_key);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Reads private fields of the chooser as its friend. The friend declaration names a global
        // IconTile, so this class cannot move into the anonymous namespace.
        const bool chosen = m_chooser->m_chosen == m_key;
        const QColor accent = m_chooser->m_tileColor;
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        if (chosen) {
            QColor fill = accent;
            fill.setAlphaF(m_chooser->m_fill);
            p.fillPath(tile, fill);
        }
        p.setPen(QPen(chosen ? accent : AppTheme::borderColor(this), chosen ? 1.5 : 1));
        p.drawPath(tile);
        // For a 40 px tile the integer centre is (19, 19); less 10 plus 1 puts the 20 px glyph at
        // 10, with 10 px free on either side.
        p.drawPixmap(rect().center() - QPoint(10, 10) + QPoint(1, 1),
                     AppIcons::pixmap(FolderLook::glyphFor(m_key), chosen ? accent : QColor(AppColors::hint), 20,
                                      devicePixelRatioF()));
    }

private:
    QString m_key;
    FolderIconChooser *m_chooser;
};

FolderIconChooser::FolderIconChooser(QWidget *parent)
    : QWidget(parent)
    , m_tileColor(AppTheme::accentColor())
{
    auto *flow = new FlowLayout(this, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &key : FolderLook::iconKeys()) {
        auto *tile = new IconTile(key, this);
        connect(tile, &QAbstractButton::clicked, this, [this, key] { setChosen(key); });
        m_tiles << tile;
        flow->addWidget(tile);
    }
}

// A key without a tile is accepted too: it is stored and announced, and no tile is marked.
void FolderIconChooser::setChosen(const QString &key)
{
    if (m_chosen == key)
        return;
    m_chosen = key;
    for (QAbstractButton *tile : m_tiles)
        tile->update();
    Q_EMIT chosenChanged();
}

// Changes only how the chosen tile looks, so no signal is emitted. A light accent is swapped for a
// sky blue with a stronger 0.25 fill; a dark one, or a light one with keepLightAccent, is used as
// it is at 0.15. The theme is looked up during this call, so a later theme change shows only after
// the next call.
void FolderIconChooser::setAccent(const QColor &accent, bool keepLightAccent)
{
    const bool swap = FolderLook::isLight(accent) && !keepLightAccent;
    m_tileColor = swap ? QColor(AppTheme::isDark(this) ? AppColors::skyOnDark : AppColors::skyOnLight) : accent;
    m_fill = swap ? 0.25 : 0.15;
    for (QAbstractButton *tile : m_tiles)
        tile->update();
}
