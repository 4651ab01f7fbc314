// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/contact_verification.h"

#include "core/contacts/disposable_domains_service.h"
#include "core/foundation/clock.h"
#include "core/foundation/event_loop.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/state/async_value.h"
#include "core/state/contacts_notifier.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QHash>
#include <QPointer>

using namespace std::chrono_literals;

namespace VerificationNames {

// Checks a list of contacts for doubtful addresses and keeps the findings as entries the user can
// select, block, correct or delete. start() runs the local checks one after another, then hands
// the contacts they did not flag to the DNS phase. The checks share m_flaggedKeys, through which
// most of them skip a contact already reported, and m_processed, which lets a stopped run go on
// where it ended. The work is done in coroutines, and the object may be destroyed while one is
// suspended, so a QPointer is tested before members are used again. Changes are announced through
// changed().
const QList<QString> &checks()
{
    static const QList<QString> names{prefix20, digitsOnly, disposable, duplicates, typo, syntax, noReplyCheck, dns, mx};
    return names;
}

QString label(const QString &name)
{
    static const QHash<QString, QString> labels = [] {
        // Listed as literals so that every label has its translation entry.
        return QHash<QString, QString>{
            {disposable, I18n::tr(QStringLiteral("USA E GETTA"))},
            {prefix20, I18n::tr(QStringLiteral("PREFISSO 20"))},
            {digitsOnly, I18n::tr(QStringLiteral("SOLO NUMERI"))},
            {duplicates, I18n::tr(QStringLiteral("DUPLICATI"))},
            {duplicate, I18n::tr(QStringLiteral("DUPLICATO"))},
            {typo, I18n::tr(QStringLiteral("TYPO DOMINIO"))},
            {syntax, I18n::tr(QStringLiteral("SINTASSI RFC"))},
            {noReplyCheck, I18n::tr(QStringLiteral("NO-REPLY-TRAP"))},
            {noReplyTag, I18n::tr(QStringLiteral("NO-REPLY / TRAP"))},
            {dnsPhase, I18n::tr(QStringLiteral("CONTROLLO DNS e MX"))},
            {dns, I18n::tr(QStringLiteral("CONTROLLO DNS"))},
            {mx, I18n::tr(QStringLiteral("CONTROLLO MX"))},
            {completed, I18n::tr(QStringLiteral("COMPLETATO"))},
        };
    }();
    // Translated at each call: the table above only names which texts are labels.
    return labels.contains(name) ? I18n::tr(name) : name;
}

}

namespace {

namespace Names = VerificationNames;

// Lets the event loop run whenever a local phase has worked for a while without a break, so
// a list of 100,000 contacts never freezes the window.
class Breather
{
public:
    Breather() { m_since.start(); }
    bool due() const { return m_since.elapsed() >= 15; }
    QCoro::Task<> breathe()
    {
        co_await yieldToEventLoop();
        // Restarted after the pause, so time the event loop spent on other work does not count
        // towards the next 15 ms.
        m_since.restart();
    }

private:
    QElapsedTimer m_since;
};

// Splits at the first '@': "a@b@c" gives "b@c". An address without '@' and one that ends in it
// both give an empty text.
QString domainOf(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at < 0 ? QString() : email.mid(at + 1);
}

// The domains of the addresses, in lower case.
QSet<QString> domainsOf(const QList<ContactModel> &contacts)
{
    QSet<QString> domains;
    for (const ContactModel &contact : contacts) {
        const QString email = contact.email.trimmed();
        const qsizetype at = email.indexOf(QLatin1Char('@'));
        // Leaves out addresses such as "anna@", which would put an empty domain in the set.
        if (at >= 0 && at < email.size() - 1)
            domains.insert(email.mid(at + 1).toLower());
    }
    return domains;
}

// The positions of the contacts whose domain is in `wanted`, with that domain.
QList<std::pair<qsizetype, QString>> positionsWithDomainIn(const QList<ContactModel> &contacts, const QSet<QString> &wanted)
{
    QList<std::pair<qsizetype, QString>> found;
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        // Lower case is needed here because the wanted domains descend from domainsOf(), which
        // folds them, and the set lookup is exact.
        const QString email = contacts[i].email.trimmed().toLower();
        if (!email.contains(QLatin1Char('@')))
            continue;
        QString domain = domainOf(email);
        if (wanted.contains(domain))
            found.append({i, std::move(domain)});
    }
    return found;
}

