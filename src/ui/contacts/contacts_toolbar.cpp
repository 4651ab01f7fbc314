// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contacts_toolbar.h"

#include "core/l10n/i18n.h"
#include "ui/contacts/contacts_folder_title.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

namespace {

// Lays out a toolbar in two parts: a strip that scrolls sideways when space is short, and a
// columns button that stays in place beside it. Clicks leave as signals, and the folder title's
// request is passed on the same way. Two tables keyed by object name tie the rest together:
// `render` uses `m_buttons` to set what is enabled or shown, and `restyle` draws an icon for each
// entry of `m_glyphs`. The constructor calls neither, so the tool buttons have no icons before
// `restyle` and the block list button has no text before `render`.
constexpr int toolbarHeight = 56;

// Only a vertical line gets a fixed size, 1 by 28, which is half the bar's height; a horizontal
// one is left to its layout. The `divider` property lets a style sheet pick these lines out.
QFrame *divider(QWidget *parent, Qt::Orientation orientation = Qt::Vertical)
{
    auto *line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    if (orientation == Qt::Vertical)
        line->setFixedSize(1, 28);
    return line;
}

}

ContactsToolbar::ContactsToolbar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("contactsToolbar"));
    setFixedHeight(toolbarHeight);
    auto *strip = new QWidget(this);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(4);

    m_folderTitle = new ContactsFolderTitle(strip);
    // The toolbar repeats the title's signal, so a listener need not reach for the child widget.
    connect(m_folderTitle, &ContactsFolderTitle::editFolderRequested, this, &ContactsToolbar::editFolderRequested);
    row->addWidget(m_folderTitle);
    row->addWidget(divider(strip));

    row->addWidget(toolButton(QStringLiteral("selectReadersButton"), AppIcons::Glyph::mailRead,
                              I18n::tr(QStringLiteral("Seleziona chi ha letto")), &ContactsToolbar::selectReadersRequested));
    row->addWidget(toolButton(QStringLiteral("selectClickersButton"), AppIcons::Glyph::cursorClick,
                              I18n::tr(QStringLiteral("Seleziona chi ha cliccato")), &ContactsToolbar::selectClickersRequested));
    row->addWidget(toolButton(QStringLiteral("deselectAllButton"), AppIcons::Glyph::deselect,
                              I18n::tr(QStringLiteral("Deseleziona tutti")), &ContactsToolbar::deselectAllRequested));
    row->addWidget(divider(strip));
    row->addWidget(toolButton(QStringLiteral("moveSelectedButton"), AppIcons::Glyph::fileMove,
                              I18n::tr(QStringLiteral("Sposta selezionati")), &ContactsToolbar::moveSelectedRequested));
    row->addWidget(toolButton(QStringLiteral("deleteSelectedButton"), AppIcons::Glyph::trash,
                              I18n::tr(QStringLiteral("Elimina selezionati")), &ContactsToolbar::deleteSelectedRequested));
    row->addWidget(divider(strip));
    row->addWidget(toolButton(QStringLiteral("verifyButton"), AppIcons::Glyph::shieldAt,
                              I18n::tr(QStringLiteral("Verifica contatti")), &ContactsToolbar::verifyRequested));
    QToolButton *send = toolButton(QStringLiteral("sendNewsletterButton"), AppIcons::Glyph::rocket,
                                   I18n::tr(QStringLiteral("Invia Newsletter")), &ContactsToolbar::sendNewsletterRequested);
    send->setText(I18n::tr(QStringLiteral("Invia Newsletter")));
    send->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // `toolButton` fixed the size at 36 by 36, which sets minimum and maximum alike. The maximum
    // width has to be lifted as well as the minimum, or the text beside the icon would be cut off.
    send->setMinimumWidth(0);
    send->setMaximumWidth(QWIDGETSIZE_MAX);
    send->setFixedHeight(36);
    row->addWidget(send);
    // Kept in a member because `render` hides it together with the button after it; otherwise a
    // stray line would end the strip.
    m_cleanDivider = divider(strip);
    m_cleanDivider->setObjectName(QStringLiteral("cleanDivider"));
    row->addWidget(m_cleanDivider);
    auto *clean = new QPushButton(strip);
    clean->setObjectName(QStringLiteral("cleanBlockListButton"));
    clean->setFixedHeight(32);
    clean->setCursor(Qt::PointingHandCursor);
    // Entered in `m_buttons` but not in `m_glyphs`: this icon's colour depends on the number of
    // selected contacts, so `render` draws it and the loop in `restyle` passes it by.
    m_buttons.insert(clean->objectName(), clean);
    connect(clean, &QPushButton::clicked, this, &ContactsToolbar::cleanBlockListRequested);
    row->addWidget(clean);
    // Takes the spare width, so the groups stay together at the left.
    row->addStretch();

    auto *scroller = new QScrollArea(this);
    // The strip must have its layout before `setWidget`; with a layout added later QScrollArea
    // would not show it. The scroll area becomes the strip's owner here.
    scroller->setWidget(strip);
    // The strip fills the view while there is room. Below its minimum width it stops shrinking and
    // the horizontal scroll bar appears.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clears the backgrounds of the area and the widgets inside it, so that the bar's own colour
    // from `restyle` shows through.
    scroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 8, 0);
    outer->setSpacing(4);
    // Only the scroller stretches; the divider and the columns button after it keep their width
    // and cannot be scrolled out of view.
    outer->addWidget(scroller, 1);
    outer->addWidget(divider(this));
    outer->addWidget(toolButton(QStringLiteral("manageColumnsButton"), AppIcons::Glyph::viewColumn,
                                I18n::tr(QStringLiteral("Gestisci Colonne")), &ContactsToolbar::manageColumnsRequested));
}

