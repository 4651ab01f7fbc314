// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog: every control writes its setting and the services, the scheduler and
// the theme follow; backup and restore from its first tab.
#include "ui/shell/shell_fixture.h"
#include "core/database/daos/contact_dao.h"
#include "core/state/contacts_notifier.h"
#include "core/state/provider_scope.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/settings/services_settings_tab.h"
#include "ui/settings/settings_dialog.h"
#include "ui/settings/toggle_switch.h"
#include "ui/widgets/waiting_overlay.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Card = ServicesSettingsTab::ServiceCard;

// Tests open the dialog on a scope and on the context of a ShellFixture, work its controls, and
// then look for the effect in three places: the stored preferences, the manager or scheduler
// behind the control, and the text on the card. Preferences and theme belong to the whole process,
// so they are reset around each test.
class SettingsDialogTest : public ::testing::Test
{
protected:
    // Removes choices stored by earlier tests, which would otherwise replace the defaults that
    // some tests expect.
    SettingsDialogTest() { PreferencesService::instance().clear(); }
    ~SettingsDialogTest() override
    {
        PreferencesService::instance().clear();
        // The theme test leaves a dark theme installed for the whole application, so later tests
        // need the light one put back.
        AppTheme::install(AppTheme::lightTheme());
    }

    std::unique_ptr<SettingsDialog> open()
    {
        auto dialog = std::make_unique<SettingsDialog>(scope, fixture.context);
        dialog->show();
        return dialog;
    }

    // Finds a service's card by its id. The reference points into the dialog's tab, so it must not
    // be used once that dialog is gone. An unknown id throws, which fails the test at the lookup.
    static const Card &card(SettingsDialog &dialog, const char *id)
    {
        for (const Card &c : dialog.servicesTab()->serviceCards()) {
            if (c.id == QLatin1String(id))
                return c;
        }
        throw std::logic_error("no such card");
    }

    // Declared before the scope and so destroyed after it, as members go in reverse order.
    ShellFixture fixture;
    StartedScope scope;
};

}

TEST(ServicesSettingsTexts, runTimesAndIntervalsAreShownAsTheUserReadsThem)
{
    // Half an hour before midnight, so the calendar day and not the distance decides the wording:
    // 23:45 is "oggi", while 00:00, just 30 minutes away, is shown with its date.
    const QDateTime now(QDate(2025, 3, 5), QTime(23, 30));
    EXPECT_EQ(ServicesSettingsTab::nextRunText(QDateTime(QDate(2025, 3, 5), QTime(23, 45)), now),
              QStringLiteral("Prossimo avvio: oggi alle 23:45"));
    EXPECT_EQ(ServicesSettingsTab::nextRunText(QDateTime(QDate(2025, 3, 6), QTime(0, 0)), now),
              QStringLiteral("Prossimo avvio: il 06/03 alle 00:00"));
    // A null and an empty value both mean no run yet. Milliseconds are dropped, and text that is
    // not a date is shown as it stands. The row ending in Z is in UTC and is expected one hour
    // later, so the process must run in a time zone that is one hour ahead on that March day.
    const struct
    {
        std::optional<QString> stored;
        const char *shown;
    } runs[] = {
        {std::nullopt, "Mai eseguito in questa sessione"},
        {QStringLiteral(""), "Mai eseguito in questa sessione"},
        {QStringLiteral("2025-03-05T09:03:07.120"), "Ultima esecuzione: 05/03/2025 09:03:07"},
        {QStringLiteral("2025-03-05T08:03:07Z"), "Ultima esecuzione: 05/03/2025 09:03:07"},
        {QStringLiteral("ieri sera"), "Ultima esecuzione: ieri sera"},
    };
    for (const auto &row : runs)
        EXPECT_EQ(ServicesSettingsTab::lastRunText(row.stored), QString::fromUtf8(row.shown)) << row.shown;

    const QList<int> hourly = ServicesSettingsTab::intervalChoices(QStringLiteral("subscriptions"));
    const QList<int> stats = ServicesSettingsTab::intervalChoices(QStringLiteral("stats"));
    // The closest choice wins and a tie goes to the smaller one: 90 is 30 away from both 60 and
    // 120 and gives 60, while 91 gives 120. Values outside the list take its nearest end, so 1000
    // becomes 240 and 1 becomes 30.
    const struct
    {
        const QList<int> &choices;
        int stored;
        int shown;
    } nearest[] = {{hourly, 90, 60}, {hourly, 91, 120}, {hourly, 45, 30}, {hourly, 1000, 240}, {hourly, 1, 30},
                   {stats, 300, 240}, {stats, 301, 360}, {stats, 420, 360}, {stats, 421, 480}};
    for (const auto &row : nearest)
        EXPECT_EQ(ServicesSettingsTab::nearestChoice(row.choices, row.stored), row.shown) << row.stored;
}