// What the worker thread hands back for one repeated address: a position instead of a contact, to
// be looked up in m_contacts.
struct LaterCopy
{
    ContactKey key;           // of the later copy
    qsizetype firstWithKey;   // the first contact that has that key
    QString address;          // folded
};

QList<LaterCopy> laterCopiesOf(const QList<ContactModel> &contacts)
{
    QHash<ContactKey, qsizetype> firstWithKey;
    // Walks backwards because insert() overwrites: with the same key at 7 and 2, position 2 is
    // written last and stays.
    for (qsizetype i = contacts.size() - 1; i >= 0; --i)
        firstWithKey.insert(contactKey(contacts[i]), i);
    QList<LaterCopy> copies;
    for (auto &[key, address] : EmailSyntaxAndTypoService::findInternalDuplicateAddresses(contacts))
        copies.append({key, firstWithKey.value(key), std::move(address)});
    return copies;
}

// Accepts 0 to 9 only, where QChar::isDigit would also take digits of other scripts. An empty text
// is not a number.
bool isAsciiDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}

// A spurious "20" before an ASCII letter at the start of the address.
bool hasPrefix20(const QString &email)
{
    if (email.size() < 3 || !email.startsWith(QLatin1String("20")))
        return false;
    const QChar c = email[2];
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

}

// Takes just the count of disposable domains that is at hand at once; loadDisposableCount() can
// fill it in later. No check runs before start().
ContactVerification::ContactVerification(QList<ContactModel> contacts, Services services, QObject *parent)
    : QObject(parent)
    , m_contacts(std::move(contacts))
    , m_services(services)
    , m_dns(services.http, services.dns)
    , m_disposableCount(services.disposable.immediateLocalCount())
{
}

void ContactVerification::loadDisposableCount()
{
    // Zero stands for a count not yet known, so a count already found is not asked for again.
    if (m_disposableCount != 0)
        return;
    const qint64 count = m_services.disposable.getLocalCount();
    if (count != m_disposableCount) {
        m_disposableCount = count;
        Q_EMIT changed();
    }
}

// Records a finding and marks the contact's key, which makes later checks pass it over. The entry
// starts out selected. No signal is sent here; the phases emit changed() when they end.
void ContactVerification::flag(const ContactModel &contact, const QString &reason, const QString &tag,
                               std::optional<QString> suggestion, bool disposable)
{
    m_flaggedKeys.insert(contactKey(contact));
    m_entries.append({contact, reason, disposable, tag, std::move(suggestion), true});
}

QCoro::Task<> ContactVerification::start()
{
    QPointer<ContactVerification> self(this);
    m_isVerifying = true;
    m_isCompleted = false;
    m_isCancelled = false;
    m_currentPhase = Names::disposable;
    // A run that reached the end, or an empty list, starts afresh. Anything less keeps its entries
    // and count: with 5 of 10 processed, the local checks are skipped and the DNS phase continues.
    if (m_processed >= m_contacts.size()) {
        m_processed = 0;
        m_entries.clear();
        m_flaggedKeys.clear();
        m_completedChecks.clear();
        m_uncheckedDomains = 0;
    }
    Q_EMIT changed();

    if (m_processed == 0) {
        try {
            QCoro::Task<> local = runLocalPhasesGuarded(self);
            co_await std::move(local);
        } catch (...) {
            // A failure in the local checks is only logged. The DNS phase still follows, without
            // the contacts flagged up to then.
            Log::dev(QStringLiteral("[DnsVerification] Errore verifica offline: ")
                     + AsyncError::from(std::current_exception()).message);
        }
        if (!self)
            co_return;
    }
    // stop() does not interrupt the local checks, so a stop during them takes effect here. The
    // phase is cleared again because the checks go on naming phases after stop() cleared it.
    if (m_isCancelled) {
        m_isVerifying = false;
        m_currentPhase.reset();
        Q_EMIT changed();
        co_return;
    }
    co_await runDnsPhase();
}

