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

QPushButton *shellToolButton(ShellDialogs &dialogs, int entry, const QString &label, QWidget *owner)
{
    QPushButton *button = AppButtons::outlined(label);
    button->setObjectName(QStringLiteral("screenTool%1").arg(entry));
    const auto shellEntry = ShellEntry(entry);
    if (const std::optional<QString> reason = dialogs.unavailableReason(shellEntry)) {
        button->setEnabled(false);
        button->setToolTip(*reason);
    }
    QObject::connect(button, &QPushButton::clicked, owner,
                     [owner, &dialogs, shellEntry] { runUserAction(dialogs.open(shellEntry, owner->window())); });
    return button;
}

QPushButton *shellToolMenuButton(ShellDialogs &dialogs, const QString &label, const QList<std::pair<int, QString>> &entries,
                                 QWidget *owner)
{
    QPushButton *button = AppButtons::outlined(label);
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

EmptyScreen::EmptyScreen(int glyph, const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this))
    , m_text(new QLabel(text, this))
    , m_actions(new QWidget(this))
{
    m_title->setObjectName(QStringLiteral("emptyScreenTitle"));
    m_text->setObjectName(QStringLiteral("emptyScreenText"));
    for (QLabel *label : {m_title, m_text}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
    }
    m_text->setProperty("role", QStringLiteral("muted"));
    m_icon->setAlignment(Qt::AlignCenter);
    auto *rows = new QVBoxLayout(m_actions);
    rows->setContentsMargins(0, 12, 0, 0);
    rows->setSpacing(12);
    m_actions->hide();

    // The texts fill a column of limited width that a row centres: a wrapping label given an
    // alignment in a column would be laid out at its one-line width and lose its second line.
    auto *body = new QWidget(this);
    body->setMaximumWidth(560);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_icon);
    column->addWidget(m_title);
    column->addWidget(m_text);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(body, 100);
    row->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(m_actions, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    restyle();
}

void EmptyScreen::startToolRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    row->addStretch(1);
    static_cast<QVBoxLayout *>(m_actions->layout())->addLayout(row);
    m_row = row;
}

void EmptyScreen::placeTool(QPushButton *button)
{
    if (!m_row)
        startToolRow();
    // Between the two stretches that centre the row.
    m_row->insertWidget(m_row->count() - 1, button);
    m_actions->show();
}

void EmptyScreen::addTool(ShellDialogs &dialogs, int entry, const QString &label)
{
    placeTool(shellToolButton(dialogs, entry, label, this));
}

void EmptyScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void EmptyScreen::restyle()
{
    m_icon->setPixmap(AppIcons::pixmap(Glyph(m_glyph), AppTheme::color(AppColors::hint), 56));
}

CampaignsScreenPlaceholder::CampaignsScreenPlaceholder(ShellDialogs &dialogs, QWidget *parent)
    : EmptyScreen(int(Glyph::history), I18n::tr(QStringLiteral("Storico campagne")),
                  I18n::tr(QStringLiteral("La schermata delle campagne non è ancora disponibile in questa versione. "
                                          "Intanto puoi usare questi strumenti:")),
                  parent)
{
    setObjectName(QStringLiteral("campaignsScreen"));
    addTool(dialogs, int(ShellEntry::scheduleSend), I18n::tr(QStringLiteral("Programma Invio")));
    addTool(dialogs, int(ShellEntry::checkScheduled), I18n::tr(QStringLiteral("Controlla campagne programmate")));
}

DesignerScreenFrame::DesignerScreenFrame(QWidget *designer, ShellDialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_designer(designer)
{
    setObjectName(QStringLiteral("designerScreen"));
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(16, 8, 16, 8);
    tools->setSpacing(12);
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
    designer->setParent(this);
    layout->addWidget(designer, 1);
    layout->addLayout(tools);
}
