// A release's signatures: Authenticode on the Windows program with a
// throw-away code-signing certificate (packaging/sign-authenticode.sh), and
// the self-update signature made over the Authenticode-signed bytes, which
// the launcher's check then accepts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/file_hash.h"
#include "core/text.h"
#include "core/testing/temp_dir.h"
#include "manifest/update_signature.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// The tests search the script's output for this exact text, so it must not occur in any message
// the script prints by itself.
const std::string kPassword = "Pw-for-this-test-only-7391";

struct Outcome {
    int status;
    std::string output;  // standard output and error
};

// The parentheses put a whole "a && b" chain under one redirect, so the log holds the output of
// every part. The next run overwrites the log, so it is read back at once. A command that did not
// exit normally gives -1.
Outcome run(const fs::path& dir, const std::string& command) {
    const fs::path log = dir / "command.log";
    int status = std::system(("(" + command + ") >'" + log.string() + "' 2>&1").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(log)};
}

// The signing settings of one run, in the environment only (as an operator
// gives them).
struct SigningEnv {
    SigningEnv(const std::string& pfx, const std::string& password, const std::string& passwordFile) {
        set("SIGN_PFX", pfx);
        set("SIGN_PFX_PASSWORD", password);
        set("SIGN_PFX_PASSWORD_FILE", passwordFile);
        // Drops a value inherited from the shell that started the tests; the destructor does not
        // restore it.
        unsetenv("SIGN_TIMESTAMP_URL");
    }
    ~SigningEnv() {
        for (const char* name : {"SIGN_PFX", "SIGN_PFX_PASSWORD", "SIGN_PFX_PASSWORD_FILE"}) unsetenv(name);
    }
    // An empty value removes the variable, so the script finds it absent instead of set to
    // nothing.
    static void set(const char* name, const std::string& value) {
        if (value.empty()) unsetenv(name);
        else setenv(name, value.c_str(), 1);
    }
};

class ReleaseSigning : public ::testing::Test {
protected:
    void SetUp() override {
        // Quoted for the shell as a folder only: in 'dir'/hello.c the shell joins the quoted and
        // the bare part into one word.
        const std::string d = "'" + dir.path().string() + "'";
        // A small Windows program and a code-signing certificate of this test's own.
        writeFile(dir.path() / "hello.c", "int main(void) { return 0; }\n");
        auto made = run(dir.path(), "x86_64-w64-mingw32-gcc-posix -O2 -s " + d + "/hello.c -o " + d + "/hello.exe");
        ASSERT_EQ(made.status, 0) << made.output;
        // The certificate is self-signed, which lets verifies() name cert.pem as the root. openssl
        // reads the password from TEST_PFX_PASSWORD, so the command line does not carry it.
        auto cert = run(dir.path(),
                        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=Tavrin Release Test' "
                        "-addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature "
                        "-keyout " + d + "/key.pem -out " + d + "/cert.pem && "
                        "openssl pkcs12 -export -inkey " + d + "/key.pem -in " + d + "/cert.pem -out " + d +
                        "/code.pfx -passout env:TEST_PFX_PASSWORD");
        ASSERT_EQ(cert.status, 0) << cert.output;
        // The newline is not part of the password, so the password-file row passes only if it is
        // dropped before code.pfx is opened.
        writeFile(dir.path() / "password.txt", kPassword + "\n");
    }

    // Signs a copy of hello.exe named <name>; answers the script's run.
    Outcome sign(const std::string& name) {
        // Starts from the unsigned build each time, so a signature left under the same name by an
        // earlier call cannot count for this one.
        fs::copy_file(dir.path() / "hello.exe", dir.path() / name, fs::copy_options::overwrite_existing);
        return run(dir.path(), std::string("bash '") + TAVRIN_SOURCE_DIR + "/packaging/sign-authenticode.sh' '" +
                                   (dir.path() / name).string() + "' Tavrin https://tavrin.net/");
    }

    // Any exit code but 0 counts as not verifying, which is also the answer expected for a file
    // without a signature.
    bool verifies(const std::string& name) {
        return run(dir.path(), "osslsigncode verify -CAfile '" + (dir.path() / "cert.pem").string() + "' -in '" +
                                   (dir.path() / name).string() + "'")
                   .status == 0;
    }

    TempDir dir;
    // gtest constructs the fixture before it calls SetUp(), so the variable is in place when
    // openssl exports code.pfx there.
    struct PasswordForOpenssl {
        PasswordForOpenssl() { setenv("TEST_PFX_PASSWORD", kPassword.c_str(), 1); }
        ~PasswordForOpenssl() { unsetenv("TEST_PFX_PASSWORD"); }
    } opensslPassword;
};