// Makes an icon button and files it under `name` in both tables. It starts as a child of the
// toolbar, and the layout it is added to moves it to the strip where needed. Only the glyph is
// noted here, as the icon's colours depend on the theme. `render` and `restyle` dereference their
// lookups unchecked, so the names used there must match those given in the constructor.
QToolButton *ContactsToolbar::toolButton(const QString &name, AppIcons::Glyph glyph, const QString &tooltip,
                                         void (ContactsToolbar::*request)())
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(36, 36);
    m_glyphs.insert(name, glyph);
    m_buttons.insert(name, button);
    connect(button, &QToolButton::clicked, this, request);
    return button;
}

void ContactsToolbar::render(const State &state)
{
    m_folderTitle->render(state.folderId, state.folders, state.current);

    m_buttons.value(QStringLiteral("moveSelectedButton"))->setEnabled(state.selected >= 1);
    m_buttons.value(QStringLiteral("deleteSelectedButton"))->setEnabled(state.selected >= 1);
    m_buttons.value(QStringLiteral("verifyButton"))->setEnabled(state.hasList);
    QAbstractButton *send = m_buttons.value(QStringLiteral("sendNewsletterButton"));
    // The order decides which reason the user reads: with both `sendRefused` and `wizardMissing`
    // set, the tooltip names the folder. `canSend` counts only when neither is set.
    if (state.sendRefused) {
        send->setEnabled(false);
        send->setToolTip(I18n::tr(QStringLiteral("Invio non consentito da questa cartella")));
    } else if (state.wizardMissing) {
        send->setEnabled(false);
        send->setToolTip(I18n::tr(QStringLiteral("La creazione delle campagne non è ancora disponibile in questa versione")));
    } else {
        send->setEnabled(state.canSend);
        // Put back each time, since an earlier state may have left a refusal in the tooltip.
        send->setToolTip(I18n::tr(QStringLiteral("Invia Newsletter")));
    }

    // Having a value is what shows the button, and 0 is a value too. No value hides button and
    // divider, 0 shows the plain text, and 3 adds "(3)" and raises the button.
    const bool inBlockList = state.selectedElsewhere.has_value();
    QAbstractButton *clean = m_buttons.value(QStringLiteral("cleanBlockListButton"));
    clean->setVisible(inBlockList);
    m_cleanDivider->setVisible(inBlockList);
    if (inBlockList) {
        const int elsewhere = *state.selectedElsewhere;
        const QString count = QString::number(elsewhere);
        clean->setText(elsewhere == 0 ? I18n::tr(QStringLiteral("Pulisci da Selezionati"))
                                      : I18n::tr(QStringLiteral("Pulisci da Selezionati ({count})"), {{QStringLiteral("count"), count}}));
        clean->setToolTip(elsewhere == 0
                              ? I18n::tr(QStringLiteral("Elimina dalla Block List i contatti selezionati in altri gruppi"))
                              : I18n::tr(QStringLiteral("Elimina dalla Block List i {count} contatti selezionati in altri gruppi"),
                                         {{QStringLiteral("count"), count}}));
        // Read by the `[raised="true"]` rule that `restyle` sets; the icon's colour below changes
        // on the same condition, to suit the background.
        clean->setProperty("raised", elsewhere > 0);
        clean->setIcon(AppIcons::icon(AppIcons::Glyph::magicWand,
                                      elsewhere > 0 ? QColor::fromRgba(AppColors::onHeader) : AppTheme::color(AppColors::hint), 18));
        // Qt does not evaluate style sheet rules again when a dynamic property changes. Without
        // this pair the button would keep the look of its earlier count.
        clean->style()->unpolish(clean);
        clean->style()->polish(clean);
    }
}

