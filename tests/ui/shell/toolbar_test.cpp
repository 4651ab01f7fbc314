// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar and the user menu: what each entry opens, the marked screen, the avatar's
// initials and picture, and a window too narrow for the bar.
#include "shell_fixture.h"
#include "core/l10n/i18n.h"
#include "core/state/navigation_notifier.h"
#include "core/state/provider_scope.h"
#include "ui/shell/main_shell.h"
#include "ui/settings/settings_dialog.h"
#include "ui/shell/toolbar_user_avatar.h"
#include "ui/shell/toolbar_widget.h"
#include "ui/profile/user_profile_dialog.h"
#include "support/open_dialog.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Clicks the toolbar's buttons and the user menu's entries, then compares the windows recorded by
// the fixture, the navigation state and what the avatar shows. Most entries end in
// RecordingShellDialogs, which only notes them, while the settings and profile dialogs are real
// windows that the tests find with waitForOpenDialog and close with reject(). The preferences and
// the picture file outlive the fixture, so both are cleared before and after each of its tests;
// otherwise an old name or picture would change the avatar.
class ToolbarTest : public ::testing::Test
{
protected:
    ToolbarTest()
    {
        PreferencesService::instance().clear();
        QFile::remove(fixture.profile.pictureFile());
    }
    ~ToolbarTest() override
    {
        PreferencesService::instance().clear();
        QFile::remove(fixture.profile.pictureFile());
    }

    // Opens the menu without a click and finds the entry by its object name, "userMenu_" plus the
    // key, so the label's language does not matter. The action is a child of the menu and lives no
    // longer than it, so callers trigger it at once.
    QAction *menuEntry(ToolbarUserAvatar *avatar, const char *key)
    {
        avatar->_showUserMenu();
        QMenu *menu = avatar->userMenu();
        if (!menu)
            return nullptr;
        // As a click on an entry does, the menu goes before the entry acts.
        menu->hide();
        return menu->findChild<QAction *>(QStringLiteral("userMenu_") + QString::fromLatin1(key));
    }

    ShellFixture fixture;
    StartedScope scope;
};

}

TEST_F(ToolbarTest, eachButtonOpensItsWindowOrShowsWhyItCannotYet)
{
    // Set before the toolbar is made, so the reason is there whenever the toolbar asks for it.
    fixture.dialogs.unavailable = {ShellEntry::exportContacts};
    ToolbarWidget toolbar(scope, fixture.context);
    toolbar.resize(1100, ToolbarWidget::barHeight);
    toolbar.show();
    const struct
    {
        ShellEntry entry;
        const char *label;
        const char *tooltip;
    } rows[] = {
        {ShellEntry::senderAccounts, "Mittenti", "Gestione Account Mittente (SMTP/API)"},
        {ShellEntry::bounceAccounts, "Bounce", "Gestione Account Bounce / Rimbalzi"},
        {ShellEntry::subscriptions, "Iscriz./Rimoz.", "Iscrizioni e rimozioni automatiche"},
        {ShellEntry::importContacts, "Importa", "Importazione contatti"},
    };
    QList<ShellEntry> expected;
    for (const auto &row : rows) {
        ToolbarButton *button = toolbar.entryButton(row.entry);
        ASSERT_NE(button, nullptr) << row.label;
        EXPECT_EQ(button->text(), QString::fromUtf8(row.label));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(row.tooltip));
        QTest::mouseClick(button, Qt::LeftButton);
        // The expected list grows with the rows, so each comparison shows that one click opened
        // exactly one window, in order.
        expected << row.entry;
        EXPECT_EQ(fixture.dialogs.opened, expected) << row.label;
    }
    ToolbarButton *exportButton = toolbar.entryButton(ShellEntry::exportContacts);
    EXPECT_FALSE(exportButton->isEnabled());
    // The reason is added to the usual tooltip on a second line.
    EXPECT_EQ(exportButton->toolTip(), QStringLiteral("Esportazione contatti\nNon ancora disponibile."));
    // A click on the disabled button must leave the list of opened windows as it was.
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_EQ(fixture.dialogs.opened, expected);
}

