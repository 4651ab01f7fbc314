// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMainWindow;

namespace corvane {

// Until the campaign wizard and the campaigns screen exist, a menu of the placeholder window opens
// the schedule-send dialog and runs the scheduler's pass at once, so that its dialogs can be
// tried on campaigns written by tools/dev_campaign.py.
void installCampaignDialogsMenu(QMainWindow &window);

}
