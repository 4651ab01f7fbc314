// SPDX-License-Identifier: GPL-3.0-or-later
// List verification of a large folder against a local DNS-over-HTTPS service.
//
// usage: bench_contact_verification [CONTACTS] [DOMAINS] [ANSWER_MS]
// Verifies CONTACTS (default 100,000) contacts spread over DOMAINS (2,000) distinct domains,
// a few hundred of them caught by each local check, against a JSON DNS service on 127.0.0.1
// that answers every question after ANSWER_MS (5) ms. Prints one line each for the disposable
// phase, the address checks from the "20" prefix to the no-reply mailboxes (the pauses between
// them left out, they are there for the eye), the DNS phase, the whole run, the longest stall of
// the event loop, and the load of the shipped disposable-domain list.
#include "bench_util.h"
#include "core/contacts/contact_verification.h"
#include "core/contacts/disposable_domains_service.h"
#include "core/database/db_helper.h"
#include "core/foundation/clock.h"
#include "core/foundation/preferences_service.h"
#include "core/net/http_client.h"
#include "core/state/contacts_notifier.h"
#include "core/state/provider_scope.h"
#include "core/services/app_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <thread>

namespace {

// A clock whose waits end on the next turn of the event loop: the pauses of the local phases
// are left out of the figures.
class ImmediateClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds, std::function<void()> fire) override
    {
        struct Pending : ClockTimer
        {
            QTimer timer;
        };
        auto pending = std::make_unique<Pending>();
        pending->timer.setSingleShot(true);
        QObject::connect(&pending->timer, &QTimer::timeout, std::move(fire));
        pending->timer.start(0);
        return pending;
    }
};