TEST_F(ToolbarTest, theScreenButtonsNavigateAndMarkTheScreenShown)
{
    ToolbarWidget toolbar(scope, fixture.context);
    toolbar.resize(1100, ToolbarWidget::barHeight);
    toolbar.show();
    NavigationNotifier &navigation = scope.read(navigationProvider);
    // With a folder selected first, the next click can be seen to drop it as well as change the
    // screen.
    navigation.selectFolder(7);
    EXPECT_FALSE(toolbar.campaignsButton()->isSelected());
    EXPECT_FALSE(toolbar.designerButton()->isSelected()) << "no button for the contacts screen";

    QTest::mouseClick(toolbar.campaignsButton(), Qt::LeftButton);
    EXPECT_EQ(navigation.state(), (NavigationState{AppView::campaigns, std::nullopt}));
    EXPECT_TRUE(toolbar.campaignsButton()->isSelected());
    EXPECT_FALSE(toolbar.designerButton()->isSelected());

    QTest::mouseClick(toolbar.designerButton(), Qt::LeftButton);
    EXPECT_EQ(navigation.state().currentView, AppView::messageBuilder);
    EXPECT_FALSE(toolbar.campaignsButton()->isSelected());
    EXPECT_TRUE(toolbar.designerButton()->isSelected());
    EXPECT_EQ(toolbar.designerButton()->toolTip(), QStringLiteral("Crea una nuova newsletter"));
}

TEST_F(ToolbarTest, aNarrowWindowCutsTheBarOffAtTheRight)
{
    ToolbarWidget toolbar(scope, fixture.context);
    toolbar.show();
    toolbar.resize(1200, ToolbarWidget::barHeight);
    // Natural width and button size are measured while the bar has room, to compare with after the
    // narrowing.
    const int natural = toolbar.content()->sizeHint().width();
    const QSize buttonSize = toolbar.campaignsButton()->size();
    toolbar.resize(natural - 200, ToolbarWidget::barHeight);
    // The content keeps its full width in a bar 200 pixels narrower, so buttons are cut off rather
    // than squeezed.
    EXPECT_EQ(toolbar.content()->width(), natural);
    EXPECT_EQ(toolbar.campaignsButton()->size(), buttonSize);
    // The avatar, at the right end, is beyond the bar's edge.
    EXPECT_GT(toolbar.avatar()->mapTo(&toolbar, QPoint(0, 0)).x(), toolbar.width());
    EXPECT_LT(toolbar.minimumSizeHint().width(), natural) << "the bar does not widen the window";
}

