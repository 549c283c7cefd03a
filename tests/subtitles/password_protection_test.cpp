// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <fstream>
#include <mutex>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "net/base64.h"
#include "net/net_log.h"
#include "subtitles/password_protection.h"
#include "subtitles/provider_registry.h"
#include "subtitles/subtitle_settings.h"
#include "support/test_support.h"
#include "support/net_log_capture.h"

namespace {

// Checks that provider passwords are stored encrypted under a key made from a machine id and a
// per-user key file, and that a wrong key gives no value rather than wrong text. NoService is a
// provider that cannot search or download; it exists only so the registry has something to save
// and load. The fixture points the key files at a temporary directory and captures the net log, so
// warnings can be checked for the password. The tests cover the stored text format, the key file's
// mode and size, failures with another key, machine or altered bytes, and a registry save-and-load
// round trip.
class NoService : public SubtitleProvider {
public:
    using SubtitleProvider::SubtitleProvider;
    std::string Name() const override { return "OpenSubtitles"; }
    std::string HomeUrl() const override { return {}; }
    const std::set<std::string>& SupportedLanguages() override { return m_none; }
    bool Supports(int features) const override { return features == 0; }
    int Search(SubtitleInfo&, const SubtitleResultSink&) override { return kSubtitleFailed; }
    int Download(SubtitleInfo&) override { return kSubtitleFailed; }

private:
    std::set<std::string> m_none;
};

class PasswordProtectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = pelmora_test::MakeTempDir();
        std::ofstream(m_dir + "/machine-id") << "0123456789abcdef0123456789abcdef\n";
        // The key's folder does not exist yet. The first test finds the key file created there
        // with mode 0600 and a size of 32 bytes.
        SetPasswordKeyFiles(m_dir + "/machine-id", m_dir + "/config/Pelmora/key");
        pelmora_test::NetLogCapture::Install();
    }
    void TearDown() override
    {
        SetNetLogSink(nullptr);
        SetPasswordKeyFiles("", "");
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
};

// The é makes the round trip carry non-ASCII bytes as well as plain text.
constexpr char kPassword[] = "correct horse é 42";

}  // namespace

TEST_F(PasswordProtectionTest, StoredTextIsNotThePasswordAndReadsBack)
{
    const std::optional<std::string> stored = EncryptPassword(kPassword);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->find("horse"), std::string::npos);
    EXPECT_EQ(Base64Decode(*stored).find("horse"), std::string::npos);
    EXPECT_EQ(Base64Encode(Base64Decode(*stored)), *stored);  // plain standard Base64
    EXPECT_NE(EncryptPassword(kPassword), stored);            // a fresh IV every time
    EXPECT_EQ(DecryptPassword(*stored).value_or("?"), kPassword);
    // An empty password stays empty in both directions instead of being encrypted.
    EXPECT_EQ(EncryptPassword("").value_or("?"), "");
    EXPECT_EQ(DecryptPassword("").value_or("?"), "");

    struct stat st {};
    ASSERT_EQ(::stat((m_dir + "/config/Pelmora/key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(PasswordProtectionTest, AnotherKeyOrMachineFailsCleanly)
{
    const std::string stored = EncryptPassword(kPassword).value();

    // A different key file alone is enough to make DecryptPassword return no value.
    SetPasswordKeyFiles(m_dir + "/machine-id", m_dir + "/other-user/key");
    EXPECT_FALSE(DecryptPassword(stored).has_value());

    std::ofstream(m_dir + "/other-machine") << "ffffffffffffffffffffffffffffffff\n";
    // A different machine id with the original key file also fails, so both inputs feed the key.
    SetPasswordKeyFiles(m_dir + "/other-machine", m_dir + "/config/Pelmora/key");
    EXPECT_FALSE(DecryptPassword(stored).has_value());

    SetPasswordKeyFiles(m_dir + "/machine-id", m_dir + "/config/Pelmora/key");
    EXPECT_EQ(DecryptPassword(stored).value_or("?"), kPassword);
    std::string tampered = Base64Decode(stored);
    // Flipping a single bit of the decoded bytes must be rejected, not decoded into different
    // text.
    tampered[20] ^= 1;
    EXPECT_FALSE(DecryptPassword(Base64Encode(tampered)).has_value());
    EXPECT_FALSE(DecryptPassword("not base64 at all").has_value());
}

TEST_F(PasswordProtectionTest, ProvidersKeepOnlyTheProtectedFormAndNeverLogThePassword)
{
    MemorySubtitleSettings settings;
    SubtitleProviderRegistry registry(settings);
    auto provider = std::make_shared<NoService>(settings);
    registry.Register(provider);
    provider->SetUserName("me");
    provider->SetPassword(kPassword, true);
    // GetPassword(false) gives the protected form, and GetPassword(true) gives the plain password.
    EXPECT_NE(provider->GetPassword(false), kPassword);
    EXPECT_EQ(provider->GetPassword(true), kPassword);
    // Save writes the providers into kSubsSubtitleProviders. The check below finds no part of the
    // plain password there.
    registry.Save();
    const std::string stored = settings.GetString(kSubsSubtitleProviders);
    EXPECT_EQ(stored.find("horse"), std::string::npos);

    auto reloaded = std::make_shared<NoService>(settings);
    SubtitleProviderRegistry again(settings);
    again.Register(reloaded);
    // A second registry loading the same settings restores the password, which decrypts with the
    // same key files.
    again.Load();
    EXPECT_EQ(reloaded->GetPassword(true), kPassword);

    // On another account the password is unreadable: it comes back empty with a warning.
    SetPasswordKeyFiles(m_dir + "/machine-id", m_dir + "/stranger/key");
    // When the key cannot decrypt, the stored password comes back empty. The warning in the net
    // log names the provider but not the password.
    EXPECT_EQ(reloaded->GetPassword(true), "");
    const std::string log = pelmora_test::NetLogCapture::All();
    EXPECT_NE(log.find("24 The stored password of OpenSubtitles cannot be read"), std::string::npos) << log;
    EXPECT_EQ(log.find("horse"), std::string::npos) << log;
}
