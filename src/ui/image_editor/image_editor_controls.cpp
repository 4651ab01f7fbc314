// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_editor/image_editor_controls.h"

#include "core/l10n/i18n.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/busy_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace ImageEditorControls {

QLabel *sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QColor mutedTextColor()
{
    return AppTheme::color(AppColors::editorHint);
}

// The text is plain, so characters that look like markup are shown literally. Only the WindowText
// role changes; the label's other colours stay those of the theme.
QLabel *hint(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, mutedTextColor());
    label->setPalette(palette);
    return label;
}

// The body follows the panel's width and there is no horizontal scroll bar, so contents must fit
// the width or be cut off. The scroll area owns the body and the body owns the returned column. A
// second call on the same panel would delete the first body with everything in it.
QVBoxLayout *panelColumn(QScrollArea *panel)
{
    panel->setWidgetResizable(true);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    panel->setWidget(body);
    return column;
}

}

// `parent` must not be null and must already have its object name, which is read once here: a
// parent called "view" gives an error label called "viewError".
PictureStatus::PictureStatus(QWidget *parent)
    : QWidget(parent), m_spinner(new BusySpinner), m_error(new QLabel)
{
    auto *layout = new QVBoxLayout(this);
    m_error->setObjectName(parent->objectName() + QStringLiteral("Error"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    layout->addWidget(m_error);
    // Lies over its parent without taking mouse events, which pass through to what is below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// An error takes precedence: once showError() has run, asking for the spinner leaves it hidden.
// isHidden() is used because isVisible() would also be false while a parent is not yet on screen.
void PictureStatus::showLoading(bool loading)
{
    m_spinner->setVisible(loading && m_error->isHidden());
}

void PictureStatus::showError(const QString &text)
{
    m_error->setText(text);
    m_error->show();
    m_spinner->hide();
}

bool PictureStatus::hasError() const
{
    return !m_error->isHidden();
}

LabeledSlider::LabeledSlider(const QString &label, int minimum, int maximum, std::function<QString(int)> format,
                             QWidget *parent)
    : QWidget(parent), m_value(new QLabel), m_slider(new QSlider(Qt::Horizontal)), m_format(std::move(format))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(label));
    header->addStretch();
    header->addWidget(m_value);
    column->addLayout(header);
    column->addWidget(m_slider);
    // The range comes before the first label text because it can move the slider: a minimum of 10
    // lifts the initial 0 to 10. The signals are connected afterwards, so construction emits
    // nothing.
    m_slider->setRange(minimum, maximum);
    m_value->setText(m_format(m_slider->value()));
    connect(m_slider, &QSlider::sliderPressed, this, &LabeledSlider::dragStarted);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_value->setText(m_format(value));
        Q_EMIT valueChanged(value);
    });
}

// Clamps first and rounds second, so 1.6 puts the handle at 2. The blocker keeps a value coming
// from the owner from being reported back as a user change, and also silences the handler that
// writes the label.
void LabeledSlider::setValue(double value)
{
    const int shown = int(std::lround(std::clamp(value, double(m_slider->minimum()), double(m_slider->maximum()))));
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(shown);
    m_value->setText(m_format(int(std::lround(value))));
}

// A current value outside the new range moves to the nearer end without valueChanged being
// emitted.
void LabeledSlider::setRange(int minimum, int maximum)
{
    const QSignalBlocker blocker(m_slider);
    m_slider->setRange(minimum, maximum);
}

OutputWidthSection::OutputWidthSection(bool withChoices, QWidget *parent)
    : QWidget(parent), m_original(new QLabel), m_field(new QLineEdit)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_original->setObjectName(QStringLiteral("originalSize"));
    column->addWidget(m_original);
    auto *label = new QLabel(I18n::tr(QStringLiteral("Larghezza (px)")));
    column->addWidget(label);
    m_field->setObjectName(QStringLiteral("widthField"));
    // The pattern also accepts an empty field, which stands for keeping the current width.
    m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_field));
    label->setBuddy(m_field);
    column->addWidget(m_field);
    // textEdited fires for typing but not for setText(), so render() can fill the field without
    // causing a loop. The chips use setText() too and therefore emit widthTextChanged themselves.
    connect(m_field, &QLineEdit::textEdited, this, &OutputWidthSection::widthTextChanged);
    if (!withChoices)
        return;
    auto *choices = new QHBoxLayout;
    for (int width : {600, 800, 1200}) {
        auto *chip = AppButtons::chip(QString::number(width) + QStringLiteral(" px"));
        chip->setObjectName(QStringLiteral("widthChip%1").arg(width));
        chip->setCheckable(false); // it writes the field; the field shows the choice
        connect(chip, &QPushButton::clicked, this, [this, width] {
            m_field->setText(QString::number(width));
            Q_EMIT widthTextChanged(m_field->text());
        });
        choices->addWidget(chip);
    }
    choices->addStretch();
    column->addLayout(choices);
    column->addWidget(ImageEditorControls::hint(
        I18n::tr(QStringLiteral("Lascia vuoto per mantenere la larghezza attuale. L'altezza segue le proporzioni e "
                                "l'immagine non viene mai ingrandita."))));
}

// Call it again whenever the picture or the width text changes; without a picture the size line is
// hidden.
void OutputWidthSection::render(std::optional<QSize> pictureSize, const QString &widthText)
{
    m_original->setVisible(pictureSize.has_value());
    if (pictureSize) {
        m_original->setText(I18n::tr(QStringLiteral("Originale: {width} × {height} px"),
                                     {{QStringLiteral("width"), QString::number(pictureSize->width())},
                                      {QStringLiteral("height"), QString::number(pictureSize->height())}}));
    }
    // setText() moves the cursor to the end and clears the undo history. Typed text comes back
    // here through the owner, so skipping equal text lets the user go on editing in the middle of
    // a number.
    if (m_field->text() != widthText)
        m_field->setText(widthText);
}
