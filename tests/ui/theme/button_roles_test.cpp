// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include "core/state/template_library_notifier.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/save_message_dialog.h"
#include "ui/messages/template_picker_dialog.h"

namespace {

float luminance(const QColor &c)
{
    const auto channel = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * channel(c.redF()) + 0.7152f * channel(c.greenF()) + 0.0722f * channel(c.blueF());
}

float contrast(const QColor &a, const QColor &b)
{
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// A widget as drawn: its fill (a point near the left edge, half-way down) and its ink (the
// pixel that stands out most from the fill: the label's strokes).
struct Drawn
{
    QColor fill;
    QColor ink;
};

Drawn draw(QWidget *widget)
{
    widget->ensurePolished();
    widget->resize(widget->sizeHint());
    const QImage image = widget->grab().toImage();
    Drawn drawn{image.pixelColor(4, image.height() / 2), {}};
    float best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const float c = contrast(image.pixelColor(x, y), drawn.fill); c > best) {
                best = c;
                drawn.ink = image.pixelColor(x, y);
            }
    return drawn;
}

class NoTemplates : public TemplateStore
{
public:
    TemplateLibrary loadLibrary(bool) override { return {}; }
    void rename(qint64, const QString &) override {}
    void deleteTemplate(qint64) override {}
    void restoreDefaults() override {}
    qint64 saveUserTemplate(const QString &, const QString &, const QString &, const QString &) override { return 0; }
};

const ThemeData kThemes[] = {AppTheme::lightTheme(), AppTheme::darkTheme(), AppTheme::midnightTheme()};

class ButtonRolesTest : public ::testing::Test
{
protected:
    void TearDown() override { AppTheme::install(AppTheme::lightTheme()); }
};

}

// A role looks the same in every dialog: the cancel buttons of the picker, the name prompt and
// the confirmation take the theme's neutral fill (the picker's used to stay white in the dark
// themes).
TEST_F(ButtonRolesTest, cancelButtonsLookAlikeInEveryDialogAndFollowTheTheme)
{
    NoTemplates store;
    TemplateLibraryNotifier library(store);
    for (const ThemeData &theme : kThemes) {
        SCOPED_TRACE(theme.name.toStdString());
        AppTheme::install(theme);
        TemplatePickerDialog picker(library, DialogPrompts::standard());
        SaveMessageDialog prompt({});
        ConfirmDialog question({});
        const QColor expected = AppTheme::color(AppColors::neutralFill, theme);
        for (QPushButton *cancel : {picker.cancelButton(), prompt.cancelButton(), question.cancelButton()}) {
            SCOPED_TRACE(cancel->window()->objectName().toStdString());
            EXPECT_EQ(draw(cancel).fill.name(), expected.name());
        }
    }
}

// A disabled filled button is dimmed, yet its label still reads against its fill (it used to
// be white on pale grey).
TEST_F(ButtonRolesTest, disabledFilledButtonsKeepAReadableLabel)
{
    for (const ThemeData &theme : kThemes) {
        SCOPED_TRACE(theme.name.toStdString());
        AppTheme::install(theme);
        for (QPushButton *button : {AppButtons::accent(QStringLiteral("Usa template")), AppButtons::danger(QStringLiteral("Elimina")),
                                    AppButtons::outlined(QStringLiteral("Anteprima"))}) {
            SCOPED_TRACE(button->property("variant").toString().toStdString());
            std::unique_ptr<QPushButton> owned(button);
            const Drawn enabled = draw(button);
            button->setEnabled(false);
            const Drawn disabled = draw(button);
            EXPECT_NE(disabled.ink.name(), enabled.ink.name()) << "a disabled button looks disabled";
            EXPECT_GE(contrast(disabled.ink, disabled.fill), 3.0f);
        }
    }
}

// Tooltips read in every theme; in midnight the bubble is dark like the theme (it used to be a
// light bubble over the deep blue).
TEST_F(ButtonRolesTest, tooltipsReadInEveryThemeAndAreDarkInMidnight)
{
    QWidget anchor;
    anchor.show();
    for (const ThemeData &theme : kThemes) {
        SCOPED_TRACE(theme.name.toStdString());
        AppTheme::install(theme);
        QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), QStringLiteral("Anteprima"), &anchor);
        QWidget *tip = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = widget;
        ASSERT_NE(tip, nullptr);
        const QImage image = tip->grab().toImage();
        const QColor bubble = image.pixelColor(image.width() / 2, 2);
        const Drawn drawn = draw(tip);
        EXPECT_GE(contrast(drawn.ink, bubble), 4.5f);
        if (AppTheme::isMidnight(theme)) {
            EXPECT_LT(luminance(bubble), 0.1f);
        }
        QToolTip::hideText();
    }
}
