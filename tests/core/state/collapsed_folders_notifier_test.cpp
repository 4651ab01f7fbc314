// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/collapsed_folders_notifier.h"
#include "core/foundation/preferences_service.h"

#include <gtest/gtest.h>

namespace {

// Checks how CollapsedFoldersNotifier keeps its list of folder ids in step with one preference
// holding a JSON array. A notifier reads the preference when it is built, so each test stores its
// text first; a toggle then changes the state, writes the array back and publishes the change.
const QString kKey = QStringLiteral("collapsed_folder_ids");

std::optional<QString> stored()
{
    return PreferencesService::instance().getString(kKey);
}

}

TEST(CollapsedFoldersNotifier, loadsTheStoredIdsInTheirOrder)
{
    PreferencesService::instance().setString(kKey, QStringLiteral("[12, -2, 5.0, 12]"));
    CollapsedFoldersNotifier notifier(PreferencesService::instance());
    // The second 12 is dropped, and 5.0 is accepted as 5 because it is a whole number.
    EXPECT_EQ(notifier.state(), (QList<qint64>{12, -2, 5}));
    EXPECT_TRUE(notifier.isCollapsed(-2));
}

TEST(CollapsedFoldersNotifier, anUnreadableValueMeansNothingIsCollapsed)
{
    const struct
    {
        const char *name;
        // One bad element discards the whole list, even where the 1 before it is fine. The last
        // three numbers lie outside the signed 64-bit range; 18446744073709551615, for instance,
        // is the largest unsigned value.
        const char *value;
    } cases[] = {
        {"empty", ""},
        {"notJson", "12,5"},
        {"object", R"({"ids":[1]})"},
        {"textElement", R"([1,"2"])"},
        {"nullElement", "[1,null]"},
        {"numberBeyondTheIds", "[1,1e300]"},
        {"negativeNumberBeyondTheIds", "[1,-1e19]"},
        {"integerBeyondTheIds", "[1,18446744073709551615]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PreferencesService::instance().setString(kKey, QString::fromUtf8(c.value));
        CollapsedFoldersNotifier notifier(PreferencesService::instance());
        EXPECT_TRUE(notifier.state().isEmpty());
    }
}

TEST(CollapsedFoldersNotifier, togglingTwiceRestoresTheSetAndTheStoredValue)
{
    PreferencesService::instance().setString(kKey, QStringLiteral("[3,1]"));
    CollapsedFoldersNotifier notifier(PreferencesService::instance());
    QList<QList<qint64>> published;
    QObject::connect(&notifier, &Notifier::changed, [&] { published << notifier.state(); });

    // A new id goes to the end, so removing it again gives back the exact text [3,1] and not a
    // reordered one.
    notifier.toggle(7);
    EXPECT_EQ(notifier.state(), (QList<qint64>{3, 1, 7}));
    EXPECT_EQ(stored(), QStringLiteral("[3,1,7]"));

    notifier.toggle(7);
    EXPECT_EQ(notifier.state(), (QList<qint64>{3, 1}));
    EXPECT_EQ(stored(), QStringLiteral("[3,1]"));
    EXPECT_EQ(published.size(), 2);

    // A new container reads what the last one stored.
    notifier.toggle(3);
    EXPECT_EQ(CollapsedFoldersNotifier(PreferencesService::instance()).state(), QList<qint64>{1});
}
