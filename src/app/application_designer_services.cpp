// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_designer_services.h"

#include "core/message_tools/ai_newsletter_service.h"
#include "core/message_tools/ai_text_assistant_service.h"
#include "core/message_tools/spam_check_service.h"
#include "core/services/app_services.h"
#include "core/services/auth_service.h"
#include "core/services/sending_service.h"

namespace corvane {

// Answers the designer's requests with references to the matching services of AppServices, so no
// call here creates anything. The one object it holds itself is the picture source, built over the
// same services' HTTP client. The AppServices object must outlive this one and the references it
// has handed out.
ApplicationDesignerServices::ApplicationDesignerServices(AppServices &services)
    : m_services(services)
    , m_pictures(services.http())
{
}

TestEmailSender &ApplicationDesignerServices::testSender()
{
    return m_services.sending();
}

UserIdentity &ApplicationDesignerServices::identity()
{
    return m_services.auth();
}

AiNewsletterGenerator &ApplicationDesignerServices::newsletterGenerator()
{
    return m_services.aiNewsletter();
}

AiTextAssistant &ApplicationDesignerServices::textAssistant()
{
    return m_services.aiTextAssistant();
}

SpamChecker &ApplicationDesignerServices::spamChecker()
{
    return m_services.spamCheck();
}

}
