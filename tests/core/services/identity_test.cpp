// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/machine_identity.h"
#include "core/foundation/app_path_service.h"
#include "core/services/auth_service.h"
#include "core/services/machine_id_service.h"
#include "core/foundation/preferences_service.h"

#include <QCoroTimer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A machine whose hardware UUID is whatever the test says; counts the reads.
class FakeMachine : public MachineIdentitySource
{
public:
    // The counter is borrowed from the caller and must outlive this object. The service owns the
    // source, so the count survives even after both are destroyed.
    explicit FakeMachine(std::optional<QString> uuid, int *reads, int delayMs = 0)
        : m_uuid(std::move(uuid)), m_reads(reads), m_delayMs(delayMs) {}
    QCoro::Task<std::optional<QString>> readHardwareUuid() override
    {
        // Counted before the coroutine can suspend, so a second read begun during the delay would
        // show up as 2.
        ++*m_reads;
        if (m_delayMs > 0) {
            QTimer timer;
            timer.start(m_delayMs);
            co_await timer;
        }
        co_return m_uuid;
    }

private:
    // An empty value stands for hardware that yields no identifier.
    std::optional<QString> m_uuid;
    int *m_reads;
    int m_delayMs;
};

const QString uuid = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");

struct Identity
{
    QString guid, key;
};

class IdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files go first, so that nothing from an earlier test can be read back once the
        // preferences are reset.
        QDir(AppPathService::getRootAppDirectory()).removeRecursively();
        PreferencesService::instance().reset();
    }

    // Builds new services on every call, so nothing cached inside them carries over. Only the
    // shared preferences link one call to the next, and `reads` adds up across calls.
    Identity identityOf(std::optional<QString> hardware)
    {
        MachineIdService machine(std::make_unique<FakeMachine>(std::move(hardware), &reads), PreferencesService::instance());
        AuthService auth(machine, PreferencesService::instance());
        return {QCoro::waitFor(auth.getInstallationGuid()), QCoro::waitFor(auth.getInstallationKey())};
    }
    static std::optional<QString> storedGuid()
    {
        return PreferencesService::instance().getString(QStringLiteral("installation_guid"));
    }
    int reads = 0;
};

}

TEST_F(IdentityTest, sameHardwareGivesTheSameIdentityInEveryWriting)
{
    const Identity first = identityOf(uuid);
    // The 5 at the start of the third group marks a name-based UUID, and 8, 9, a or b at the start
    // of the fourth is the standard variant.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(first.guid).hasMatch()) << first.guid.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(first.key).hasMatch());
    EXPECT_EQ(storedGuid(), first.guid);
    EXPECT_FALSE(PreferencesService::instance().getString(QStringLiteral("installation_key"))); // derived, not stored

    // Upper case, braces and surrounding white space must all be normalised before deriving, or
    // one machine would get several identities.
    for (const QString &writing : {uuid.toUpper(), QLatin1Char('{') + uuid + QLatin1Char('}'), QStringLiteral("  ") + uuid + QStringLiteral("\n")}) {
        SCOPED_TRACE(writing.toStdString());
        const Identity again = identityOf(writing);
        EXPECT_EQ(again.guid, first.guid);
        EXPECT_EQ(again.key, first.key);
    }
    // The GUID stored by the earlier calls is still in the preferences here, so a stored value
    // must not win over readable hardware.
    const Identity other = identityOf(QStringLiteral("00000000-0000-0000-0000-000000000001"));
    EXPECT_NE(other.guid, first.guid);
    EXPECT_NE(other.key, first.key);
}

TEST_F(IdentityTest, settingsMovedFromAnotherMachineAreReDerived)
{
    // Not even a UUID, so it cannot be mistaken for a derived value. The derived GUID has to
    // replace it in the settings as well as in the result.
    PreferencesService::instance().setString(QStringLiteral("installation_guid"), QStringLiteral("from-another-machine"));
    const Identity here = identityOf(uuid);
    EXPECT_EQ(here.guid, MachineIdService::deriveGuid(uuid));
    EXPECT_EQ(storedGuid(), here.guid);
}

TEST_F(IdentityTest, unreadableHardwareGivesARandomIdentityKeptInTheSettings)
{
    // A failed read and a value that does not parse must take the same random fallback.
    for (const std::optional<QString> &hardware : {std::optional<QString>(), std::optional<QString>(QStringLiteral("not-a-uuid"))}) {
        SCOPED_TRACE(hardware.value_or(QStringLiteral("none")).toStdString());
        // The framework runs SetUp once per test, not once per row. Without this call the second
        // row would find the identity stored by the first.
        SetUp();
        const Identity first = identityOf(hardware);
        // Here the third group starts with 4, the mark of a random UUID.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                        .match(first.guid).hasMatch()) << first.guid.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(first.key).hasMatch());
        // A random identity cannot be computed again, so its key must be stored too, unlike a
        // derived one.
        EXPECT_EQ(PreferencesService::instance().getString(QStringLiteral("installation_key")), first.key);

        PreferencesService::instance().reset(); // a restart
        const Identity again = identityOf(hardware);
        EXPECT_EQ(again.guid, first.guid);
        EXPECT_EQ(again.key, first.key);
    }
}

