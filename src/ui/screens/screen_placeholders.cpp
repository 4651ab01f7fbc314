// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screens/screen_placeholders.h"

#include "core/l10n/i18n.h"
#include "ui/screens/shell_dialogs.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/user_action.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using AppIcons::Glyph;

// The entry must be the numeric value of a ShellEntry, as the cast is unchecked. Availability is
// asked once, here, so a button built as disabled stays so until someone enables it. The click
// handler holds the dialogs by reference, so they must outlive the owner, whose destruction ends
// the connection.
QPushButton *shellToolButton(ShellDialogs &dialogs, int entry, const QString &label, QWidget *owner)
{
    QPushButton *button = AppButtons::outlined(label);
    button->setObjectName(QStringLiteral("screenTool%1").arg(entry));
    const auto shellEntry = ShellEntry(entry);
    if (const std::optional<QString> reason = dialogs.unavailableReason(shellEntry)) {
        button->setEnabled(false);
        button->setToolTip(*reason);
    }
    // The window is looked up at click time, since the owner may have been placed in another
    // window after the button was made.
    QObject::connect(button, &QPushButton::clicked, owner,
                     [owner, &dialogs, shellEntry] { runUserAction(dialogs.open(shellEntry, owner->window())); });
    return button;
}

// Does for each menu action what shellToolButton does for a button, with the same object name
// pattern: entry 3 becomes "screenTool3" whether it is a button or an action.
QPushButton *shellToolMenuButton(ShellDialogs &dialogs, const QString &label, const QList<std::pair<int, QString>> &entries,
                                 QWidget *owner)
{
    QPushButton *button = AppButtons::outlined(label);
    // QPushButton::setMenu does not take ownership, so the menu gets the button as parent and is
    // deleted with it.
    auto *menu = new QMenu(button);
    for (const auto &[entry, text] : entries) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QStringLiteral("screenTool%1").arg(entry));
        const auto shellEntry = ShellEntry(entry);
        if (const std::optional<QString> reason = dialogs.unavailableReason(shellEntry)) {
            action->setEnabled(false);
            action->setToolTip(*reason);
        }
        QObject::connect(action, &QAction::triggered, owner,
                         [owner, &dialogs, shellEntry] { runUserAction(dialogs.open(shellEntry, owner->window())); });
    }
    button->setMenu(menu);
    button->setProperty("withMenu", true);
    return button;
}

DesignerScreenFrame::DesignerScreenFrame(QWidget *designer, ShellDialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_designer(designer)
{
    setObjectName(QStringLiteral("designerScreen"));
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(16, 8, 16, 8);
    tools->setSpacing(12);
    // The leading stretch takes the free width and keeps the tools at the right.
    tools->addStretch(1);
    tools->addWidget(shellToolButton(dialogs, int(ShellEntry::imageEditor), I18n::tr(QStringLiteral("Modifica immagine")), this));
    tools->addWidget(shellToolMenuButton(dialogs, I18n::tr(QStringLiteral("Assistente AI Testo")),
                                         {{int(ShellEntry::aiImproveText), I18n::tr(QStringLiteral("Migliora"))},
                                          {int(ShellEntry::aiShortenText), I18n::tr(QStringLiteral("Accorcia"))},
                                          {int(ShellEntry::aiTextVariants), I18n::tr(QStringLiteral("Genera varianti"))}},
                                         this));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The frame becomes the parent and so deletes the designer with itself. The pointer must not
    // be null.
    designer->setParent(this);
    // With stretch 1 the designer takes the spare height and the tool row keeps its own.
    layout->addWidget(designer, 1);
    layout->addLayout(tools);
}
