// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/contacts/dns_verification_service.h"
#include "core/contacts/email_syntax_and_typo_service.h"
#include "core/database/models/contact_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>

class Clock;
class ContactsNotifier;
class DisposableDomainsService;

// The names of the phases, checks and tags (Italian source texts, shown through I18n::tr).
namespace VerificationNames {
inline const QString disposable = QStringLiteral("USA E GETTA");
inline const QString prefix20 = QStringLiteral("PREFISSO 20");
inline const QString digitsOnly = QStringLiteral("SOLO NUMERI");
inline const QString duplicates = QStringLiteral("DUPLICATI");
inline const QString duplicate = QStringLiteral("DUPLICATO");
inline const QString typo = QStringLiteral("TYPO DOMINIO");
inline const QString syntax = QStringLiteral("SINTASSI RFC");
inline const QString noReplyCheck = QStringLiteral("NO-REPLY-TRAP");
inline const QString noReplyTag = QStringLiteral("NO-REPLY / TRAP");
inline const QString dnsPhase = QStringLiteral("CONTROLLO DNS e MX");
inline const QString dns = QStringLiteral("CONTROLLO DNS");
inline const QString mx = QStringLiteral("CONTROLLO MX");
inline const QString completed = QStringLiteral("COMPLETATO");
// The nine checks, in the order they are shown.
const QList<QString> &checks();
// The translated label of a tag, phase or check name; any other text unchanged.
QString label(const QString &name);
}

// One flagged contact of a verification run.
struct InvalidContactEntry
{
    ContactModel contact;
    QString reason;
    bool isDisposable = false;
    QString tag;
    std::optional<QString> suggestion;
    bool selected = true;
};

// The working state of one opening of the list verification dialog: seven local phases, then
// the DNS check of the contacts none of them flagged; the flagged list and the four fixes.
// The dialog renders it on changed() and forwards the user's gestures; closing the dialog
// deletes it, and work that ends later publishes nothing.
class ContactVerification : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        ContactsNotifier &contacts;
        DisposableDomainsService &disposable;
        HttpClient &http;
        DnsVerificationService::Options dns;
        Clock &clock;
    };

    ContactVerification(QList<ContactModel> contacts, Services services, QObject *parent = nullptr);

    const QList<ContactModel> &contacts() const { return m_contacts; }
    const QList<InvalidContactEntry> &entries() const { return m_entries; }
    bool isVerifying() const { return m_isVerifying; }
    bool isCompleted() const { return m_isCompleted; }
    bool isCancelled() const { return m_isCancelled; }
    int processed() const { return m_processed; }
    const std::optional<QString> &currentPhase() const { return m_currentPhase; }
    const QSet<QString> &completedChecks() const { return m_completedChecks; }
    qint64 disposableCount() const { return m_disposableCount; }
    // Distinct domains of the last DNS phase that no service could tell about: they count as
    // valid, but were not verified.
    int uncheckedDomains() const { return m_uncheckedDomains; }
    std::optional<qint64> highlightedContactId() const { return m_highlighted; }

    // Asks the table for the number of disposable domains when none is known yet.
    void loadDisposableCount();
    // The run button: from the start, or on after a stop with the candidates not yet checked.
    QCoro::Task<> start();
    // The stop button: the DNS phase ends after its current batch.
    void stop();

    void setSelected(int index, bool selected);
    void setAllSelected(bool selected);
    void highlight(std::optional<qint64> contactId);

    // What each fix button counts (selected entries only).
    int selectedDuplicates() const;
    int selectedTypoFixes() const;
    int selectedPrefixFixes() const;
    int selectedBlockable() const;
    bool hasTag(const QString &tag) const;
    bool hasFixable(const QString &tag) const;

    // Moves the contacts of the selected blockable entries to the block list; true when there
    // were any (the dialog then closes).
    bool blockSelected();
    // Rewrites the selected entries of the tag that carry a suggestion, then drops them.
    void fixSelected(const QString &tag);
    // Moves the contacts of the selected duplicate entries to the trash, then drops them.
    void deleteSelectedDuplicates();

Q_SIGNALS:
    void changed();

private:
    void flag(const ContactModel &contact, const QString &reason, const QString &tag,
              std::optional<QString> suggestion = std::nullopt, bool disposable = false);
    QCoro::Task<> runLocalPhasesGuarded(QPointer<ContactVerification> self);
    QCoro::Task<> runDnsPhase();
    QList<int> selectedIndexes(const std::function<bool(const InvalidContactEntry &)> &wanted) const;
    void dropEntries(const QList<int> &indexes);
    static QString dnsTag(const QString &reason);

    QList<ContactModel> m_contacts;
    Services m_services;
    DnsVerificationService m_dns;
    QList<InvalidContactEntry> m_entries;
    QSet<ContactKey> m_flaggedKeys;
    bool m_isVerifying = false;
    bool m_isCompleted = false;
    bool m_isCancelled = false;
    int m_processed = 0;
    std::optional<QString> m_currentPhase;
    QSet<QString> m_completedChecks;
    qint64 m_disposableCount = 0;
    int m_uncheckedDomains = 0;
    std::optional<qint64> m_highlighted;
};
