// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contacts_action_bar.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/screen_colors.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Builds a fixed-height bar with a search field and a row of buttons, and turns clicks into
// signals. The constructor makes the buttons through one helper, which files each under its object
// name and ties its click to one of the bar's signals. After that `render` looks buttons up by
// those names to show, hide or enable them from a `State`, and `restyle` walks the same table to
// colour them. The constructor calls neither, so the owner has to call both.
constexpr int actionBarHeight = 66;

}

ContactsActionBar::ContactsActionBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("contactsActionBar"));
    setFixedHeight(actionBarHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(16);

    auto *searchArea = new QHBoxLayout;
    searchArea->setSpacing(4);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("contactSearch"));
    m_search->setPlaceholderText(I18n::tr(QStringLiteral("Cerca contatti...")));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedHeight(36);
    // The field follows the bar's width between 60 and 350 pixels; the low minimum lets it give
    // way when the bar gets narrow.
    m_search->setMinimumWidth(60);
    m_search->setMaximumWidth(350);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The icon takes its colour once, here; `restyle` does not redraw it.
    m_search->addAction(AppIcons::icon(AppIcons::Glyph::search, AppTheme::color(AppColors::hint), 18), QLineEdit::LeadingPosition);
    m_allFolders = new QCheckBox(I18n::tr(QStringLiteral("Tutte le cartelle")), this);
    m_allFolders->setObjectName(QStringLiteral("allFoldersSwitch"));
    m_allFolders->setToolTip(I18n::tr(QStringLiteral("Cerca in tutte le cartelle anziché solo in quella selezionata")));
    searchArea->addWidget(m_search, 1);
    searchArea->addWidget(m_allFolders);
    // Only the search part has a stretch, so spare width goes there and the buttons stay packed at
    // the right.
    row->addLayout(searchArea, 1);

    // The one button with its label written out; the others show an icon and keep the label in the
    // tooltip.
    row->addWidget(actionButton(QStringLiteral("emptyTrashButton"), AppIcons::Glyph::trash, I18n::tr(QStringLiteral("Svuota Cestino")),
                                AppColors::contactsEmptyTrash, &ContactsActionBar::emptyTrashRequested, true));
    row->addWidget(actionButton(QStringLiteral("restoreAllButton"), AppIcons::Glyph::doubleArrowLeft,
                                I18n::tr(QStringLiteral("Ripristina tutto")), AppColors::contactsRestore,
                                &ContactsActionBar::restoreAllRequested));
    row->addWidget(actionButton(QStringLiteral("restoreButton"), AppIcons::Glyph::arrowLeft, I18n::tr(QStringLiteral("Ripristina")),
                                AppColors::contactsRestore, &ContactsActionBar::restoreRequested));
    row->addWidget(actionButton(QStringLiteral("newContactButton"), AppIcons::Glyph::plus, I18n::tr(QStringLiteral("Nuovo Contatto")),
                                AppColors::accent, &ContactsActionBar::newContactRequested));
    row->addWidget(actionButton(QStringLiteral("editContactButton"), AppIcons::Glyph::pencil,
                                I18n::tr(QStringLiteral("Modifica Contatto")), AppColors::contactsEdit,
                                &ContactsActionBar::editContactRequested));
    row->addWidget(actionButton(QStringLiteral("contactInfoButton"), AppIcons::Glyph::infoOutline,
                                I18n::tr(QStringLiteral("Info Contatto")), AppColors::contactsInfo,
                                &ContactsActionBar::contactInfoRequested));
    row->addWidget(actionButton(QStringLiteral("deleteContactButton"), AppIcons::Glyph::trash,
                                I18n::tr(QStringLiteral("Elimina Contatto")), AppColors::danger,
                                &ContactsActionBar::deleteContactRequested));
}

