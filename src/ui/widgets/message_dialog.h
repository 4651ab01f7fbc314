// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/theme/app_icons.h"
#include "ui/widgets/custom_alert_dialog.h"

// A message in the common frame: a glyph, a title, a text and one button that closes it (the
// header's close button and Escape close it too).
class MessageDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    struct Inputs
    {
        AppIcons::Glyph glyph = AppIcons::Glyph::infoCircle;
        QString title;
        QString text;
        QString buttonLabel;
    };

    explicit MessageDialog(const Inputs &inputs, QWidget *parent = nullptr);

    // Shows the message over `parent`'s window; completes when it closes.
    static QCoro::Task<> show(Inputs inputs, QWidget *parent);

    QLabel *text() const { return m_text; }
    QPushButton *button() const { return m_button; }

private:
    QLabel *m_text = nullptr;
    QPushButton *m_button = nullptr;
};
