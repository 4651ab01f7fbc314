// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/constants/app_constants.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/about_app_dialog.h"
#include "ui/widgets/custom_alert_dialog.h"

namespace {

CustomAlertDialog::Inputs basicInputs()
{
    CustomAlertDialog::Inputs in;
    in.icon = AppIcons::icon(AppIcons::Glyph::infoOutline, Qt::white);
    in.title = QStringLiteral("Titolo");
    in.content = new QLabel(QStringLiteral("Corpo"));
    return in;
}

std::string hex(const QColor &c)
{
    return c.name(QColor::HexArgb).toUpper().toStdString();
}

// The colour in the middle of a rendered widget, away from its border and label.
QColor fillOf(QWidget *w)
{
    w->ensurePolished();
    w->resize(w->sizeHint());
    return w->grab().toImage().pixelColor(4, w->height() / 2);
}

class CustomAlertDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { AppTheme::install(AppTheme::lightTheme()); }
    void TearDown() override
    {
        AppTheme::install(AppTheme::lightTheme());
        I18n::instance().setTables({}, {});
    }
    // Shows the dialog modally and runs `step` once it is on screen; returns exec's result.
    static int execWith(QDialog &dialog, const std::function<void()> &step)
    {
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            if (QTest::qWaitForWindowExposed(&dialog))
                step();
            // Whatever the step did, make sure exec returns.
            QTimer::singleShot(200, &dialog, [&dialog] {
                if (dialog.isVisible())
                    dialog.done(42);
            });
        });
        return dialog.exec();
    }
};

}

// Escape and the cross close the dialog as a cancellation; with the close button turned off
// neither exists nor works.
TEST_F(CustomAlertDialogTest, escapeAndCloseButtonFollowShowCloseButton)
{
    {
        CustomAlertDialog dialog(basicInputs());
        EXPECT_EQ(execWith(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }), int(QDialog::Rejected));
    }
    {
        CustomAlertDialog dialog(basicInputs());
        auto *close = dialog.findChild<QToolButton *>(QStringLiteral("dialogCloseButton"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(execWith(dialog, [close] { QTest::mouseClick(close, Qt::LeftButton); }), int(QDialog::Rejected));
    }
    {
        CustomAlertDialog::Inputs in = basicInputs();
        in.showCloseButton = false;
        CustomAlertDialog dialog(std::move(in));
        EXPECT_EQ(dialog.findChild<QToolButton *>(QStringLiteral("dialogCloseButton")), nullptr);
        EXPECT_EQ(execWith(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }), 42)
            << "Escape must not close a dialog without a close button";
    }
}