// The sequence matters because the first check to flag a contact gives it its reason. `self` is a
// parameter held in the coroutine's frame, so it can still be read after the object is gone; each
// return on a null `self` keeps members from being touched then.
QCoro::Task<> ContactVerification::runLocalPhasesGuarded(QPointer<ContactVerification> self)
{
    const EmailSyntaxAndTypoService &checks = EmailSyntaxAndTypoService::instance();
    Breather breather;
    // A phase ends: its box is ticked and the next one is named, then a short pause lets the
    // user see it happen.
    auto advance = [&](const QString &done, const QString &next, std::chrono::milliseconds pause) -> QCoro::Task<bool> {
        m_completedChecks.insert(done);
        m_currentPhase = next;
        Q_EMIT changed();
        co_await m_services.clock.sleep(pause);
        // Tested after the pause, during which the object may have been destroyed. False tells the
        // caller to return at once.
        co_return bool(self);
    };
    // Runs one test over the contacts not yet flagged, with the address trimmed. Like advance, it
    // is a coroutine lambda whose captures live in the closure, so it has to stay a named local
    // that outlives each co_await on it.
    auto each = [&](const auto &test) -> QCoro::Task<bool> {
        // as_const keeps the loop from detaching: the list's data is shared with `contacts` below,
        // and a non-const begin() would copy it all.
        for (const ContactModel &contact : std::as_const(m_contacts)) {
            if (!m_flaggedKeys.contains(contactKey(contact)))
                test(contact, contact.email.trimmed());
            if (breather.due()) {
                co_await breather.breathe();
                if (!self)
                    co_return false;
            }
        }
        co_return true;
    };

    // 1. Disposable domains: every contact, no skipping. The passes over the whole list run on
    // a worker thread (the list is shared with it, not copied), so a large list never holds the
    // window up; only the flagging happens here.
    const QList<ContactModel> contacts = m_contacts;
    // The list is captured by value, so the worker keeps its own hold on the data even if this
    // object is destroyed meanwhile.
    QFuture<QSet<QString>> gathering = QtConcurrent::run([contacts] { return domainsOf(contacts); });
    const QSet<QString> domains = co_await gathering;
    if (!self)
        co_return;
    // The service is called on this thread, not on the worker. The second pass over the list runs
    // only if it recognises at least one domain.
    const QSet<QString> disposable = m_services.disposable.findDisposableDomainsInList(domains);
    if (!disposable.isEmpty()) {
        QFuture<QList<std::pair<qsizetype, QString>>> matching =
            QtConcurrent::run([contacts, disposable] { return positionsWithDomainIn(contacts, disposable); });
        const QList<std::pair<qsizetype, QString>> found = co_await matching;
        if (!self)
            co_return;
        for (const auto &[index, domain] : found)
            flag(m_contacts.at(index), I18n::tr(QStringLiteral("Dominio usa e getta ({domain})"), {{QStringLiteral("domain"), domain}}),
                 Names::disposable, std::nullopt, true);
    }
    // Done by hand because, unlike advance, the finished phase stays named during the pause and
    // the next one is named after it.
    m_completedChecks.insert(Names::disposable);
    Q_EMIT changed();
    co_await m_services.clock.sleep(150ms);
    if (!self)
        co_return;
    m_currentPhase = Names::prefix20;
    Q_EMIT changed();

    // 2. A spurious "20" before a letter.
    auto test1 = [&](const ContactModel &contact, const QString &email) {
        if (hasPrefix20(email)) {
            const QString fixed = email.mid(2);
            flag(contact, I18n::tr(QStringLiteral("Prefisso \"20\" iniziale anomalo (intendevi {email}?)"), {{QStringLiteral("email"), fixed}}),
                 Names::prefix20, fixed);
        }
    };
    if (!co_await each(test1))
        co_return;
    if (!co_await advance(Names::prefix20, Names::digitsOnly, 100ms))
        co_return;

    // 3. A local part of digits only.
    auto test2 = [&](const ContactModel &contact, const QString &email) {
        const qsizetype at = email.indexOf(QLatin1Char('@'));
        if (at >= 1 && isAsciiDigits(QStringView(email).left(at)))
            flag(contact, I18n::tr(QStringLiteral("Email non nominale: parte locale ({localPart}) composta da soli numeri"),
                                   {{QStringLiteral("localPart"), email.left(at)}}),
                 Names::digitsOnly);
    };
    if (!co_await each(test2))
        co_return;
    if (!co_await advance(Names::digitsOnly, Names::duplicates, 100ms))
        co_return;

    // 4. Later copies of an address, over the whole list (flagged contacts included).
    QFuture<QList<LaterCopy>> finding = QtConcurrent::run([contacts] { return laterCopiesOf(contacts); });
    const QList<LaterCopy> copies = co_await finding;
    if (!self)
        co_return;
    for (const LaterCopy &copy : copies) {
        // Also keeps one entry for each key: flag() adds the key, so a further copy with the same
        // key is skipped here.
        if (m_flaggedKeys.contains(copy.key))
            continue;
        // The entry's tag is `duplicate`, while the check's tick box is `duplicates`. Code that
        // filters entries must use the former; the no-reply check has a similar pair.
        flag(m_contacts.at(copy.firstWithKey), EmailSyntaxAndTypoService::duplicateReason(copy.address), Names::duplicate);
    }
    if (!co_await advance(Names::duplicates, Names::typo, 100ms))
        co_return;

    // 5. A mistyped provider domain.
    auto test3 = [&](const ContactModel &contact, const QString &email) {
        const qsizetype at = email.indexOf(QLatin1Char('@'));
        // With no '@', or nothing after it, there is no domain to compare.
        if (at < 0 || at == email.size() - 1)
            return;
        if (const std::optional<QString> domain = checks.detectDomainTypo(email.mid(at + 1)))
            flag(contact, I18n::tr(QStringLiteral("Errore di battitura nel dominio: intendevi @{domain}?"), {{QStringLiteral("domain"), *domain}}),
                 Names::typo, email.left(at) + QLatin1Char('@') + *domain);
    };
    if (!co_await each(test3))
        co_return;
    if (!co_await advance(Names::typo, Names::syntax, 100ms))
        co_return;

    // 6. Address syntax.
    auto test4 = [&](const ContactModel &contact, const QString &email) {
        if (const std::optional<QString> reason = checks.validateRfcSyntax(email))
            flag(contact, *reason, Names::syntax);
    };
    if (!co_await each(test4))
        co_return;
    if (!co_await advance(Names::syntax, Names::noReplyCheck, 100ms))
        co_return;

    // 7. Role and no-reply mailboxes.
    auto test5 = [&](const ContactModel &contact, const QString &email) {
        const qsizetype at = email.indexOf(QLatin1Char('@'));
        if (at < 0)
            return;
        // Only the part before the '@' is examined, whatever the domain.
        if (const std::optional<QString> reason = checks.checkSpamTrapOrNoReply(email.left(at)))
            flag(contact, *reason, Names::noReplyTag);
    };
    if (!co_await each(test5))
        co_return;
    m_completedChecks.insert(Names::noReplyCheck);
    // Flagged contacts count as processed, so the DNS phase counts on from here. With 3 of 10
    // flagged, it starts at 3 and has 7 left.
    m_processed = int(m_flaggedKeys.size());
    Q_EMIT changed();
}

