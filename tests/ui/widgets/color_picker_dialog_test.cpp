// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "support/open_dialog.h"
#include "ui/widgets/color_picker_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QString hex(const QColor &c)
{
    // rgba() packs the colour as AARRGGBB; padding to eight digits keeps the leading zeros of a
    // low alpha, so transparent black gives 00000000.
    return QStringLiteral("%1").arg(c.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}


}

TEST(ColorPickerDialog, greyBasesShareOneRampFromNearWhiteToNearBlack)
{
    const QList<QColor> black = ColorPickerDialog::_generateShades(QColor(0xFF000000));
    // Fatal on a mismatch, because the checks below index entry 50.
    ASSERT_EQ(black.size(), 100);
    EXPECT_EQ(hex(black.first()), QStringLiteral("FFFEFEFE"));
    EXPECT_EQ(hex(black[50]), QStringLiteral("FF808080"));
    // Near-white yields the very list black does, so a grey base's own lightness does not shift
    // the ramp.
    EXPECT_EQ(black, ColorPickerDialog::_generateShades(QColor(0xFFFEFEFE)));
    for (const QColor &shade : black) {
        EXPECT_EQ(shade.red(), shade.green());
        EXPECT_EQ(shade.green(), shade.blue());
        // The ramp stops short of pure white and pure black, which is why the next test can use
        // both as colours that match no shade.
        EXPECT_NE(hex(shade), QStringLiteral("FFFFFFFF"));
        EXPECT_NE(hex(shade), QStringLiteral("FF000000"));
    }
    const QList<QColor> blue = ColorPickerDialog::_generateShades(QColor(0xFF2196F3));
    // Samples three points, lightest first, rather than each step, since a coloured ramp has no
    // fixed values here.
    EXPECT_GT(ColorPickerDialog::luminance(blue.first()), ColorPickerDialog::luminance(blue[50]));
    EXPECT_GT(ColorPickerDialog::luminance(blue[50]), ColorPickerDialog::luminance(blue.last()));
}

TEST(ColorPickerDialog, initialColourOpensOnTheBaseThatFitsIt)
{
    // Each row pairs an initial colour with the base expected for it. 0xFF808080 is entry 50 of
    // the ramp that black and near-white share, so both fit and the order of the bases decides.
    const std::pair<QRgb, QRgb> rows[] = {
        {0xFF808080, 0xFF000000}, // a shade of black (and of near-white): black comes first
        {0xFFFFFFFF, 0xFFFEFEFE}, // no shade, grey and light: near-white
        {0xFF000000, 0xFF000000}, // no shade, grey and dark: black
        {0xFF777777, 0xFF607D8B}, // between two grey shades, neither dark nor light: blue grey
        {0xFFFF0000, 0xFFF44336}, // no shade: nearest hue is red
        {0xFF00FF00, 0xFF4CAF50}, // nearest hue is green
    };
    for (const auto &[initial, base] : rows) {
        SCOPED_TRACE(hex(QColor::fromRgba(initial)).toStdString());
        const QColor chosen = ColorPickerDialog::_matchInitialBaseColor(QColor::fromRgba(initial));
        EXPECT_EQ(hex(chosen), hex(QColor::fromRgba(base)));
    }
}

// A shade closes the picker with that opaque colour, "Azzera colore" with the transparent
// colour, the close button with nothing.
TEST(ColorPickerDialog, answersWithAShadeTheResetColourOrNothing)
{
    enum class Action { shade, reset, close };
    for (const Action action : {Action::shade, Action::reset, Action::close}) {
        // The task starts at once and stays pending while the picker is open, so the test can
        // press a button before waiting for the answer.
        QCoro::Task<std::optional<QColor>> picking = ColorPickerDialog::pick(QColor(0x80808080), nullptr);
        ColorPickerDialog *picker = waitForOpenDialog<ColorPickerDialog>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->badge()->text(), QStringLiteral("#808080")) << "a half-transparent colour is shown opaque";
        const QList<QAbstractButton *> &shades = picker->shadeButtons();
        ASSERT_EQ(shades.size(), 100);
        if (action == Action::shade)
            shades[10]->click();
        else if (action == Action::reset)
            picker->resetButton()->click();
        else
            picker->reject();
        // Waits only after the picker has been told to close; waiting earlier would block with
        // nobody to answer it. The task is moved because it cannot be copied.
        const std::optional<QColor> answer = QCoro::waitFor(std::move(picking));
        if (action == Action::shade) {
            ASSERT_TRUE(answer.has_value());
            // The initial grey 808080 opens on the black base, so button 10 must give entry 10 of
            // black's ramp.
            EXPECT_EQ(hex(*answer), hex(ColorPickerDialog::_generateShades(QColor(0xFF000000))[10]));
        } else if (action == Action::reset) {
            ASSERT_TRUE(answer.has_value());
            // A reset is a real answer with zero alpha, distinct from the empty optional of a
            // closed picker.
            EXPECT_EQ(answer->alpha(), 0);
        } else {
            EXPECT_FALSE(answer.has_value());
        }
    }
}

TEST(ColorPickerDialog, withoutAColourTheBadgeSaysNone)
{
    // Qt::transparent is black with zero alpha, so the badge has to go by the alpha: the RGB part
    // alone would read as #000000.
    QCoro::Task<std::optional<QColor>> picking = ColorPickerDialog::pick(QColor(Qt::transparent), nullptr);
    ColorPickerDialog *picker = waitForOpenDialog<ColorPickerDialog>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->badge()->text(), QStringLiteral("Nessuno"));
    // Closes the picker so that the pending task can finish and the wait below returns.
    picker->reject();
    EXPECT_FALSE(QCoro::waitFor(std::move(picking)).has_value());
}
