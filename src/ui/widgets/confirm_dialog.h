// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/theme/app_icons.h"
#include "ui/widgets/custom_alert_dialog.h"

// The one yes/no question of the application, in the common frame: a header with an icon, a
// title and an optional subtitle, a line of text, "Annulla" and a confirming button. Accepted
// means yes; the close button, Escape and "Annulla" mean no.
class ConfirmDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    enum class Kind {
        destructive, // the red delete button with a delete icon
        accent,      // a filled accent button with the header's glyph
        caution,     // an orange button with the header's glyph: the confirmed action replaces data
    };

    struct Inputs
    {
        AppIcons::Glyph glyph = AppIcons::Glyph::trash;
        QString title;
        std::optional<QString> subtitle;
        QString text;
        // Rich text for a question that sets a part apart; the caller escapes what it did not write.
        Qt::TextFormat textFormat = Qt::PlainText;
        Kind kind = Kind::destructive;
        // The confirming button's label; "Elimina" for a destructive question.
        std::optional<QString> confirmLabel;
        // The neutral button's label; "Annulla" when none.
        std::optional<QString> cancelLabel;
        // False for a question that must be answered: no close button, and Escape does nothing.
        bool dismissible = true;
        std::optional<QColor> headerColor;
        // A click outside the question answers no; otherwise it does nothing.
        bool closesOnOutsideClick = false;
    };

    explicit ConfirmDialog(const Inputs &inputs, QWidget *parent = nullptr);

    // Asks over `parent`'s window; true when the user confirmed.
    static QCoro::Task<bool> ask(Inputs inputs, QWidget *parent);

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};