// Derives the tag from the wording of the reason, matching letter case. MX is tested first, since
// a reason naming both MX and "Dominio" would otherwise be tagged as DNS. A reason with none of
// these words falls under syntax, so a change of wording can change the tag.
QString ContactVerification::dnsTag(const QString &reason)
{
    if (reason.contains(QLatin1String("MX")))
        return Names::mx;
    if (reason.contains(QLatin1String("inesistente")) || reason.contains(QLatin1String("scaduto"))
        || reason.contains(QLatin1String("Dominio")))
        return Names::dns;
    return Names::syntax;
}

QCoro::Task<> ContactVerification::runDnsPhase()
{
    QPointer<ContactVerification> self(this);
    m_currentPhase = Names::dnsPhase;
    Q_EMIT changed();
    // The positions of the contacts no local check flagged: a large list is not copied.
    QList<qsizetype> candidates;
    candidates.reserve(m_contacts.size() - m_flaggedKeys.size());
    for (qsizetype i = 0; i < m_contacts.size(); ++i) {
        if (!m_flaggedKeys.contains(contactKey(m_contacts.at(i))))
            candidates.append(i);
    }
    // How many candidates an earlier run already handled. With 3 flagged and m_processed at 5, the
    // first 2 are dropped. If the local checks failed, m_processed may still be 0 and the
    // difference negative; the clamp then starts from the first candidate.
    const qsizetype from = std::clamp<qsizetype>(m_processed - m_flaggedKeys.size(), 0, candidates.size());
    candidates.remove(0, from);
    // Kept fixed because the progress callback reports a count for this run alone: base 5 and
    // count 2 make 7.
    const int base = m_processed;
    // Named, and the task started apart from the co_await: GCC 12 destroys the temporary
    // arguments of a call inside a co_await expression twice.
    std::function<void(const ContactModel &, const QString &)> onInvalid = [this, self](const ContactModel &contact,
                                                                                        const QString &reason) {
        // The callbacks hold their own copy of the pointer and test it before using `this`, which
        // may be gone when they are called.
        if (!self)
            return;
        // The key is not added to m_flaggedKeys, which keeps to the local findings. The contact
        // stays a candidate, and a resumed run passes it by position.
        m_entries.append({contact, reason, false, dnsTag(reason), std::nullopt, true});
        Q_EMIT changed();
    };
    std::function<void(int)> onProgress = [this, self, base](int count) {
        if (!self)
            return;
        m_processed = base + count;
        Q_EMIT changed();
    };
    // A destroyed object counts as cancelled, and !self is tested first so that m_isCancelled is
    // not read from it.
    std::function<bool()> isCancelled = [this, self] { return !self || m_isCancelled; };
    QCoro::Task<DnsVerificationOutcome> verifying =
        m_dns.verifyContacts(m_contacts, std::move(onInvalid), std::move(onProgress), std::move(isCancelled),
                             std::move(candidates));
    const DnsVerificationOutcome outcome = co_await std::move(verifying);
    if (!self)
        co_return;
    m_isVerifying = false;
    // Added up, not assigned, so a run resumed after a stop keeps the earlier count. start() sets
    // it to zero for a fresh run.
    m_uncheckedDomains += outcome.uncheckedDomains;
    // Both conditions are needed: a stopped or partial run must not be shown as completed. The DNS
    // and MX boxes are ticked together, as one phase covers both.
    if (!m_isCancelled && m_processed >= m_contacts.size()) {
        m_isCompleted = true;
        m_currentPhase = Names::completed;
        m_completedChecks.insert(Names::dns);
        m_completedChecks.insert(Names::mx);
    } else {
        m_currentPhase.reset();
    }
    Q_EMIT changed();
}