TEST_F(SettingsDialogTest, withNothingStoredEveryServiceIsOnWithItsDefaults)
{
    // Starts the timers before the dialog opens, since the cards take their next run from the
    // manager.
    fixture.manager.startAll();
    auto dialog = open();
    ASSERT_EQ(dialog->tabs()->count(), 2);
    EXPECT_EQ(dialog->tabs()->tabText(0), QStringLiteral("Impostazioni applicazione"));
    EXPECT_EQ(dialog->tabs()->tabText(1), QStringLiteral("Servizi"));
    // The next run falls on a multiple of the interval counted from midnight, not one interval
    // from now. With the fixture's clock at 10:20, 30 minutes gives 10:30, one hour gives 11:00
    // and four hours gives 12:00, not 14:20.
    const struct
    {
        const char *id;
        const char *interval;
        const char *next;
    } rows[] = {{"bounce", "30 min", "10:30"}, {"subscriptions", "1h", "11:00"}, {"unsubscribes", "1h", "11:00"},
                {"stats", "4h", "12:00"}};
    for (const auto &row : rows) {
        const Card &c = card(*dialog, row.id);
        EXPECT_TRUE(c.enabled->isChecked()) << row.id;
        EXPECT_EQ(c.badge->text(), QStringLiteral("Attivo")) << row.id;
        EXPECT_EQ(c.interval->currentText(), QString::fromLatin1(row.interval)) << row.id;
        EXPECT_TRUE(c.interval->isEnabled()) << row.id;
        EXPECT_EQ(c.runs->text(), QStringLiteral("Mai eseguito in questa sessione  •  Prossimo avvio: oggi alle ")
                                      + QString::fromLatin1(row.next))
            << row.id;
    }
    ServicesSettingsTab *tab = dialog->servicesTab();
    EXPECT_TRUE(tab->schedulerSwitch()->isChecked());
    EXPECT_EQ(tab->schedulerBadge()->text(), QStringLiteral("Attivo"));
    EXPECT_EQ(tab->maxDelay()->currentText(), QStringLiteral("2 h"));
    EXPECT_EQ(tab->schedulerLastRun()->text(), QStringLiteral("Mai eseguito in questa sessione"));
}

TEST_F(SettingsDialogTest, eachServiceControlWritesItsSettingAndTheCardFollows)
{
    fixture.manager.startAll();
    auto dialog = open();
    const Card &bounce = card(*dialog, "bounce");
    // The manager's own entry supplies the preference key, so the test checks the same key that
    // the service uses.
    const BackgroundServiceItem &item = *BackgroundServicesManager::find(QStringLiteral("bounce"));

    bounce.enabled->click();
    EXPECT_EQ(PreferencesService::instance().getBool(item.enabledKey), false);
    // Switching off removes the timer as well as storing the choice. With no timer there is no
    // next run, and the card's text shrinks to the last run alone.
    EXPECT_FALSE(fixture.manager.hasTimer(QStringLiteral("bounce")));
    EXPECT_EQ(bounce.badge->text(), QStringLiteral("Disattivato"));
    EXPECT_EQ(bounce.runs->text(), QStringLiteral("Mai eseguito in questa sessione"));
    EXPECT_FALSE(bounce.interval->isEnabled());
    EXPECT_TRUE(bounce.runNow->isEnabled()) << "a switched-off service can still be run by hand";
    EXPECT_FALSE(bounce.frame->property("active").toBool());

    // A second click turns the service on again, and its timer must come back without a restart of
    // the manager.
    bounce.enabled->click();
    EXPECT_TRUE(fixture.manager.hasTimer(QStringLiteral("bounce")));
    // Choosing an interval stores it and moves the next run.
    const Card &stats = card(*dialog, "stats");
    // setCurrentIndex() does not emit activated, which Qt keeps for choices made by the user, so
    // the signal is sent by hand on the next line.
    stats.interval->setCurrentIndex(stats.interval->findText(QStringLiteral("2h")));
    Q_EMIT stats.interval->activated(stats.interval->currentIndex());
    // The preference is in minutes, so "2h" is stored as 120.
    EXPECT_EQ(PreferencesService::instance().getInt(QStringLiteral("service_stats_interval")), 120);
    EXPECT_TRUE(stats.runs->text().endsWith(QStringLiteral("Prossimo avvio: oggi alle 12:00")));

    // The scheduler's switch and its maximum delay.
    ServicesSettingsTab *tab = dialog->servicesTab();
    // Finds the entry by its data, the number of hours, and not by its label. This is done before
    // the scheduler is switched off, because that disables the box.
    tab->maxDelay()->setCurrentIndex(tab->maxDelay()->findData(8));
    Q_EMIT tab->maxDelay()->activated(tab->maxDelay()->currentIndex());
    EXPECT_EQ(fixture.scheduler.maxDelayHours(), 8);
    EXPECT_EQ(PreferencesService::instance().getInt(QStringLiteral("scheduled_campaigns_max_delay_hours")), 8);
    tab->schedulerSwitch()->click();
    EXPECT_EQ(PreferencesService::instance().getBool(QStringLiteral("scheduled_campaigns_enabled")), false);
    // The switch must stop the running scheduler at once, not just store the choice for the next
    // start.
    EXPECT_FALSE(fixture.scheduler.isRunning());
    EXPECT_EQ(tab->schedulerBadge()->text(), QStringLiteral("Disattivato"));
    EXPECT_FALSE(tab->maxDelay()->isEnabled());
    tab->schedulerSwitch()->click();
    EXPECT_TRUE(fixture.scheduler.isRunning());
}

