// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The counts of one unsubscribe feed: contacts moved out of the newsletter, tracking consents
// revoked, and their sum.
struct UnsubscribeCounts
{
    int newsletter = 0;
    int tracking = 0;
    int total = 0;
    bool operator==(const UnsubscribeCounts &) const = default;
};
