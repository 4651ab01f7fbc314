// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/background_services_manager.h"
#include "core/foundation/clock.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QObject>
#include <stdexcept>

// Holds a fake run until the test opens it.
class Gate : public QObject
{
    Q_OBJECT
public:
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
    QCoro::Task<> wait()
    {
        if (!m_open)
            co_await qCoro(this, &Gate::opened);
    }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// Records every call with the clock's time; identities named in `failing` throw, and a run of
// bounce waits for `bounceGate` when one is set.
class RecordingWork : public BackgroundWork
{
public:
    explicit RecordingWork(Clock &clock)
        : m_clock(clock)
    {
    }

    struct Call
    {
        QString what;
        QDateTime at;
        bool operator==(const Call &) const = default;
    };

    QCoro::Task<QStringList> trackingIds() override
    {
        if (identitiesFail)
            throw std::runtime_error("identity unavailable");
        // A copy: QCoro moves from a named value given to co_return.
        co_return QStringList(identities);
    }
    QCoro::Task<> processBounces() override
    {
        record(QStringLiteral("bounce"));
        if (bounceGate)
            co_await bounceGate->wait();
        if (bounceFails)
            throw std::runtime_error("mailbox list unreadable");
    }
    QCoro::Task<> syncSubscriptions(QString identity) override
    {
        record(QStringLiteral("subscriptions ") + identity);
        failIfAsked(identity);
        co_return;
    }
    QCoro::Task<> syncUnsubscribes(QString identity) override
    {
        record(QStringLiteral("unsubscribes ") + identity);
        failIfAsked(identity);
        co_return;
    }
    QCoro::Task<> syncCampaignReads(qint64 campaignId, QString identity, QString campaignGuid) override
    {
        record(QStringLiteral("reads %1 %2 %3").arg(campaignId).arg(identity, campaignGuid));
        failIfAsked(identity);
        co_return;
    }

    // The times of the calls whose text starts with `what`.
    QList<QDateTime> timesOf(const QString &what) const
    {
        QList<QDateTime> times;
        for (const Call &call : calls) {
            if (call.what.startsWith(what))
                times << call.at;
        }
        return times;
    }

    QStringList identities{QStringLiteral("3f2a9c1e-0000-5000-8000-00000000aaaa")};
    QStringList failing;
    bool identitiesFail = false;
    bool bounceFails = false;
    Gate *bounceGate = nullptr;
    QList<Call> calls;

private:
    void record(const QString &what) { calls.append({what, m_clock.now()}); }
    void failIfAsked(const QString &identity)
    {
        if (failing.contains(identity))
            throw std::runtime_error("server unreachable");
    }

    Clock &m_clock;
};
