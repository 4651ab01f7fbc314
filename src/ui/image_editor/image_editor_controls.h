// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class BusySpinner;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSlider;
class QVBoxLayout;

// Small pieces the two side panels of the image editor share.
namespace ImageEditorControls {

// Bold section title, size 14.
QLabel *sectionTitle(const QString &text);
// Small hint text in the muted colour of the theme (white at 60 % on dark, black at 54 % on light).
QLabel *hint(const QString &text);
QColor mutedTextColor();
// Makes `panel` a side panel that scrolls vertically; returns its column.
QVBoxLayout *panelColumn(QScrollArea *panel);

}

// Stands in the work area while there is no picture: a spinner while it decodes, or the
// text saying it cannot be read.
class PictureStatus : public QWidget
{
    Q_OBJECT
public:
    explicit PictureStatus(QWidget *parent);
    void showLoading(bool loading);
    void showError(const QString &text);
    bool hasError() const;

private:
    BusySpinner *m_spinner;
    QLabel *m_error;
};

// A label on the left, the value on the right, a slider below. Values are whole numbers;
// `format` turns the value into its shown text.
class LabeledSlider : public QWidget
{
    Q_OBJECT
public:
    LabeledSlider(const QString &label, int minimum, int maximum, std::function<QString(int)> format,
                  QWidget *parent = nullptr);
    // Shows `value` clamped to the range without emitting anything.
    void setValue(double value);
    void setRange(int minimum, int maximum);
    QSlider *slider() const { return m_slider; }

Q_SIGNALS:
    void dragStarted();
    void valueChanged(int value);

private:
    QLabel *m_value;
    QSlider *m_slider;
    std::function<QString(int)> m_format;
};

// "Dimensioni": the base picture's size and the output-width field (digits only), with the
// quick widths and the hint when `withChoices`.
class OutputWidthSection : public QWidget
{
    Q_OBJECT
public:
    OutputWidthSection(bool withChoices, QWidget *parent = nullptr);
    void render(std::optional<QSize> pictureSize, const QString &widthText);
    QLineEdit *field() const { return m_field; }

Q_SIGNALS:
    void widthTextChanged(const QString &text);

private:
    QLabel *m_original;
    QLineEdit *m_field;
};
