// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/provider_endpoints.h"

#include "core/foundation/setting_text.h"

ProviderEndpoints ProviderEndpoints::fromPreferences()
{
    ProviderEndpoints endpoints;
    endpoints.relaymark = settingText(kRelaymarkKey, endpoints.relaymark).trimmed();
    endpoints.sendquay = settingText(kSendquayKey, endpoints.sendquay).trimmed();
    return endpoints;
}
