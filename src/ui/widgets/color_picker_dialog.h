// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/custom_alert_dialog.h"

#include <QColor>
#include <QList>
#include <optional>

class FlowLayout;
class QAbstractButton;
class QLabel;
class QScrollArea;

// The application's colour picker: 20 base colours and, for the chosen base, 100 shades from
// almost white to almost black. A shade closes it with that opaque colour, "Azzera colore"
// with the transparent colour (read as "no colour"), "Chiudi", the close button or Escape
// with nothing.
class ColorPickerDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    ColorPickerDialog(std::optional<QColor> initialColor, QWidget *parent = nullptr);
    // Opens the picker over `parent`'s window, starting from `initialColor`.
    static QCoro::Task<std::optional<QColor>> pick(std::optional<QColor> initialColor, QWidget *parent);

    std::optional<QColor> answer() const { return m_answer; }
    QColor selectedBase() const { return m_selectedBase; }
    QLabel *badge() const { return m_badge; }
    QPushButton *resetButton() const { return m_reset; }
    const QList<QAbstractButton *> &shadeButtons() const { return m_shades; }
    const QList<QAbstractButton *> &baseButtons() const { return m_bases; }

    static QList<QColor> baseColors();
    // The 100 shades of a base, lightest first, at the base's hue and saturation.
    static QList<QColor> _generateShades(const QColor &base);
    // The base whose shades the picker opens on for a chosen colour.
    static QColor _matchInitialBaseColor(const QColor &selected);
    // Relative luminance (WCAG 2.0).
    static double luminance(const QColor &color);

private:
    void showShades(const QColor &base);
    void choose(const QColor &answer);

    std::optional<QColor> m_selected;
    QColor m_selectedBase;
    std::optional<QColor> m_answer;
    QLabel *m_badge = nullptr;
    QPushButton *m_reset = nullptr;
    QScrollArea *m_shadeArea = nullptr;
    QList<QAbstractButton *> m_bases;
    QList<QAbstractButton *> m_shades;
};
