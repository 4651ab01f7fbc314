// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/provider_endpoints.h"

#include "core/foundation/setting_keys.h"
#include "core/foundation/setting_text.h"

// Starts from the built-in addresses and hands the two relay ones to settingText as fall-backs,
// trimming the results; the other addresses stay as declared.
ProviderEndpoints ProviderEndpoints::fromPreferences()
{
    ProviderEndpoints endpoints;
    endpoints.relaymark = settingText(SettingKeys::relaymarkApiBase, endpoints.relaymark).trimmed();
    endpoints.sendquay = settingText(SettingKeys::sendquayApiBase, endpoints.sendquay).trimmed();
    return endpoints;
}
