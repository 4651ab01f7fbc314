// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>
#include <utility>

class ProviderScope;
class QPushButton;
class ShellDialogs;

// A button that opens a window through the shell's dialogs; disabled with the reason while the
// window is not built.
QPushButton *shellToolButton(ShellDialogs &dialogs, int entry, const QString &label, QWidget *owner);
// A button whose menu holds several such entries.
QPushButton *shellToolMenuButton(ShellDialogs &dialogs, const QString &label, const QList<std::pair<int, QString>> &entries,
                                 QWidget *owner);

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
