// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"
#include "core/state/async_value.h"
#include "core/state/notifier.h"
#include "core/state/provider_scope.h"
#include "core/foundation/app_path_service.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Every test starts on a freshly created database (with its sample folders and contacts) and a
// scope of its own; `failures` records what the containers reported to the user.
class ContainerTest : public ::testing::Test
{
protected:
    ContainerTest()
        : failures(&scope, &ProviderScope::operationFailed)
    {
        DbHelper::instance().close();
        QFile::remove(AppPathService::getDatabasePath());
        DbHelper::instance().database();
    }
    ~ContainerTest() override { DbHelper::instance().close(); }

    DbConnection &db() { return DbHelper::instance().database(); }

    // The kinds of state a container published, in order: 'L'oading, 'D'ata, 'E'rror.
    template<typename T>
    static QString trace(QList<AsyncValue<T>> &states)
    {
        QString kinds;
        for (const auto &s : states)
            kinds += s.isLoading() ? QLatin1Char('L') : s.hasValue() ? QLatin1Char('D') : QLatin1Char('E');
        return kinds;
    }

    ProviderScope scope;
    QSignalSpy failures;
};