void ContactsToolbar::restyle()
{
    setStyleSheet(QStringLiteral("#contactsToolbar { background: %1; border-bottom: 1px solid %2; }")
                      .arg(AppTheme::css(AppTheme::subHeaderColor(this)), AppTheme::css(AppTheme::borderColor(this))));
    m_folderTitle->restyle();
    const QColor glyph = AppTheme::color(AppColors::glyph, this);
    const QColor disabled = AppTheme::disabledButtonForeground(this);
    // Walks the glyph table, so a button made by `toolButton` is coloured without being named
    // here; only delete and send depart from the common colour.
    for (auto it = m_glyphs.cbegin(); it != m_glyphs.cend(); ++it) {
        QColor color = glyph;
        if (it.key() == QLatin1String("deleteSelectedButton"))
            color = AppTheme::color(AppColors::danger);
        else if (it.key() == QLatin1String("sendNewsletterButton"))
            color = AppTheme::accentColor();
        QIcon icon;
        icon.addPixmap(AppIcons::pixmap(*it, color, 22, devicePixelRatioF()), QIcon::Normal);
        // With a pixmap of its own the disabled state uses the theme's colour; otherwise the style
        // would derive one from the normal icon. Both are drawn for the pixel ratio at the time of
        // the call.
        icon.addPixmap(AppIcons::pixmap(*it, disabled, 22, devicePixelRatioF()), QIcon::Disabled);
        m_buttons.value(it.key())->setIcon(icon);
    }
    // The text takes the same accent and disabled colours as the button's icon, so the two change
    // together.
    m_buttons.value(QStringLiteral("sendNewsletterButton"))
        ->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: 600; font-size: 13px; }"
                                       "QToolButton:disabled { color: %2; }")
                            .arg(AppTheme::css(AppTheme::accentColor()), AppTheme::css(disabled)));
    // The first rule is the flat look for a count of 0. The `raised` rule is more specific and
    // replaces only background and text colour, so size and font stay the same.
    m_buttons.value(QStringLiteral("cleanBlockListButton"))
        ->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 6px; padding: 0 12px; font-weight: 700;"
                                       " font-size: 12px; background: %1; color: %2; }"
                                       "QPushButton[raised=\"true\"] { background: %3; color: white; }")
                            .arg(AppTheme::css(AppTheme::color(AppColors::border, this)),
                                 AppTheme::css(AppTheme::color(AppColors::hint)),
                                 AppTheme::css(QColor::fromRgba(AppColors::cleaningAccent))));
}

// Presses that the strip and the scroll area leave unhandled climb up to here as well, and
// accepting them ends that climb.
void ContactsToolbar::mousePressEvent(QMouseEvent *event)
{
    // A press on the bar's empty parts stays here: on the screen it would clear the highlight.
    event->accept();
}
