/*
 * Builds the texts that get signed, writes and reads the signature file, and checks a signature
 * against a manifest or a launcher file. A check parses the signature file, rebuilds the signed
 * text from the version, expiry and index hash found in it, and verifies that text with the public
 * key. Expiry and version are judged only after the signature holds, so those values are covered
 * by it. Both kinds of check share checkSigned and differ in the text they rebuild.
 */
#include "manifest/update_signature.h"

#include <charconv>
#include <vector>

#include "core/base64.h"
#include "core/ed25519.h"
#include "core/text.h"

namespace game {

namespace {

// Ends in a line feed because it is copied straight into the signed text; kSignatureFileTag has
// none because it is compared with a line already split off.
constexpr std::string_view kSignedTextTag = "tavrin-update-signature-v1\n";
constexpr std::string_view kSignatureFileTag = "tavrin-signature-v1";
constexpr const char* kInvalid = "chữ ký không hợp lệ";

// These bytes are signed, so a change in spelling, order or spacing makes existing signatures
// fail.
std::string header(std::string_view kind, int64_t version, int64_t expires) {
    std::string s(kSignedTextTag);
    s += "kind: " + std::string(kind) + "\n";
    s += "version: " + std::to_string(version) + "\n";
    s += "expires: " + std::to_string(expires) + "\n";
    return s;
}

// A decimal number of 1 to 18 digits, nothing else.
bool parseCount(std::string_view text, int64_t& out) {
    // Eighteen nines stay below the int64_t maximum of about 9.2e18, so from_chars cannot overflow
    // and its result needs no check. A sign is refused as a non-digit, which keeps versions and
    // times at 0 or above.
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return true;
}

// Accepts upper-case digits only; parseUpdateSignature converts the text before asking.
bool isHash(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// `signedText` is called with the parsed signature and returns the bytes that should have been
// signed. Editing the version or expiry in the signature file therefore changes the rebuilt text,
// and verification fails.
template <class SignedText>
core::Result<UpdateSignature> checkSigned(const SignatureCheck& c, std::string_view signatureText,
                                          SignedText signedText) {
    if (core::isBlank(signatureText)) return core::Error(std::string(kInvalid) + ": không có chữ ký");
    auto sig = parseUpdateSignature(signatureText);
    if (!sig) return core::Error(kInvalid, sig.error());
    auto key = core::base64Decode(core::trim(c.publicKeyBase64));
    // A public key that does not decode gives the same answer as a signature that does not match.
    if (!key || !core::ed25519Verify(*key, signedText(*sig), sig->signature)) return core::Error(kInvalid);
    if (c.now >= sig->expires) return core::Error("bản cập nhật đã hết hạn");
    // An equal version passes, so the update accepted last can be checked again.
    if (sig->version < c.lastAcceptedVersion)
        return core::Error("bản cập nhật cũ hơn bản đã nhận (phiên bản " + std::to_string(sig->version) + " < " +
                           std::to_string(c.lastAcceptedVersion) + ")");
    return *sig;
}

}  // namespace

std::string manifestSignedText(int64_t version, int64_t expires, std::string_view manifestBytes,
                               std::string_view blocksSha256) {
    std::string s = header("list.pak", version, expires);
    // Upper-cased so that the letter case of the hash does not affect the signature.
    if (!blocksSha256.empty()) s += "blocks-sha256: " + core::toUpper(blocksSha256) + "\n";
    s += "size: " + std::to_string(manifestBytes.size()) + "\n";
    s += manifestBytes;
    return s;
}

// The hash is trimmed and upper-cased but the file name goes in unchanged; a line feed in it would
// add a line to the signed text, which isSignableFileName rules out beforehand.
std::string launcherSignedText(int64_t version, int64_t expires, std::string_view fileName, std::string_view sha256Hex) {
    std::string s = header("launcher", version, expires);
    s += "file: " + std::string(fileName) + "\n";
    s += "sha256: " + core::toUpper(core::trim(sha256Hex)) + "\n";
    return s;
}

bool isSignableFileName(std::string_view fileName) {
    if (fileName.empty()) return false;
    // Read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and count as control
    // characters.
    for (unsigned char c : fileName)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string formatUpdateSignature(const UpdateSignature& s) {
    // Starts with the line feed that ends the "expires" line, so leaving it out leaves no blank
    // line.
    std::string blocks = s.blocksSha256.empty() ? "" : "\nblocks-sha256: " + core::toUpper(s.blocksSha256);
    return std::string(kSignatureFileTag) + "\nversion: " + std::to_string(s.version) +
           "\nexpires: " + std::to_string(s.expires) + blocks + "\ned25519: " + core::base64Encode(s.signature) + "\n";
}

core::Result<UpdateSignature> parseUpdateSignature(std::string_view text) {
    const core::Error bad("sai định dạng chữ ký");
    std::vector<std::string> lines;
    // Trimming each line removes the CR of a CR LF ending.
    for (const auto& line : core::split(text, '\n')) lines.push_back(core::trim(line));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if ((lines.size() != 4 && lines.size() != 5) || lines[0] != kSignatureFileTag) return bad;
    // Looks at one fixed line, so swapped lines are refused. Indexes up to 3 are valid after the
    // line count check above, and `last` is valid by its definition.
    auto value = [&](size_t i, std::string_view name) -> std::optional<std::string> {
        std::string prefix = std::string(name) + ": ";
        if (!core::startsWith(lines[i], prefix)) return std::nullopt;
        return lines[i].substr(prefix.size());
    };
    UpdateSignature s;
    const size_t last = lines.size() - 1;
    // Five lines mean the fourth must be the index hash; any other extra line fails here.
    if (last == 4) {
        auto blocks = value(3, "blocks-sha256");
        if (!blocks || !isHash(core::toUpper(*blocks))) return bad;
        s.blocksSha256 = core::toUpper(*blocks);
    }
    auto version = value(1, "version"), expires = value(2, "expires"), sig = value(last, "ed25519");
    if (!version || !expires || !sig || !parseCount(*version, s.version) || !parseCount(*expires, s.expires))
        return bad;
    auto raw = core::base64Decode(*sig);
    if (!raw || raw->size() != core::kEd25519SignatureBytes) return bad;
    s.signature = std::move(*raw);
    return s;
}

core::Result<CheckedManifestSignature> checkManifestSignatureWithIndex(const SignatureCheck& check,
                                                                       std::string_view signatureText,
                                                                       std::string_view manifestBytes) {
    // The index hash comes from the signature file and goes into the rebuilt text, so the hash
    // returned below is one the signature covers.
    auto sig = checkSigned(check, signatureText, [&](const UpdateSignature& s) {
        return manifestSignedText(s.version, s.expires, manifestBytes, s.blocksSha256);
    });
    if (!sig) return sig.error();
    return CheckedManifestSignature{sig->version, sig->blocksSha256};
}

core::Result<int64_t> checkManifestSignature(const SignatureCheck& check, std::string_view signatureText,
                                             std::string_view manifestBytes) {
    auto checked = checkManifestSignatureWithIndex(check, signatureText, manifestBytes);
    if (!checked) return checked.error();
    return checked->version;
}

core::Result<int64_t> checkLauncherSignature(const SignatureCheck& check, std::string_view signatureText,
                                             std::string_view fileName, std::string_view sha256Hex) {
    // Runs before the signature is looked at, so a bad name is reported even when the signature is
    // blank.
    if (!isSignableFileName(fileName)) return core::Error(std::string(kInvalid) + ": tên file không hợp lệ");
    auto sig = checkSigned(check, signatureText, [&](const UpdateSignature& s) {
        return launcherSignedText(s.version, s.expires, fileName, sha256Hex);
    });
    if (!sig) return sig.error();
    return sig->version;
}

}  // namespace game
