// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/theme/app_icons.h"

#include <QWidget>

class QLabel;
class QToolButton;

// The designer's top row: the title, the view switches, the sources of content, the message
// actions with the saved-message marker, and the checks of the finished message. Each button
// only reports that it was pressed. A window narrower than the row scrolls it sideways.
class DesignerToolbar : public QWidget
{
    Q_OBJECT
public:
    enum class Command {
        toggleBorders,
        pageProperties,
        generateWithAi,
        chooseTemplate,
        newMessage,
        openMessage,
        saveMessage,
        saveAsTemplate,
        spamCheck,
        preview,
        sendTest,
    };

    static constexpr int rowHeight = 56;

    explicit DesignerToolbar(QWidget *parent = nullptr);

    // `marker`: "[name]" or "[name*]", empty when the message was never saved.
    void render(bool showBorders, bool savedMessage, const QString &marker);
    QToolButton *button(Command command) const;
    QLabel *marker() const { return m_marker; }
    // Hides a command whose dialog this build does not have.
    void setAvailable(Command command, bool available);

Q_SIGNALS:
    void triggered(DesignerToolbar::Command command);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QWidget *m_row;
    QLabel *m_titleIcon;
    QLabel *m_marker;
    QList<std::pair<Command, QToolButton *>> m_buttons;
    bool m_showBorders = true;
    bool m_saved = false;
};