// The action bar exists only with actions or a leading view; actions sit at the right end,
// 12 points apart; a leading view sits at the left.
TEST_F(CustomAlertDialogTest, actionBarLayout)
{
    {
        CustomAlertDialog dialog(basicInputs());
        EXPECT_EQ(dialog.findChild<QFrame *>(QStringLiteral("dialogActionBar")), nullptr);
    }
    {
        CustomAlertDialog::Inputs in = basicInputs();
        auto *leading = new QCheckBox(QStringLiteral("Non mostrare più"));
        in.actionsLeading = leading;
        CustomAlertDialog dialog(std::move(in));
        dialog.show();
        auto *bar = dialog.findChild<QFrame *>(QStringLiteral("dialogActionBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_LT(leading->geometry().left(), bar->width() / 4);
    }
    {
        CustomAlertDialog::Inputs in = basicInputs();
        QList<QPushButton *> buttons{new QPushButton(QStringLiteral("Uno")), new QPushButton(QStringLiteral("Due")),
                                     new QPushButton(QStringLiteral("Tre"))};
        in.actions = {buttons[0], buttons[1], buttons[2]};
        CustomAlertDialog dialog(std::move(in));
        dialog.show();
        auto *bar = dialog.findChild<QFrame *>(QStringLiteral("dialogActionBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(buttons[1]->geometry().left() - buttons[0]->geometry().right() - 1, 12);
        EXPECT_EQ(buttons[2]->geometry().left() - buttons[1]->geometry().right() - 1, 12);
        EXPECT_EQ(bar->width() - buttons[2]->geometry().right() - 1, 24) << "last action at the right end";
    }
}

// The header colour: the theme's own unless the caller asks for a colour of its own.
TEST_F(CustomAlertDialogTest, headerColourRule)
{
    struct Row
    {
        const char *name;
        ThemeData theme;
        std::optional<QColor> requested;
        QRgb expected;
    } rows[] = {
        {"light, none", AppTheme::lightTheme(), std::nullopt, 0xFF3B82F6},
        {"dark, light header asked", AppTheme::darkTheme(), QColor::fromRgba(0xFF3B82F6), 0xFF18181B},
        {"dark, midnight header asked", AppTheme::darkTheme(), QColor::fromRgba(0xFF0F172A), 0xFF18181B},
        {"midnight, none", AppTheme::midnightTheme(), std::nullopt, 0xFF0F172A},
        {"light, midnight header asked", AppTheme::lightTheme(), QColor::fromRgba(0xFF0F172A), 0xFF3B82F6},
        {"light, red", AppTheme::lightTheme(), QColor::fromRgba(0xFFDC2626), 0xFFDC2626},
        {"dark, red", AppTheme::darkTheme(), QColor::fromRgba(0xFFDC2626), 0xFFDC2626},
        {"midnight, red", AppTheme::midnightTheme(), QColor::fromRgba(0xFFDC2626), 0xFFDC2626},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AppTheme::install(row.theme);
        CustomAlertDialog::Inputs in = basicInputs();
        in.headerColor = row.requested;
        CustomAlertDialog dialog(std::move(in));
        EXPECT_EQ(hex(dialog.headerColor()), hex(QColor::fromRgba(row.expected)));
        auto *header = dialog.findChild<QFrame *>(QStringLiteral("dialogHeader"));
        dialog.show();
        EXPECT_EQ(hex(header->grab().toImage().pixelColor(header->width() / 2, 4)), hex(QColor::fromRgba(row.expected)));
    }
}

// The cancel button takes the theme of its context, and the light look without one; both
// standard buttons read their labels through the translation.
TEST_F(CustomAlertDialogTest, standardButtonsColoursAndTranslatedLabels)
{
    AppTheme::install(AppTheme::darkTheme());
    QWidget context;
    std::unique_ptr<QPushButton> noContext(CustomAlertDialog::cancelButton({}));
    std::unique_ptr<QPushButton> dark(CustomAlertDialog::cancelButton({}, &context));
    EXPECT_EQ(hex(fillOf(noContext.get())), "#FFFFFFFF");
    EXPECT_EQ(hex(fillOf(dark.get())), "#FF27272A");
    AppTheme::install(AppTheme::midnightTheme());
    std::unique_ptr<QPushButton> midnight(CustomAlertDialog::cancelButton({}, &context));
    EXPECT_EQ(hex(fillOf(midnight.get())), "#FF334155");
    std::unique_ptr<QPushButton> remove(CustomAlertDialog::deleteButton({}));
    EXPECT_EQ(hex(fillOf(remove.get())), "#FFDC2626");

    EXPECT_EQ(noContext->text(), QStringLiteral("Annulla"));
    EXPECT_EQ(remove->text(), QStringLiteral("Elimina"));
    I18n::instance().setTables({{QStringLiteral("Annulla"), QStringLiteral("Cancel")},
                                {QStringLiteral("Elimina"), QStringLiteral("Delete")}},
                               {});
    int pressed = 0;
    std::unique_ptr<QPushButton> cancel(CustomAlertDialog::cancelButton([&pressed] { ++pressed; }));
    std::unique_ptr<QPushButton> del(CustomAlertDialog::deleteButton({}, AppIcons::icon(AppIcons::Glyph::trash, Qt::white)));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(del->text(), QStringLiteral("Delete"));
    EXPECT_FALSE(del->icon().isNull());
    QTest::mouseClick(cancel.get(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    std::unique_ptr<QPushButton> labelled(CustomAlertDialog::cancelButton({}, nullptr, QStringLiteral("Chiudi")));
    EXPECT_EQ(labelled->text(), QStringLiteral("Chiudi"));
}

// Titles from outside stay plain text.
TEST_F(CustomAlertDialogTest, titleAndSubtitleArePlainText)
{
    CustomAlertDialog::Inputs in = basicInputs();
    in.title = QStringLiteral("<i>mario@example.com</i>");
    in.subtitle = QStringLiteral("<b>x</b>");
    CustomAlertDialog dialog(std::move(in));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("dialogTitle"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("dialogSubtitle"))->textFormat(), Qt::PlainText);
}

// The About box: logo instead of the icon box, product name, version and date, four links in
// order; a click outside leaves it open, Escape closes it.
TEST_F(CustomAlertDialogTest, aboutBoxContentAndClosing)
{
    QMainWindow window;
    window.resize(900, 700);
    window.show();
    AboutAppDialog dialog(&window);
    EXPECT_NE(dialog.findChild<QLabel *>(QStringLiteral("aboutLogo")), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("dialogIconBox")), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), AppConstants::appName);
    const QString subtitle = dialog.findChild<QLabel *>(QStringLiteral("dialogSubtitle"))->text();
    EXPECT_EQ(subtitle, QStringLiteral("Versione %1\nPubblicato il %2")
                            .arg(AppConstants::appVersionShort(), AppConstants::releaseDateFormatted()));
    EXPECT_EQ(dialog.findChild<QFrame *>(QStringLiteral("dialogActionBar")), nullptr);

    QStringList addresses;
    for (auto *tile : dialog.findChildren<AboutLinkTile *>())
        addresses.append(tile->address());
    EXPECT_EQ(addresses, (QStringList{AppConstants::softwareUrl(), AppConstants::producerUrl(),
                                      AppConstants::termsUrl(), AppConstants::privacyUrl()}));
    EXPECT_FALSE(dialog.findChild<QLabel *>(QStringLiteral("aboutRights"))->text().isEmpty());

    bool stayedOpen = false;
    const int result = execWith(dialog, [&] {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        stayedOpen = dialog.isVisible();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, int(QDialog::Rejected));

    // Addresses that are not URLs are ignored without a word.
    AboutAppDialog::_open(QStringLiteral("not a url"));
    AboutAppDialog::_open(QString());
}