TEST_F(ReleaseSigning, SignsWithThePasswordFromTheEnvironmentOrAFileAndNeverShowsIt) {
    const std::string pfx = (dir.path() / "code.pfx").string(), file = (dir.path() / "password.txt").string();
    struct Cell {
        const char* name;
        std::string pfx, password, passwordFile;
        int status;
        // Kept apart from status because the run without a certificate exits with 0 and still
        // leaves the program unsigned.
        bool signedAfter;
        std::string says;
    } cells[] = {
        {"password in the environment", pfx, kPassword, "", 0, true, "signed"},
        {"password in a file", pfx, "", file, 0, true, "signed"},
        {"wrong password", pfx, "not-" + kPassword, "", 1, false, "signing out.exe failed"},
        {"no certificate", "", kPassword, "", 0, false, "NOT SIGNED (no SIGN_PFX given)"},
    };
    for (const auto& c : cells) {
        SigningEnv env(c.pfx, c.password, c.passwordFile);
        Outcome r = sign("out.exe");
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
        // The wrong password is "not-" followed by kPassword, so this one search catches a leak in
        // that row too.
        EXPECT_EQ(r.output.find(kPassword), std::string::npos) << c.name;
        EXPECT_EQ(verifies("out.exe"), c.signedAfter) << c.name;
        // A failed or skipped signature leaves the program as it was built.
        if (!c.signedAfter) {
            EXPECT_EQ(readFile(dir.path() / "out.exe"), readFile(dir.path() / "hello.exe")) << c.name;
        }
    }
}

TEST_F(ReleaseSigning, AFileChangedAfterSigningFailsVerification) {
    SigningEnv env((dir.path() / "code.pfx").string(), kPassword, "");
    ASSERT_EQ(sign("changed.exe").status, 0);
    // Without this check, a file that never verified would also pass the last expectation.
    ASSERT_TRUE(verifies("changed.exe"));
    std::string bytes = readFile(dir.path() / "changed.exe");
    bytes[bytes.size() / 3] ^= 0x01;  // inside the code, well before the signature
    writeFile(dir.path() / "changed.exe", bytes);
    EXPECT_FALSE(verifies("changed.exe"));
}

// The order a release keeps: Authenticode first, then the update signature
// over those bytes; the launcher's check accepts that build. The other
// order changes the bytes after the update signature, and it is refused.
TEST_F(ReleaseSigning, SelfUpdateAcceptsTheAuthenticodeSignedLauncher) {
    const std::string d = "'" + dir.path().string() + "'";
    auto keys = run(dir.path(), std::string("'") + TAVRIN_PORTAL_PATH + "' keygen --out " + d + "/keys");
    ASSERT_EQ(keys.status, 0) << keys.output;
    const std::string pub = core::trim(readFile(dir.path() / "keys" / "update-signing.pub"));
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const fs::path exe = dir.path() / "Tavrin.exe";
    auto updateSign = [&] {
        auto r = run(dir.path(), std::string("'") + TAVRIN_PORTAL_PATH + "' sign " + d + "/Tavrin.exe --key " + d +
                                     "/keys/update-signing.key");
        EXPECT_EQ(r.status, 0) << r.output;
    };
    // Reads the signature and hashes the program again on each call, so it judges the files as
    // they stand at that moment.
    auto launcherCheck = [&] {
        return game::checkLauncherSignature({pub, now, 0}, readFile(dir.path() / "Tavrin.exe.sig"), "Tavrin.exe",
                                            *core::sha256FileHex(exe));
    };
    SigningEnv env((dir.path() / "code.pfx").string(), kPassword, "");

    ASSERT_EQ(sign("Tavrin.exe").status, 0);
    updateSign();
    auto accepted = launcherCheck();
    EXPECT_TRUE(accepted) << accepted.error().text();
    EXPECT_TRUE(verifies("Tavrin.exe"));

    // Goes back to the unsigned build, so the update signature now covers bytes that the
    // Authenticode step is about to change.
    fs::copy_file(dir.path() / "hello.exe", exe, fs::copy_options::overwrite_existing);
    updateSign();
    // Runs the script on the file in place; sign() would first copy hello.exe over it.
    ASSERT_EQ(run(dir.path(), std::string("bash '") + TAVRIN_SOURCE_DIR + "/packaging/sign-authenticode.sh' " + d +
                                  "/Tavrin.exe Tavrin https://tavrin.net/")
                  .status,
              0);
    auto refused = launcherCheck();
    ASSERT_FALSE(refused);
    // Vietnamese for "the signature is not valid". Matching the text keeps a refusal for another
    // reason from passing.
    EXPECT_EQ(refused.error().text(), "chữ ký không hợp lệ");
}

}  // namespace
