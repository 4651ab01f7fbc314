// SPDX-License-Identifier: GPL-3.0-or-later
// One campaign's loop in a process of its own, for the test that kills it while it sends.
// Usage: corvane_send_loop_child DATABASE CAMPAIGN_ID. Ends when the loop ends.
#include "app/sanitizer_options.h"
#include "core/database/db_helper.h"
#include "core/foundation/clock.h"
#include "core/foundation/preferences_service.h"
#include "core/net/http_client.h"
#include "core/net/smtp_client.h"
#include "core/services/app_services.h"
#include "core/services/sending_service.h"
#include "core/services/user_identity.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Opens the database named on the command line, gives it to a sending service together with a
// fixed tracking id and no email address, and starts the campaign. The event loop then runs while
// a timer asks whether the campaign is still going, and the first "no" ends the process.
class Identity : public UserIdentity
{
public:
    QCoro::Task<QString> getTrackingId() override { co_return QStringLiteral("3f2b8c1e-9a4d-4e7b-8f61-2c5d7e9a0b13"); }
    QCoro::Task<std::optional<QString>> getEmail() override { co_return std::nullopt; }
};

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const qint64 campaign = QByteArray(argv[2]).toLongLong();
    AppServices services;
    DbHelper database([path] { return std::optional<QString>(path); });
    Identity identity;
    // Declared after the services, database and identity it is given, so it is destroyed before
    // them.
    SendingService service(SendingOptions{}, services.http(), std::make_unique<CurlSmtpClient>(),
                           SendLoopContext{database, services.preferences(), identity, Clock::system()});
    service.startCampaign(campaign);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!service.isCampaignRunning(campaign))
            QCoreApplication::quit();
    });
    // The check runs from inside the event loop, where quit() takes effect; called before exec()
    // it would do nothing.
    poll.start(20);
    return QCoreApplication::exec();
}
