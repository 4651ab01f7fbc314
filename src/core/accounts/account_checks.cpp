// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/accounts/account_checks.h"

#include "core/services/bounce_processing_service.h"
#include "core/services/sending_service.h"

#include <memory>

namespace {

// Forwards the account dialogs' checks to the real services: the shared sending service for a
// sender test, a login with a 15 s limit for a mailbox, and a bounce service of its own for each
// run. It has no fields, so the one static instance can serve overlapping calls.
class ProductionChecks : public AccountChecks
{
public:
    QCoro::Task<> testSender(SenderAccountModel account, QString recipient) override
    {
        // The arguments arrive by value and are moved on, so nothing of the caller's is referred
        // to while suspended.
        co_await SendingService::instance().testConnection(std::move(account), std::move(recipient));
    }

    QCoro::Task<> testMailbox(BounceAccountModel account) override
    {
        co_await BounceProcessingService::testConnection(std::move(account), std::chrono::seconds(15));
    }

    QCoro::Task<int> processBounces(Progress progress) override
    {
        // Owned by this frame: the run outlives the dialog that started it.
        const auto service = std::make_unique<BounceProcessingService>();
        co_return co_await service->processAllVerifiedAccounts(progress);
    }
};

}

AccountChecks &AccountChecks::production()
{
    static ProductionChecks checks;
    return checks;
}
