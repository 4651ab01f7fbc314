// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/designer_toolbar.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace {

// Builds the designer's top row once, from a table of entries, and afterwards only recolours it.
// The constructor turns each entry into a button that emits triggered() with its command, and
// keeps the command and button as a pair in m_buttons, where button(), setAvailable() and
// restyle() find it. render() brings in the designer's state and remembers the two flags that
// decide which buttons are drawn in the accent colour. restyle() reads those flags and sets all
// colours; it runs at the end of construction, when a flag changes and when the palette or style
// changes.
struct Entry
{
    DesignerToolbar::Command command;
    AppIcons::Glyph glyph;
    QString tip;
    bool larger = false;
};

QFrame *separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setProperty("divider", true);
    line->setFixedHeight(24);
    return line;
}

}

DesignerToolbar::DesignerToolbar(QWidget *parent)
    : QWidget(parent)
    , m_row(new QWidget)
    , m_titleIcon(new QLabel)
    , m_marker(new QLabel)
{
    using C = DesignerToolbar::Command;
    using G = AppIcons::Glyph;
    setObjectName(QStringLiteral("designerToolbar"));
    setFixedHeight(rowHeight);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the row stretch to the full width when there is room; below its minimum width the
    // horizontal bar appears.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(m_row);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 1); // the border below
    outer->addWidget(scroll);

    auto *layout = new QHBoxLayout(m_row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(4);
    auto *title = new QLabel(I18n::tr(QStringLiteral("Editor Newsletter")));
    title->setObjectName(QStringLiteral("designerTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(16);
    title->setFont(titleFont);
    layout->addWidget(m_titleIcon);
    layout->addWidget(title);
    layout->addSpacing(8);

    const QList<Entry> entries{
        {C::toggleBorders, G::borders, I18n::tr(QStringLiteral("Mostra/Nascondi Bordi Blocchi"))},
        {C::pageProperties, G::tune, I18n::tr(QStringLiteral("Proprietà Pagina"))},
        {C::generateWithAi, G::sparkle, I18n::tr(QStringLiteral("Genera con AI"))},
        {C::chooseTemplate, G::grid, I18n::tr(QStringLiteral("Scegli template"))},
        {C::newMessage, G::newMessage, I18n::tr(QStringLiteral("Nuovo Messaggio"))},
        {C::openMessage, G::folderOpen, I18n::tr(QStringLiteral("Apri Messaggio"))},
        {C::saveMessage, G::save, I18n::tr(QStringLiteral("Salva Messaggio"))},
        {C::saveAsTemplate, G::bookmarkAdd, I18n::tr(QStringLiteral("Salva come template"))},
        {C::spamCheck, G::privacy, I18n::tr(QStringLiteral("Verifica Spam Score")), true},
        {C::preview, G::eye, I18n::tr(QStringLiteral("Anteprima Messaggio"))},
        {C::sendTest, G::flask, I18n::tr(QStringLiteral("Invia Prova")), true},
    };
    for (const Entry &entry : entries) {
        // A divider goes before the first command of a group, so these tests must follow any
        // change in the order of the entries.
        if (entry.command == C::toggleBorders || entry.command == C::generateWithAi
            || entry.command == C::newMessage)
            layout->addWidget(separator());
        // The marker sits right behind the save commands and in front of the checks, which get
        // their own divider.
        if (entry.command == C::spamCheck) {
            m_marker->setObjectName(QStringLiteral("savedMessageMarker"));
            layout->addWidget(m_marker);
            layout->addWidget(separator());
        }
        auto *button = new QToolButton;
        // The name carries the enumerator's number: toggleBorders gives "designerCommand0",
        // sendTest "designerCommand10". Reordering Command therefore renames the buttons.
        button->setObjectName(QStringLiteral("designerCommand%1").arg(int(entry.command)));
        button->setAutoRaise(true);
        button->setToolTip(entry.tip);
        button->setIconSize(entry.larger ? QSize(24, 24) : QSize(21, 21));
        // Kept on the button because restyle() has to draw the icon again in other colours after
        // the entries are gone.
        button->setProperty("glyph", int(entry.glyph));
        // The command is captured by value, since the entries end with the constructor.
        connect(button, &QToolButton::clicked, this, [this, command = entry.command] { Q_EMIT triggered(command); });
        layout->addWidget(button);
        m_buttons.append({entry.command, button});
    }
    layout->addStretch(1);
    // The buttons get their first icons here, so this has to come after the loop.
    restyle();
}

QToolButton *DesignerToolbar::button(Command command) const
{
    for (const auto &[which, button] : m_buttons)
        if (which == command)
            return button;
    return nullptr;
}

// Relies on the constructor's table holding an entry for every Command, because button() returns
// null for a command without one.
void DesignerToolbar::setAvailable(Command command, bool available)
{
    button(command)->setVisible(available);
}

void DesignerToolbar::render(bool showBorders, bool savedMessage, const QString &marker)
{
    // Updated before the early return: the marker's text can change while both flags stay the
    // same.
    m_marker->setText(marker);
    m_marker->setVisible(!marker.isEmpty());
    if (showBorders == m_showBorders && savedMessage == m_saved)
        return;
    m_showBorders = showBorders;
    m_saved = savedMessage;
    restyle();
}

void DesignerToolbar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
    QWidget::changeEvent(event);
}

// Safe to repeat, as each run sets every icon and style sheet afresh from the flags. The sheets go
// on the children, not on the toolbar, whose own StyleChange would call this again.
void DesignerToolbar::restyle()
{
    const QColor glyph = AppTheme::color(AppColors::glyph, this);
    const QColor accent = AppTheme::accentColor();
    m_titleIcon->setPixmap(AppIcons::pixmap(AppIcons::Glyph::emailNewsletter, accent, 22, devicePixelRatioF()));
    for (const auto &[command, button] : m_buttons) {
        const bool highlighted = command == Command::toggleBorders && m_showBorders;
        // A saved message turns only the icon blue; the tinted background is kept for visible
        // borders.
        const bool blue = highlighted || (command == Command::saveMessage && m_saved);
        button->setIcon(AppIcons::icon(AppIcons::Glyph(button->property("glyph").toInt()), blue ? accent : glyph,
                                       button->iconSize().width()));
        QColor tint = accent;
        tint.setAlphaF(0.1);
        // The empty sheet removes the tint left from when the borders were shown.
        button->setStyleSheet(highlighted ? QStringLiteral("QToolButton { background: %1; border-radius: 6px; }")
                                                .arg(AppTheme::css(tint))
                                          : QString());
    }
    m_marker->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(AppTheme::css(accent)));
}
