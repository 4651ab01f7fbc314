// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/designer/canvas_pictures.h"
#include "ui/designer/designer_services.h"

class AppServices;

namespace corvane {

// The designer's dialogs over the application's services; pictures come from the web through
// the shared HTTP client.
class ApplicationDesignerServices : public DesignerServices
{
public:
    explicit ApplicationDesignerServices(AppServices &services);

    TestEmailSender &testSender() override;
    UserIdentity &identity() override;
    AiNewsletterGenerator &newsletterGenerator() override;
    AiTextAssistant &textAssistant() override;
    SpamChecker &spamChecker() override;
    PictureSource &pictures() override { return m_pictures; }

private:
    AppServices &m_services;
    HttpPictureSource m_pictures;
};

}
