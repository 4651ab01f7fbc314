// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>

class ProviderScope;
class QWidget;

namespace corvane {

// Until the campaigns screen exists: the stored campaigns, each with its recipient log and its
// two PDF reports. Completes when the list is closed.
QCoro::Task<> openCampaignReports(ProviderScope &scope, QWidget *parent);

}