// Makes a button, files it in `m_buttons` and forwards its click to the signal `request`. `render`
// dereferences its lookups without a check, so a name changed in the constructor has to change
// there too. The bar owns the button as its parent; the table only points at it.
QPushButton *ContactsActionBar::actionButton(const QString &name, AppIcons::Glyph glyph, const QString &label, QRgb color,
                                             void (ContactsActionBar::*request)(), bool textShown)
{
    auto *button = new QPushButton(textShown ? label : QString(), this);
    button->setObjectName(name);
    button->setToolTip(label);
    button->setIcon(AppIcons::icon(glyph, QColor::fromRgba(AppColors::onHeader), 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedHeight(42);
    // With text the button can grow beyond 120 to fit a longer translation; without it the button
    // is a 42 by 42 square.
    if (textShown)
        button->setMinimumWidth(120);
    else
        button->setFixedWidth(42);
    button->setCursor(Qt::PointingHandCursor);
    // Keeps the colour as text for `restyle` and makes the button match the bar's
    // `[contactsAction]` rules. `name()` drops the alpha: 0xFF112233 becomes "#112233".
    button->setProperty("contactsAction", QColor::fromRgba(color).name());
    m_buttons.insert(name, button);
    // Joins signal to signal; the checked flag of `clicked` is dropped, since the requests take no
    // argument.
    connect(button, &QPushButton::clicked, this, request);
    return button;
}

// In the trash with a list but no highlighted contact, for example, restore-all is enabled while
// restore, edit, info and delete are shown disabled. The new-contact button is not touched by any
// state.
void ContactsActionBar::render(const State &state)
{
    m_buttons.value(QStringLiteral("emptyTrashButton"))->setVisible(state.inTrash);
    m_buttons.value(QStringLiteral("restoreAllButton"))->setVisible(state.inTrash);
    m_buttons.value(QStringLiteral("restoreAllButton"))->setEnabled(state.hasList);
    m_buttons.value(QStringLiteral("restoreButton"))->setVisible(state.inTrash);
    m_buttons.value(QStringLiteral("restoreButton"))->setEnabled(state.highlighted);
    m_buttons.value(QStringLiteral("editContactButton"))->setEnabled(state.highlighted);
    m_buttons.value(QStringLiteral("contactInfoButton"))->setEnabled(state.highlighted);
    QAbstractButton *remove = m_buttons.value(QStringLiteral("deleteContactButton"));
    remove->setEnabled(state.highlighted);
    // The button shows no text, so the tooltip is what tells a permanent deletion from an ordinary
    // one.
    remove->setToolTip(state.inTrash ? I18n::tr(QStringLiteral("Elimina Permanentemente")) : I18n::tr(QStringLiteral("Elimina Contatto")));

    m_allFolders->setVisible(state.allFoldersShown);
    // Without the blocker, setting the box from the state would emit `toggled` as if the user had
    // clicked it.
    const QSignalBlocker blocker(m_allFolders);
    m_allFolders->setChecked(state.allFolders);
}

void ContactsActionBar::restyle()
{
    setStyleSheet(QStringLiteral("#contactsActionBar { background: %1; border-top: 1px solid %2; }"
                                 "QPushButton[contactsAction] { color: white; border: none; border-radius: 8px;"
                                 " font-weight: 600; font-size: 13px; padding: 0 12px; }"
                                 "QPushButton[contactsAction]:disabled { background: %3; color: %4; }")
                      .arg(AppTheme::css(AppTheme::topbarColor(this)), AppTheme::css(AppTheme::borderColor(this)),
                           AppTheme::css(AppTheme::disabledButtonBackground(this)),
                           AppTheme::css(AppTheme::disabledButtonForeground(this))));
    for (QAbstractButton *button : std::as_const(m_buttons)) {
        const QVariant color = button->property("contactsAction");
        // A button's own sheet wins over the one inherited from the bar. Limiting the rule to
        // `:enabled` lets the bar's disabled background show; otherwise a disabled button would
        // keep its action colour.
        if (color.isValid())
            button->setStyleSheet(QStringLiteral("QPushButton:enabled { background: %1; }").arg(color.toString()));
    }
}

// The base method is left out on purpose of this rule: QWidget's default ignores a press, and Qt
// then offers it to the parent.
void ContactsActionBar::mousePressEvent(QMouseEvent *event)
{
    // A press on the bar's empty parts stays here: on the screen it would clear the highlight.
    event->accept();
}