TEST(ToolbarAvatar, initialsOfTheDisplayName)
{
    // The name is trimmed, and its first two characters are put in upper case; the surname plays
    // no part, so "anna rossi" gives AN and not AR. A blank name gives U. The emoji takes two
    // UTF-16 units but counts as one character, so the x after it is kept.
    const struct
    {
        const char *name;
        const char *initials;
    } rows[] = {
        {"anna rossi", "AN"}, {"a", "A"}, {"   ", "U"}, {"", "U"}, {"  élodie ", "ÉL"}, {"🙂x", "🙂X"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(UserProfile::initials(QString::fromUtf8(row.name)), QString::fromUtf8(row.initials)) << row.name;
}

TEST_F(ToolbarTest, theUserMenuOpensTheProfileVideosSettingsAndAbout)
{
    // Stored before the toolbar is made, so the avatar has the name from the start.
    PreferencesService::instance().setString(QStringLiteral("profile_display_name"), QStringLiteral("anna"));
    ToolbarWidget toolbar(scope, fixture.context);
    toolbar.resize(1200, ToolbarWidget::barHeight);
    toolbar.show();
    ToolbarUserAvatar *avatar = toolbar.avatar();
    EXPECT_EQ(avatar->initialsShown(), QStringLiteral("AN"));
    EXPECT_FALSE(avatar->showsPicture());
    EXPECT_EQ(avatar->toolTip(), QStringLiteral("Account utente\nClicca per opzioni"));

    // A click opens the menu below the avatar, its left edge on the avatar's.
    QTest::mouseClick(avatar, Qt::LeftButton);
    QMenu *menu = avatar->userMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    // (a screen too narrow for it may push it left, never down)
    EXPECT_EQ(menu->pos().y(), avatar->mapToGlobal(QPoint(0, avatar->height() + 4)).y());
    EXPECT_LE(menu->pos().x(), avatar->mapToGlobal(QPoint(0, 0)).x());
    // Separators are written as "|", so one comparison covers the labels, their order and their
    // grouping.
    QStringList labels;
    for (QAction *action : menu->actions())
        labels << (action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Profilo Utente"), QStringLiteral("|"), QStringLiteral("Guide Video"),
                                   QStringLiteral("|"), QStringLiteral("Impostazioni"), QStringLiteral("|"),
                                   QStringLiteral("Informazioni su...")}));
    // Closed here because menuEntry() opens the menu again for each entry.
    menu->close();

    menuEntry(avatar, "videos")->trigger();
    menuEntry(avatar, "about")->trigger();
    EXPECT_EQ(fixture.dialogs.opened, (QList<ShellEntry>{ShellEntry::videoGuides, ShellEntry::about}));

    menuEntry(avatar, "settings")->trigger();
    // This entry opens a real dialog instead of being recorded, so it has to be waited for and
    // closed.
    SettingsDialog *settings = waitForOpenDialog<SettingsDialog>();
    ASSERT_NE(settings, nullptr);
    settings->reject();
    EXPECT_FALSE(settings->isVisible());
}

TEST_F(ToolbarTest, afterTheProfileDialogTheAvatarShowsTheNewPictureOrTheInitials)
{
    ToolbarWidget toolbar(scope, fixture.context);
    toolbar.resize(1200, ToolbarWidget::barHeight);
    toolbar.show();
    ToolbarUserAvatar *avatar = toolbar.avatar();
    // The preferences were cleared, so there is no name and the fallback letter is shown.
    EXPECT_EQ(avatar->initialsShown(), QStringLiteral("U"));

    // The profile dialog opens with the stored name and the token balance...
    PreferencesService::instance().setString(QStringLiteral("ai_tokens"), QStringLiteral("12500"));
    menuEntry(avatar, "profile")->trigger();
    UserProfileDialog *dialog = waitForOpenDialog<UserProfileDialog>();
    ASSERT_NE(dialog, nullptr);
    // The stored text 12500 is shown with the Italian thousands separator.
    EXPECT_EQ(dialog->tokensValue()->text(), QStringLiteral("12.500"));
    // ...where a picture is saved under the same name as an older one.
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(fixture.profile.pictureFile(), "JPEG");
    dialog->reject();
    // Wait for the reload to begin before waiting for it to end: before it starts, "not reloading"
    // is already true and would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return avatar->isReloadingImage(); }));
    EXPECT_FALSE(avatar->showsPicture());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avatar->isReloadingImage(); }));
    EXPECT_TRUE(avatar->showsPicture());

    // The picture deleted in the dialog: the initials again.
    menuEntry(avatar, "profile")->trigger();
    dialog = waitForOpenDialog<UserProfileDialog>();
    ASSERT_NE(dialog, nullptr);
    // Picture and name both change while the dialog is open, and the avatar has to show both
    // changes after it closes.
    QFile::remove(fixture.profile.pictureFile());
    PreferencesService::instance().setString(QStringLiteral("profile_display_name"), QStringLiteral("bruno"));
    dialog->reject();
    // The avatar shows no picture during a reload either, so both conditions are needed to
    // recognise the final state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !avatar->isReloadingImage() && !avatar->showsPicture(); }));
    EXPECT_EQ(avatar->initialsShown(), QStringLiteral("BR"));
}
