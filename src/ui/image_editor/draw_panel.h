// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/image_editor/draw_session.h"

#include <QScrollArea>
#include <optional>

class DialogPrompts;
class LabeledSlider;
class OutputWidthSection;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

// A label, a 44 x 24 swatch of the current colour (which opens the colour picker) and the
// eight preset colours; the preset equal to the current colour wears the accent ring.
class ColorRow : public QWidget
{
    Q_OBJECT
public:
    explicit ColorRow(QWidget *parent = nullptr);
    void render(const QString &label, const QColor &current);

Q_SIGNALS:
    void swatchClicked();
    void presetClicked(const QColor &color);

private:
    QLabel *m_label;
    QToolButton *m_swatch;
    QList<QToolButton *> m_presets;
    QColor m_current;
};

// The side panel of "Disegna e scrivi": tools, colours, stroke width, fill, text settings
// and the output width. Every control changes the style through the session, so a selected
// element follows it.
class DrawPanel : public QScrollArea
{
    Q_OBJECT
public:
    DrawPanel(DrawSession &session, DialogPrompts &prompts, QWidget *parent = nullptr);
    // The base picture's size (null while it is not decoded) and the output width text.
    void setPicture(std::optional<QSize> size, const QString &widthText);

Q_SIGNALS:
    void widthTextChanged(const QString &text);
    void editTextRequested();

private:
    void render();
    void pickColor(QColor current, std::function<void(const QColor &)> apply);
    void changeFromSlider(LabeledSlider *slider, double AnnotationStyle::*styleValue,
                          double ImageAnnotation::*elementValue);

    DrawSession &m_session;
    DialogPrompts &m_prompts;
    std::optional<QSize> m_pictureSize;

    QList<QToolButton *> m_tools;
    QLabel *m_hint;
    ColorRow *m_mainColor;
    LabeledSlider *m_strokeWidth;
    QCheckBox *m_filled;
    ColorRow *m_fillColor;
    QWidget *m_textSettings;
    QComboBox *m_font;
    LabeledSlider *m_fontSize;
    QToolButton *m_bold;
    QToolButton *m_italic;
    QToolButton *m_underline;
    QList<QToolButton *> m_aligns;
    QCheckBox *m_textBackground;
    ColorRow *m_textBackgroundColor;
    QPushButton *m_editText;
    OutputWidthSection *m_size;
};