QList<ContactModel> makeContacts(int count, int domains)
{
    QList<ContactModel> contacts;
    contacts.reserve(count);
    for (int i = 0; i < count; ++i) {
        ContactModel contact;
        contact.id = i + 1;
        const QString domain = QStringLiteral("dominio%1.example").arg(i % domains);
        switch (i % 500) {
        case 1: contact.email = QStringLiteral("20utente%1@%2").arg(i).arg(domain); break;
        case 2: contact.email = QStringLiteral("%1@%2").arg(1000000 + i).arg(domain); break;
        case 3: contact.email = QStringLiteral("utente%1@mailinator.com").arg(i); break;
        case 4: contact.email = QStringLiteral("utente%1@gmial.com").arg(i); break;
        case 5: contact.email = QStringLiteral("utente..%1@%2").arg(i).arg(domain); break;
        case 6: contact.email = QStringLiteral("noreply@%1").arg(domain); break;
        case 7: contact.email = QStringLiteral("utente%1@%2").arg(i - 7).arg(QStringLiteral("dominio%1.example").arg((i - 7) % domains)); break;
        default: contact.email = QStringLiteral("utente%1@%2").arg(i).arg(domain); break;
        }
        contacts.append(contact);
    }
    return contacts;
}

}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int domains = argc > 2 ? QByteArray(argv[2]).toInt() : 2000;
    const int answerMs = argc > 3 ? QByteArray(argv[3]).toInt() : 5;
    AppServices services;
    services.preferences().init();
    services.database().database();

    // The shipped disposable list, loaded as at start-up.
    QElapsedTimer loadTimer;
    loadTimer.start();
    const std::optional<int> loaded =
        QCoro::waitFor(services.disposableDomains().loadShippedList(QStringLiteral(CORVANE_SOURCE_DIR "/assets/disposable_domains/domains.txt")));
    const double loadMs = loadTimer.nsecsElapsed() / 1e6;

    httplib::Server dns;
    std::atomic<int> questions{0};
    auto answer = [&](const httplib::Request &request, httplib::Response &response) {
        ++questions;
        std::this_thread::sleep_for(std::chrono::milliseconds(answerMs));
        const std::string type = request.get_param_value("type");
        response.set_content(type == "MX" ? R"({"Status":0,"Answer":[{"type":15,"data":"10 mx."}]})" : R"({"Status":0})",
                             "application/dns-json");
    };
    dns.Get("/dns-query", answer);
    dns.Get("/resolve", answer);
    dns.new_task_queue = [] { return new httplib::ThreadPool(32); };
    const int port = dns.bind_to_any_port("127.0.0.1");
    std::thread server([&] { dns.listen_after_bind(); });

    ProviderScope scope(services);
    HttpClient http;
    ImmediateClock clock;
    DnsVerificationService::Options options;
    options.primary = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    options.secondary = options.primary;
    ContactVerification run(makeContacts(count, domains),
                            {scope.read(contactsProvider), services.disposableDomains(), http, options, clock});

    // Each phase runs from the change that names it to the change that names the next one;
    // the stall probe is renewed at each boundary, and a second one watches the whole run.
    const QList<QString> localChecks{VerificationNames::prefix20, VerificationNames::digitsOnly,
                                     VerificationNames::duplicates, VerificationNames::typo,
                                     VerificationNames::syntax, VerificationNames::noReplyCheck};
    struct PhaseFigures
    {
        double ms = 0;
        double stallMs = 0;
    };
    QHash<QString, PhaseFigures> phases;
    QElapsedTimer timer;
    QElapsedTimer phaseTimer;
    std::optional<QString> phase;
    std::optional<StallProbe> phaseProbe;
    auto closePhase = [&] {
        if (phase) {
            PhaseFigures &figures = phases[*phase];
            figures.ms += phaseTimer.nsecsElapsed() / 1e6;
            figures.stallMs = std::max(figures.stallMs, phaseProbe->longestMs());
        }
        phaseProbe.emplace();
        phaseTimer.restart();
    };
    QObject::connect(&run, &ContactVerification::changed, [&] {
        if (run.currentPhase() == phase)
            return;
        closePhase();
        phase = run.currentPhase();
    });
    StallProbe runProbe;
    timer.start();
    phaseTimer.start();
    phaseProbe.emplace();
    phase = run.currentPhase();
    QCoro::waitFor(run.start());
    closePhase();
    const double totalMs = timer.nsecsElapsed() / 1e6;

    PhaseFigures checks;
    QStringList breakdown;
    for (const QString &name : localChecks) {
        const PhaseFigures figures = phases.value(name);
        checks.ms += figures.ms;
        checks.stallMs = std::max(checks.stallMs, figures.stallMs);
        breakdown.append(QStringLiteral("%1 %2").arg(name).arg(figures.ms, 0, 'f', 0));
    }
    const PhaseFigures disposable = phases.value(VerificationNames::disposable);
    const PhaseFigures dnsPhase = phases.value(VerificationNames::dnsPhase);
    std::printf("contacts %d, distinct domains %d, answers after %d ms\n", count, domains, answerMs);
    std::printf("disposable phase:          %7.0f ms, longest event-loop stall %5.1f ms\n", disposable.ms,
                disposable.stallMs);
    std::printf("syntax and typo phase:     %7.0f ms, longest event-loop stall %5.1f ms  (%s)\n", checks.ms,
                checks.stallMs, qPrintable(breakdown.join(QStringLiteral(", "))));
    std::printf("DNS phase:                 %7.0f ms, longest event-loop stall %5.1f ms, %d questions\n", dnsPhase.ms,
                dnsPhase.stallMs, questions.load());
    std::printf("whole run:                 %7.0f ms, %lld flagged, completed %s\n", totalMs,
                qlonglong(run.entries().size()), run.isCompleted() ? "yes" : "no");
    std::printf("longest event-loop stall:  %7.1f ms over the whole run\n", runProbe.longestMs());
    std::printf("disposable list load:      %7.0f ms for %d domains (off the event loop)\n", loadMs, loaded.value_or(0));
    dns.stop();
    server.join();
    return run.isCompleted() ? 0 : 1;
}
