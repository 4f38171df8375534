#include "server/update/signing_commands.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "core/file_hash.h"
#include "core/text.h"
#include "platform/atomic_file.h"
#include "server/http/fields.h"
#include "server/update/update_signer.h"

namespace update {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kDefaultValidityDays = 30;
// Longer than any release is kept, short of the times a 64-bit count of
// seconds still holds.
constexpr int64_t kMaxValidityDays = 3650;

int usage(const std::string& why) {
    std::cerr << "tavrin-portal: " << why << "\n"
              << "usage: tavrin-portal keygen --out DIR\n"
              << "       tavrin-portal sign FILE [--key KEYFILE] [--version N] [--valid-days D | --expires UNIX]\n";
    return 2;
}

int keygen(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "--out") return usage("keygen needs --out DIR");
    auto pub = generateUpdateKeyPair(args[1]);
    if (!pub) {
        std::cerr << "tavrin-portal: " << pub.error().text() << "\n";
        return 1;
    }
    const fs::path dir = args[1];
    std::cout << "Khoá bí mật: " << (dir / kSecretKeyFileName).string() << " (chỉ chủ sở hữu đọc được; giữ kín)\n"
              << "Khoá công khai: " << (dir / kPublicKeyFileName).string() << "\n"
              << "Build launcher với: cmake --preset default -DTAVRIN_UPDATE_PUBLIC_KEY=" << *pub << "\n";
    return 0;
}

int sign(const std::vector<std::string>& args) {
    if (args.empty() || core::startsWith(args[0], "--")) return usage("sign needs a FILE");
    const fs::path file = args[0];
    std::optional<std::string> keyFile;
    if (const char* env = std::getenv("TAVRIN_PORTAL_SIGNING_KEY"); env && *env) keyFile = env;
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    int64_t version = now, expires = now + kDefaultValidityDays * 24 * 3600;
    bool validDaysGiven = false, expiresGiven = false;
    for (size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return usage(args[i] + " needs a value");
        const std::string& v = args[i + 1];
        auto n = portal::parseInteger(v);
        if (args[i] == "--key") {
            keyFile = v;
        } else if (args[i] == "--version" && n && *n >= 0) {
            version = *n;
        } else if (args[i] == "--valid-days" && n) {
            if (*n < 1 || *n > kMaxValidityDays)
                return usage("--valid-days must be 1 to " + std::to_string(kMaxValidityDays) + ", not " + v);
            validDaysGiven = true;
            expires = now + *n * 24 * 3600;
        } else if (args[i] == "--expires" && n) {
            if (*n <= now)
                return usage("--expires " + v + " is not in the future (now is " + std::to_string(now) + ")");
            if (*n > now + kMaxValidityDays * 24 * 3600)
                return usage("--expires " + v + " is more than " + std::to_string(kMaxValidityDays) + " days away");
            expiresGiven = true;
            expires = *n;
        } else {
            return usage("bad option " + args[i] + " " + v);
        }
    }
    if (validDaysGiven && expiresGiven) return usage("give --valid-days or --expires, not both");
    if (!keyFile) return usage("sign needs --key KEYFILE or TAVRIN_PORTAL_SIGNING_KEY");
    auto signer = UpdateSigner::fromKeyFile(*keyFile);
    if (!signer) {
        std::cerr << "tavrin-portal: " << signer.error().text() << "\n";
        return 1;
    }
    const std::string name = file.filename().string();
    core::Status err;
    if (core::toLower(name) == "list.pak") {
        err = signer->signManifestFile(file, version, expires);
    } else {
        auto hash = core::sha256FileHex(file);
        if (!hash) {
            err = hash.error();
        } else if (auto text = signer->signLauncher(name, *hash, version, expires); !text) {
            err = text.error();
        } else {
            fs::path sig = file;
            sig += ".sig";
            err = platform::replaceFileAtomically(sig, *text);
        }
    }
    if (err) {
        std::cerr << "tavrin-portal: ký " << file.string() << " thất bại: " << err->text() << "\n";
        return 1;
    }
    std::cout << "Đã ký " << file.string() << ".sig (phiên bản " << version << ", hết hạn " << expires << ")\n";
    return 0;
}

}  // namespace

bool isSigningCommand(const std::string& command) { return command == "keygen" || command == "sign"; }

int runSigningCommand(const std::string& command, const std::vector<std::string>& args) {
    return command == "keygen" ? keygen(args) : sign(args);
}

}  // namespace update