TEST_F(IdentityTest, keyPrefixIsASettingWithTheBuiltInDefault)
{
    PreferencesService preferences; // in memory only
    const MachineIdService machine(std::make_unique<FakeMachine>(uuid, &reads), preferences);
    const QString builtIn = machine.deriveKey(uuid);
    EXPECT_EQ(MachineIdService::defaultKeyPrefix.size(), 22);
    EXPECT_EQ(MachineIdService::guidPrefix.size(), 23);
    // Storing the default explicitly must give the same key as storing nothing.
    preferences.setString(QStringLiteral("installation_key_prefix"), MachineIdService::defaultKeyPrefix);
    EXPECT_EQ(machine.deriveKey(uuid), builtIn);
    // The same service object sees the new prefix, so it has to be looked up at derivation and not
    // fixed at construction.
    preferences.setString(QStringLiteral("installation_key_prefix"), QStringLiteral("other-prefix:"));
    EXPECT_NE(machine.deriveKey(uuid), builtIn);
    // The GUID does not depend on the key prefix.
    EXPECT_EQ(identityOf(uuid).guid, MachineIdService::deriveGuid(uuid));
}

TEST_F(IdentityTest, hardwareIsReadOnceEvenByCallersArrivingDuringTheRead)
{
    // The 50 ms delay keeps the first read suspended while the second caller arrives.
    MachineIdService machine(std::make_unique<FakeMachine>(uuid, &reads, 50), PreferencesService::instance());
    AuthService auth(machine, PreferencesService::instance());
    // Both tasks start before anything is awaited. The first opens the read and the second has to
    // join it, which is why the later call is awaited first.
    auto guidTask = auth.getInstallationGuid();
    auto headersTask = auth.getAiAuthHeaders();
    const HttpHeaders headers = QCoro::waitFor(std::move(headersTask));
    const QString guid = QCoro::waitFor(std::move(guidTask));
    EXPECT_EQ(reads, 1);
    // An assertion that stops the test, because the lines below index the list.
    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers[0].first, QByteArray("X-Cvn-Guid"));
    EXPECT_EQ(QString::fromUtf8(headers[0].second), guid);
    EXPECT_EQ(headers[1].first, QByteArray("X-Cvn-Key"));
    EXPECT_EQ(QString::fromUtf8(headers[1].second), machine.deriveKey(uuid));
    EXPECT_EQ(QCoro::waitFor(auth.getTrackingIds()), QStringList{guid});
    EXPECT_EQ(QCoro::waitFor(auth.getTrackingId()), guid);
    EXPECT_FALSE(QCoro::waitFor(auth.getEmail()));
}

TEST_F(IdentityTest, aiTokenBalanceFollowsNumericReplies)
{
    MachineIdService machine(std::make_unique<FakeMachine>(uuid, &reads), PreferencesService::instance());
    AuthService auth(machine, PreferencesService::instance());
    EXPECT_EQ(auth.getAiTokens(), 0);
    struct Row { const char *reply; qint64 expected; };
    // The rows share one service, so their order matters: 99.9 is cut to 99, the next four replies
    // leave that 99 alone, and -5 is raised to 0.
    const Row rows[] = {
        {R"({"tokens_remaining": 120})", 120}, {R"({"tokens_remaining": 99.9})", 99},
        {R"({"tokens_remaining": "50"})", 99}, {R"([1])", 99}, {"not json", 99},
        {R"({"other": 3})", 99}, {R"({"tokens_remaining": -5})", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reply);
        auth.updateAiTokensFromResponse(QByteArray(row.reply));
        EXPECT_EQ(auth.getAiTokens(), row.expected);
    }
}

TEST(SystemMachineIdentity, readsTheLinuxMachineIdAndTheMacOutput)
{
    QTemporaryFile bad, good;
    ASSERT_TRUE(bad.open() && good.open());
    bad.write("not an id\n");
    good.write("3F2504E04F8911D39A0C0305E82C3301\n");
    // Without the flush the bytes could still sit in Qt's buffer when the identity opens the file
    // by name.
    bad.flush();
    good.flush();
    // Candidates are tried in order: a missing file and an unusable one are passed over, and the
    // 32 bare digits of the third come back in lower case with hyphens.
    SystemMachineIdentity identity({QStringLiteral("/nonexistent/machine-id"), bad.fileName(), good.fileName()});
    EXPECT_EQ(QCoro::waitFor(identity.readHardwareUuid()), uuid);
    SystemMachineIdentity none({bad.fileName()});
    EXPECT_FALSE(QCoro::waitFor(none.readHardwareUuid()));

    const QString ioreg = QStringLiteral("  \"IOPlatformSerialNumber\" = \"C02XYZ\"\n  \"IOPlatformUUID\"  =  \"3F2504E0-4F89-11D3-9A0C-0305E82C3301\"\n");
    // The parser only extracts: it tolerates the extra spaces around the equals sign and keeps the
    // upper case as written.
    EXPECT_EQ(SystemMachineIdentity::parseIoregOutput(ioreg), QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    EXPECT_FALSE(SystemMachineIdentity::parseIoregOutput(QStringLiteral("\"IOPlatformSerialNumber\" = \"x\"")));
}