TEST_F(SettingsDialogTest, runNowShowsTheRunAndItsNewLastRun)
{
    // Holds the bounce work open, so that the card can be examined in the middle of a run.
    Gate gate;
    fixture.work.bounceGate = &gate;
    auto dialog = open();
    // A widget on a hidden tab page reports itself as not visible, so the services tab must be in
    // front for the spinner check to mean anything.
    dialog->tabs()->setCurrentIndex(1);
    const Card &bounce = card(*dialog, "bounce");
    bounce.runNow->click();
    EXPECT_EQ(bounce.badge->text(), QStringLiteral("In esecuzione..."));
    EXPECT_TRUE(bounce.spinner->isVisible());
    EXPECT_FALSE(bounce.runNow->isEnabled());
    gate.open();
    // The run finishes through the event loop after the gate opens. The button becoming usable
    // again is the sign that the card has been updated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bounce.runNow->isEnabled(); }));
    EXPECT_EQ(bounce.badge->text(), QStringLiteral("Attivo"));
    EXPECT_TRUE(bounce.runs->text().startsWith(QStringLiteral("Ultima esecuzione: 05/03/2025 10:20:00")));
    EXPECT_FALSE(bounce.spinner->isVisible());
}

TEST_F(SettingsDialogTest, aThemeChipAppliesAndStoresTheThemeAndIsMarkedWhenReopened)
{
    // Lives outside the inner block, so it still serves the scope when the second dialog opens.
    ThemeController controller(scope);
    {
        auto dialog = open();
        SettingsView *view = dialog->applicationTab();
        // With no theme stored, the system chip is the one marked.
        EXPECT_TRUE(view->chip(AppThemeMode::system)->isMarked());
        EXPECT_EQ(view->themeDescription()->text(), SettingsView::describe(AppThemeMode::system));
        QTest::mouseClick(view->chip(AppThemeMode::dark), Qt::LeftButton);
        EXPECT_EQ(AppTheme::current().name, QStringLiteral("dark"));
        EXPECT_EQ(PreferencesService::instance().getString(QStringLiteral("theme_mode")), QStringLiteral("dark"));
        EXPECT_TRUE(view->chip(AppThemeMode::dark)->isMarked());
        EXPECT_FALSE(view->chip(AppThemeMode::system)->isMarked());
        EXPECT_EQ(view->themeDescription()->text(), SettingsView::describe(AppThemeMode::dark));
        QTest::mouseClick(view->chip(AppThemeMode::midnight), Qt::LeftButton);
        EXPECT_EQ(AppTheme::current().name, QStringLiteral("midnight"));
        // Goes back to dark after midnight, so the reopened dialog has to show the last choice and
        // not merely one that was stored along the way.
        QTest::mouseClick(view->chip(AppThemeMode::dark), Qt::LeftButton);
    }
    // A new dialog has no memory of the clicks, so its mark must come from the stored theme.
    auto reopened = open();
    EXPECT_TRUE(reopened->applicationTab()->chip(AppThemeMode::dark)->isMarked());
}

TEST_F(SettingsDialogTest, escapeClosesTheDialogFromEitherTab)
{
    // A fresh dialog for each tab, since the first Escape closes the one it is sent to.
    for (int tab : {0, 1}) {
        auto dialog = open();
        dialog->tabs()->setCurrentIndex(tab);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << tab;
    }
}

