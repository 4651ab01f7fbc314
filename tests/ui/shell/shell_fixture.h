// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/application_designer_services.h"
#include "app/application_screens.h"
#include "core/database/db_helper.h"
#include "core/foundation/preferences_service.h"
#include "core/state/auth_notifier.h"
#include "core/state/provider_scope.h"
#include "core/services/app_services.h"
#include "core/services/auth_service.h"
#include "core/services/background_activity.h"
#include "core/services/background_services_manager.h"
#include "core/services/backup_restore_service.h"
#include "core/services/campaign_starter.h"
#include "core/services/scheduled_campaigns_service.h"
#include "core/services/user_profile.h"
#include "ui/shell/shell_context.h"
#include "ui/shell/shell_dialogs.h"
#include "ui/widgets/answering_prompts.h"
#include "ui/settings/backup_file_prompts.h"
#include "ui/profile/profile_picture_source.h"
#include "support/background_fakes.h"
#include "support/fake_clock.h"

#include <QHash>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Windows of the shell's neighbours, recorded instead of opened. The scheduler's dialogs stay
// "open" until the test closes them.
class RecordingShellDialogs : public ShellDialogs
{
public:
    std::optional<QString> unavailableReason(ShellEntry entry) const override
    {
        if (unavailable.contains(entry))
            return QStringLiteral("Non ancora disponibile.");
        return std::nullopt;
    }
    QCoro::Task<> open(ShellEntry entry, QWidget *) override
    {
        opened.append(entry);
        co_return;
    }
    QCoro::Task<> showScheduledFailures(QList<ScheduledFailure> failures, QWidget *) override
    {
        shown.append(QStringLiteral("failures:%1").arg(failures.size()));
        Gate gate;
        openGate = &gate;
        co_await gate.wait();
        openGate = nullptr;
    }
    QCoro::Task<> showOverdueCampaigns(QList<OverdueCampaign> overdue, QWidget *) override
    {
        shown.append(QStringLiteral("overdue:%1").arg(overdue.size()));
        Gate gate;
        openGate = &gate;
        co_await gate.wait();
        openGate = nullptr;
    }
    // Closes the scheduler dialog on screen.
    void closeDialog()
    {
        if (openGate)
            openGate->open();
    }

    QSet<ShellEntry> unavailable;
    QList<ShellEntry> opened;
    QStringList shown;
    Gate *openGate = nullptr;
};

class AnsweringPictures : public ProfilePictureSource
{
public:
    QCoro::Task<std::optional<QString>> pickPicture(QWidget *) override
    {
        ++picks;
        // Copies: QCoro moves from a named value given to co_return.
        co_return std::optional<QString>(picked);
    }
    QCoro::Task<std::optional<QByteArray>> cropToSquare(QString, QWidget *) override
    {
        ++crops;
        co_return std::optional<QByteArray>(cropped);
    }
    std::optional<QString> picked;
    std::optional<QByteArray> cropped;
    int picks = 0;
    int crops = 0;
};

class RecordingCampaignStarter : public CampaignStarter
{
public:
    QCoro::Task<> startCampaign(qint64 campaignId, std::optional<qint64>) override
    {
        started.append(campaignId);
        co_return;
    }
    QList<qint64> started;
};

// A shell's services on the test process's settings and database, over a fake clock.
struct ShellFixture
{
    ShellFixture()
        : clock(QDateTime(QDate(2025, 3, 5), QTime(10, 20)))
        , work(clock)
        , manager(PreferencesService::instance(), DbHelper::instance(), work, clock)
        , scheduler(DbHelper::instance(), PreferencesService::instance(), starter, clock)
        , background([this](bool on) {
            switched.append(on);
            if (on) {
                manager.startAll();
                scheduler.start();
            } else {
                manager.stopAll();
                scheduler.stop();
            }
        })
        , backupDialogs(prompts, nullptr)
        , backup(DbHelper::instance(), backupDialogs, background, [this] { return sending; })
        , profile(PreferencesService::instance(), AuthService::instance(), [this] { ++titleUpdates; })
        , designer(AppServices::current())
        , screens(AppServices::current(), scheduler, prompts)
        , context{PreferencesService::instance(), prompts, background, manager, scheduler, backup, profile, pictures, dialogs,
                  designer, screens}
    {
    }

    // The same services with other windows behind the shell's entries.
    ShellContext contextWith(ShellDialogs &other)
    {
        return {PreferencesService::instance(), prompts, background, manager, scheduler, backup, profile, pictures, other, designer,
                screens};
    }

    FakeClock clock;
    RecordingWork work;
    BackgroundServicesManager manager;
    RecordingCampaignStarter starter;
    ScheduledCampaignsService scheduler;
    QList<bool> switched;
    BackgroundActivity background;
    AnsweringPrompts prompts;
    BackupFilePrompts backupDialogs;
    bool sending = false;
    BackupRestoreService backup;
    int titleUpdates = 0;
    UserProfile profile;
    AnsweringPictures pictures;
    RecordingShellDialogs dialogs;
    // The designer's dialogs over the application's own services.
    corvane::ApplicationDesignerServices designer;
    corvane::ApplicationScreens screens;
    ShellContext context;
};

// The containers as the application has them when its shell appears: the start-up bootstrap,
// which reopens the database and builds the containers again, is over. A shell made before
// would see its containers replaced under it (the toolbar's avatar starts the bootstrap).
class StartedScope : public ProviderScope
{
public:
    StartedScope()
    {
        AuthNotifier &auth = read(authProvider);
        EXPECT_TRUE(QTest::qWaitFor([&auth] { return !auth.state().isLoading; })) << "the start-up bootstrap";
    }
};
