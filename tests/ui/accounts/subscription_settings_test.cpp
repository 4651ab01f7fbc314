// SPDX-License-Identifier: GPL-3.0-or-later
// The subscription and unsubscribe settings dialog driven through its widgets.
#include "core/state/container_fixture.h"
#include "core/foundation/preferences_service.h"
#include "core/l10n/i18n.h"
#include "ui/accounts/subscription_form_preview.h"
#include "ui/accounts/subscription_settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Stands in for the subscription feeds. Every coroutine finishes without suspending and returns a
// fixed value, and those values come back in the texts the tests compare: user-1 in the embed
// code, 4 and 1 in the status line.
class FakeFeeds : public SubscriptionForm::Feeds
{
public:
    QCoro::Task<QString> trackingId() override { co_return QStringLiteral("user-1"); }
    QCoro::Task<QStringList> trackingIds() override { co_return QStringList{QStringLiteral("user-1")}; }
    QCoro::Task<int> syncSubscriptions(QString) override { co_return 4; }
    // Only the tracking count is set beside the total, which is why the status text expected later
    // names a single source, "1 dal tracciamento".
    QCoro::Task<UnsubscribeCounts> syncUnsubscribes(QString) override { co_return UnsubscribeCounts{.tracking = 1, .total = 1}; }
};

class SubscriptionSettingsTest : public ContainerTest
{
protected:
    SubscriptionSettingsTest()
    {
        // The directory goes first and the singleton is reset after it, so neither stored files
        // nor values held in memory carry over from an earlier test.
        QDir(AppPathService::getRootAppDirectory()).removeRecursively();
        PreferencesService::instance().reset();
    }
    FakeFeeds feeds;
};

}

TEST_F(SubscriptionSettingsTest, switchesAreStoredOnOpeningAndOnEveryChange)
{
    PreferencesService &prefs = PreferencesService::instance();
    SubscriptionSettingsView view(scope, feeds, prefs);
    EXPECT_EQ(prefs.getBool(QStringLiteral("auto_unsub_header")), true) << "stored before anything is touched";
    ASSERT_EQ(view.switchBoxes().size(), 3);
    // The switch starts on, so one click turns it off.
    view.switchBoxes().at(2)->click();
    // The reset drops what the service holds in memory, so the two reads below show what was
    // really stored.
    prefs.reset();
    EXPECT_EQ(prefs.getBool(QStringLiteral("auto_unsub_tracking_footer")), false);
    // A switch that was not clicked keeps its value: the change wrote its own key and left this
    // one alone.
    EXPECT_EQ(prefs.getBool(QStringLiteral("auto_unsub_footer")), true);
}

TEST_F(SubscriptionSettingsTest, theCopiedCodeFollowsTheChoicesAndTheStatusClearsOnATabChange)
{
    SubscriptionSettingsView view(scope, feeds, PreferencesService::instance());
    view.show();
    // The tracking id arrives through a coroutine, so the code is complete only some time after
    // the view is built. Copying before that could yield a link without the u= value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.embedCode().contains(QLatin1String("u=user-1")); }, 5000));
    view.tabs()->setCurrentIndex(1);
    // The entry is looked up by its language code, so the test depends on neither the order nor
    // the wording of the list.
    view.languageBox()->setCurrentIndex(view.languageBox()->findData(QStringLiteral("de")));
    QTest::keyClicks(view.keyField(), QStringLiteral("sito principale"));
    view.chooseStyle(QStringLiteral("navy"));
    EXPECT_EQ(view.preview()->styleKey(), QStringLiteral("navy"));
    EXPECT_EQ(view.preview()->languageCode(), QStringLiteral("de"));

    QTest::mouseClick(view.copyButton(), Qt::LeftButton);
    // Each choice lands in its own parameter: navy in s, de in l, and the typed key in k with its
    // space encoded as %20. The quote right after the key shows that it ends the address.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(
        QLatin1String("/sub/?u=user-1&s=navy&l=de&k=sito%20principale\" width=\"100%\"")))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Codice HTML copiato negli appunti!"));
    view.tabs()->setCurrentIndex(0);
    EXPECT_TRUE(view.statusLabel()->text().isEmpty());
    EXPECT_EQ(view.syncButton()->text(), QStringLiteral("Controlla rimozioni adesso"));
}

TEST_F(SubscriptionSettingsTest, runNowRunsTheFeedOfTheCurrentTab)
{
    SubscriptionSettingsView view(scope, feeds, PreferencesService::instance());
    view.show();
    QTest::mouseClick(view.syncButton(), Qt::LeftButton);
    // The wait looks only at the beginning of the text and the full comparison follows, so a wrong
    // count is reported with the text that was shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.statusLabel()->text().startsWith(QLatin1String("Controllo completato")); }, 5000));
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Controllo completato. Rimozioni applicate: 1 dal tracciamento."));

    view.tabs()->setCurrentIndex(1);
    EXPECT_EQ(view.syncButton()->text(), QStringLiteral("Controlla iscrizioni adesso"));
    QTest::mouseClick(view.syncButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.statusLabel()->text().contains(QLatin1String("Nuove iscrizioni")); }, 5000));
    // The 4 is what syncSubscriptions() returns, so the second tab ran the other feed.
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Controllo completato. Nuove iscrizioni scaricate: 4"));
}

TEST_F(SubscriptionSettingsTest, theKeyHelpBubbleNeverTakesThePointer)
{
    SubscriptionSettingsView view(scope, feeds, PreferencesService::instance());
    view.show();
    view.tabs()->setCurrentIndex(1);
    QLabel *bubble = view.keyHelp()->bubble();
    // The attribute governs delivery among Qt's widgets, the flag below asks the window system to
    // pass input through. A bubble that took the pointer would make the help icon receive a leave
    // event and hide it again.
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(bubble->windowFlags().testFlag(Qt::WindowTransparentForInput));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // The event is sent straight to the widget, so the result does not depend on where the real
    // cursor is.
    QApplication::sendEvent(view.keyHelp(), &enter);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_TRUE(bubble->text().startsWith(QLatin1String("Quando arriveranno nuove iscrizioni")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.keyHelp(), &leave);
    EXPECT_FALSE(bubble->isVisible());
}
