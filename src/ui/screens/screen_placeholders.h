// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>
#include <utility>

class ProviderScope;
class QHBoxLayout;
class QLabel;
class QPushButton;
class ShellDialogs;

// A button that opens a window through the shell's dialogs; disabled with the reason while the
// window is not built.
QPushButton *shellToolButton(ShellDialogs &dialogs, int entry, const QString &label, QWidget *owner);
// A button whose menu holds several such entries.
QPushButton *shellToolMenuButton(ShellDialogs &dialogs, const QString &label, const QList<std::pair<int, QString>> &entries,
                                 QWidget *owner);

// A screen that is not part of this version yet, saying so: an icon, a title and a line of
// text in the middle of the screen area, and the actions that already work.
class EmptyScreen : public QWidget
{
    Q_OBJECT
public:
    EmptyScreen(int glyph, const QString &title, const QString &text, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QLabel *text() const { return m_text; }

protected:
    // A tool that already works, opened through the shell's dialogs; disabled with the reason
    // while its window is not built. Tools line up in centred rows.
    void addTool(ShellDialogs &dialogs, int entry, const QString &label);
    void changeEvent(QEvent *event) override;

private:
    void startToolRow();
    void restyle();
    void placeTool(QPushButton *button);

    int m_glyph;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_text;
    QWidget *m_actions;
    QHBoxLayout *m_row = nullptr;
};

// The campaigns screen's place, with the scheduling tools that work without it.
class CampaignsScreenPlaceholder : public EmptyScreen
{
    Q_OBJECT
public:
    explicit CampaignsScreenPlaceholder(ShellDialogs &dialogs, QWidget *parent = nullptr);
};

// The designer's screen with a row below it of the message tools that its block editors will
// open (the image editor, the AI text assistant) while those editors do not exist.
class DesignerScreenFrame : public QWidget
{
    Q_OBJECT
public:
    DesignerScreenFrame(QWidget *designer, ShellDialogs &dialogs, QWidget *parent = nullptr);

    QWidget *designer() const { return m_designer; }

private:
    QWidget *m_designer;
};
