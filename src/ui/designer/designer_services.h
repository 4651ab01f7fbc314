// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class AiNewsletterGenerator;
class AiTextAssistant;
class PictureSource;
class SpamChecker;
class TestEmailSender;
class UserIdentity;

// What the designer's dialogs ask of the application beyond the state containers, each as the
// small interface its dialog takes. Start-up implements it over the application's services
// (`ShellContext::designer`); tests and benches pass their own.
class DesignerServices
{
public:
    virtual ~DesignerServices() = default;

    // The test send: the sending side and the user's identity it signs with.
    virtual TestEmailSender &testSender() = 0;
    virtual UserIdentity &identity() = 0;
    virtual AiNewsletterGenerator &newsletterGenerator() = 0;
    virtual AiTextAssistant &textAssistant() = 0;
    virtual SpamChecker &spamChecker() = 0;
    // Pictures named by an address, for the canvas and the picture editor.
    virtual PictureSource &pictures() = 0;
};
