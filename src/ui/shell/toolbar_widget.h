// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/shell/shell_dialogs.h"
#include "ui/theme/app_icons.h"

#include <QAbstractButton>
#include <QHash>
#include <QWidget>

class ProviderScope;
class ToolbarUserAvatar;
struct ShellContext;

// One button of the toolbar: a glyph over a one-line label; blue on a light tint of blue
// while its screen is shown.
class ToolbarButton : public QAbstractButton
{
    Q_OBJECT
public:
    ToolbarButton(AppIcons::Glyph glyph, const QString &label, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcons::Glyph m_glyph;
    bool m_selected = false;
};

// The bar across the top of the main window: the management dialogs and the two screens on the
// left, the language and the user's avatar on the right. On a window too narrow for it, it
// keeps its natural width and loses its right end.
class ToolbarWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 70;

    ToolbarWidget(ProviderScope &scope, ShellContext &context, QWidget *parent = nullptr);

    ToolbarButton *entryButton(ShellEntry entry) const { return m_entries.value(entry); }
    ToolbarButton *campaignsButton() const { return m_campaigns; }
    ToolbarButton *designerButton() const { return m_designer; }
    ToolbarUserAvatar *avatar() const { return m_avatar; }
    QWidget *content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ToolbarButton *addButton(AppIcons::Glyph glyph, const QString &label, const QString &tooltip);
    void addDivider();
    void renderNavigation();

    ProviderScope &m_scope;
    QWidget *m_content;
    QHash<ShellEntry, ToolbarButton *> m_entries;
    ToolbarButton *m_campaigns = nullptr;
    ToolbarButton *m_designer = nullptr;
    ToolbarUserAvatar *m_avatar = nullptr;
};