// Only raises a flag that the running work looks at later. Entries and m_processed are kept, which
// is what start() needs to continue.
void ContactVerification::stop()
{
    m_isCancelled = true;
    m_isVerifying = false;
    m_currentPhase.reset();
    Q_EMIT changed();
}

void ContactVerification::setSelected(int index, bool selected)
{
    // An index outside the list is ignored, without a signal.
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries[index].selected = selected;
    Q_EMIT changed();
}

void ContactVerification::setAllSelected(bool selected)
{
    for (InvalidContactEntry &entry : m_entries)
        entry.selected = selected;
    Q_EMIT changed();
}

void ContactVerification::highlight(std::optional<qint64> contactId)
{
    m_highlighted = contactId;
    Q_EMIT changed();
}

// Gives the positions in ascending order, which dropEntries() relies on. The counters and the
// actions both use it, so that they agree on what is selected.
QList<int> ContactVerification::selectedIndexes(const std::function<bool(const InvalidContactEntry &)> &wanted) const
{
    QList<int> indexes;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].selected && wanted(m_entries[i]))
            indexes.append(i);
    }
    return indexes;
}

namespace {

// Repeated addresses and "20" prefixes have actions of their own. A mistyped domain can be either
// corrected or blocked.
bool isBlockable(const InvalidContactEntry &entry)
{
    return entry.tag != Names::duplicate && entry.tag != Names::prefix20;
}

}