TEST_F(SettingsDialogTest, backupAndRestoreReportWhatHappened)
{
    QWidget host;
    host.show();
    AppNotify::setHost(&host);
    QTemporaryDir out;
    AnsweringPrompts &prompts = fixture.prompts;
    // Read afresh each time: a restore opens the database again.
    const auto db = []() -> DbConnection & { return DbHelper::instance().database(); };
    // Joins the addresses into one string, so the state of the whole table can be compared before
    // and after a restore.
    const auto emails = [&db] {
        return db().scalar(QStringLiteral("SELECT group_concat(CO01_EMAIL, ',') FROM CO01_CONTATTI")).toString();
    };
    // A contact of the test's own outside the trash: an earlier test of the process may have
    // deleted the sample folders, which sends the sample contacts to the trash.
    ContactModel own;
    own.email = QStringLiteral("ripristino@example.com");
    ASSERT_GT(ContactDao().insertContact(own), 0);
    auto dialog = open();
    SettingsView *view = dialog->applicationTab();

    // A backup, then its message.
    prompts.saveAnswer = out.filePath(QStringLiteral("copia"));
    view->backupButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.informed.size() == 1; }));
    EXPECT_EQ(prompts.informed[0].title, QStringLiteral("Backup Completato"));
    EXPECT_EQ(prompts.suggested, QStringList{BackupRestoreService::suggestedFileName(QDate::currentDate())});
    ASSERT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("copia.db"))));

    // Not confirmed: no file asked for. Confirmed but the file dialog cancelled: nothing shown.
    const QString before = emails();
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_EMAIL = 'cambiato.' || CO01_EMAIL"));
    prompts.confirmAnswer = false;
    // A valid file is ready even though the question is answered with no. If the refusal were
    // ignored, the restore would succeed and the changed addresses would be gone.
    prompts.openAnswer = out.filePath(QStringLiteral("copia.db"));
    QCoro::waitFor(view->restore());
    EXPECT_EQ(prompts.confirmed, QStringList{QStringLiteral("Conferma Ripristino Database")});
    EXPECT_TRUE(emails().startsWith(QStringLiteral("cambiato.")));
    prompts.confirmAnswer = true;
    prompts.openAnswer = std::nullopt;
    QCoro::waitFor(view->restore());
    // The single message is still the backup's, so cancelling the choice of file added none.
    EXPECT_EQ(prompts.informed.size(), 1);
    EXPECT_TRUE(AppNotify::items().isEmpty());

    // A good restore: the data is back and the containers show it.
    ContactsNotifier &contacts = scope.read(contactsProvider);
    // Loads the changed addresses into the notifier first. Clean addresses in its list afterwards
    // therefore show that the restore refreshed it, as the test does not do so again.
    contacts.refreshContacts();
    prompts.openAnswer = out.filePath(QStringLiteral("copia.db"));
    view->restoreButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.informed.size() == 2; }));
    EXPECT_EQ(prompts.informed[1].title, QStringLiteral("Ripristino Completato"));
    EXPECT_EQ(emails(), before);
    const QList<ContactModel> listed = contacts.listedContacts();
    // An empty list would let the loop below pass without checking a single contact.
    ASSERT_FALSE(listed.isEmpty());
    for (const ContactModel &contact : listed)
        EXPECT_FALSE(contact.email.startsWith(QStringLiteral("cambiato."))) << contact.email.toStdString();
    EXPECT_TRUE(fixture.switched.isEmpty()) << "no shell held the services; the restore started nothing";

    // A file that is no backup: an error toast, and the waiting spinner has gone.
    QFile text(out.filePath(QStringLiteral("note.db")));
    // The name ends in .db but the content is plain text, so the refusal has to come from reading
    // the file. It is closed before the restore so that the text is on disk.
    text.open(QIODevice::WriteOnly);
    text.write("testo");
    text.close();
    prompts.openAnswer = text.fileName();
    view->restoreButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return !AppNotify::items().isEmpty(); }));
    EXPECT_EQ(AppNotify::items().first().type, NotifyType::error);
    EXPECT_TRUE(AppNotify::items().first().message.contains(QStringLiteral("Il file scelto non è un database leggibile")))
        << AppNotify::items().first().message.toStdString();
    // Looks through the application's top-level widgets for an overlay still on screen, since one
    // left behind would keep covering the window after the error.
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->objectName() == QStringLiteral("waitingOverlay") && widget->isVisible());
    EXPECT_EQ(prompts.informed.size(), 2);
    EXPECT_TRUE(dialog->isVisible());
    // The host is local to this test, so the toasts must let go of it before it is destroyed.
    AppNotify::setHost(nullptr);
}
