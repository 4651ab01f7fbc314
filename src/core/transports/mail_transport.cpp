// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/mail_transport.h"

namespace {

// For a transport that does all its work in send.
class UnpreparedMail : public ReadyMail
{
public:
    UnpreparedMail(MailTransport &transport, MailToSend mail) : m_transport(transport), m_mail(std::move(mail)) {}

    // Delivered once: the mail moves into the send.
    QCoro::Task<> deliver() override { co_await m_transport.send(std::move(m_mail)); }

private:
    MailTransport &m_transport;
    MailToSend m_mail;
};

}

std::unique_ptr<ReadyMail> MailTransport::prepare(MailToSend mail)
{
    return std::make_unique<UnpreparedMail>(*this, std::move(mail));
}