int ContactVerification::selectedDuplicates() const
{
    return int(selectedIndexes([](const InvalidContactEntry &e) { return e.tag == Names::duplicate; }).size());
}

int ContactVerification::selectedTypoFixes() const
{
    // The suggestion is required here as in fixSelected(), so the count matches what that would
    // treat.
    return int(selectedIndexes([](const InvalidContactEntry &e) { return e.tag == Names::typo && e.suggestion; }).size());
}

int ContactVerification::selectedPrefixFixes() const
{
    return int(selectedIndexes([](const InvalidContactEntry &e) { return e.tag == Names::prefix20 && e.suggestion; }).size());
}

int ContactVerification::selectedBlockable() const
{
    return int(selectedIndexes(isBlockable).size());
}

// Looks at all entries, selected or not, as does hasFixable().
bool ContactVerification::hasTag(const QString &tag) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const InvalidContactEntry &e) { return e.tag == tag; });
}

bool ContactVerification::hasFixable(const QString &tag) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const InvalidContactEntry &e) { return e.tag == tag && e.suggestion; });
}

// Returns false, without calling the contact store, when no blockable entry is selected. The
// entries stay in the list, unlike after a correction or a deletion.
bool ContactVerification::blockSelected()
{
    // Exactly what the button counts: addresses that a "20" fix can mend stay out of it.
    QList<qint64> ids;
    const QList<int> indexes = selectedIndexes(isBlockable);
    if (indexes.isEmpty())
        return false;
    for (int index : indexes) {
        // A contact without an id cannot be named to the store, so it is left out.
        if (m_entries[index].contact.id)
            ids.append(*m_entries[index].contact.id);
    }
    m_services.contacts.moveContactsByIdsToBlockList(ids);
    return true;
}

void ContactVerification::fixSelected(const QString &tag)
{
    const QList<int> indexes =
        selectedIndexes([&](const InvalidContactEntry &e) { return e.tag == tag && e.suggestion; });
    QMap<qint64, QString> emails;
    for (int index : indexes) {
        const InvalidContactEntry &entry = m_entries[index];
        if (entry.contact.id)
            emails.insert(*entry.contact.id, *entry.suggestion);
    }
    // The store is not called when no selected entry has an id.
    if (!emails.isEmpty())
        m_services.contacts.updateContactsEmails(emails);
    // The positions were taken before the update and hold only while m_entries is unchanged, so
    // they are used once and then discarded.
    dropEntries(indexes);
}

void ContactVerification::deleteSelectedDuplicates()
{
    const QList<int> indexes = selectedIndexes([](const InvalidContactEntry &e) { return e.tag == Names::duplicate; });
    QList<qint64> ids;
    for (int index : indexes) {
        if (m_entries[index].contact.id)
            ids.append(*m_entries[index].contact.id);
    }
    m_services.contacts.trashContactsByIds(ids);
    dropEntries(indexes);
}

void ContactVerification::dropEntries(const QList<int> &indexes)
{
    // Removes from the back so that the remaining positions stay valid. For 1 and 3, removing 1
    // first would move the entry at 3 to 2.
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
        m_entries.removeAt(*it);
    Q_EMIT changed();
}
