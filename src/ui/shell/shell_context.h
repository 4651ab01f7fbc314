// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class BackgroundActivity;
class BackgroundServicesManager;
class CampaignScheduler;
class DatabaseBackup;
class DesignerServices;
class DialogPrompts;
class PreferencesService;
class ProfilePictureSource;
class ShellDialogs;
class ShellScreens;
class UserProfile;

// What the main shell and the windows it opens use besides the state containers. Start-up
// makes each of them once; tests pass their own. `designer`: the services of the designer's
// dialogs; `screens`: makes the contacts and campaigns screens over the application's services.
struct ShellContext
{
    PreferencesService &preferences;
    DialogPrompts &prompts;
    BackgroundActivity &background;
    BackgroundServicesManager &services;
    CampaignScheduler &scheduler;
    DatabaseBackup &backup;
    UserProfile &profile;
    ProfilePictureSource &pictures;
    ShellDialogs &dialogs;
    DesignerServices &designer;
    ShellScreens &screens;
};
