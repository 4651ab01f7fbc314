// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class BackgroundActivity;
class BackgroundServicesManager;
class BackupRestoreService;
class DesignerServices;
class DialogPrompts;
class PreferencesService;
class ProfilePictureSource;
class ScheduledCampaignsService;
class ShellDialogs;
class UserProfile;

// What the main shell and the windows it opens use besides the state containers. Start-up
// makes each of them once; tests pass their own. `designer`: the services of the designer's
// dialogs.
struct ShellContext
{
    PreferencesService &preferences;
    DialogPrompts &prompts;
    BackgroundActivity &background;
    BackgroundServicesManager &services;
    ScheduledCampaignsService &scheduler;
    BackupRestoreService &backup;
    UserProfile &profile;
    ProfilePictureSource &pictures;
    ShellDialogs &dialogs;
    DesignerServices &designer;
};
