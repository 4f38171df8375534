#pragma once
// Signed updates: the exact bytes an operator's Ed25519 key signs, the
// signature file that travels beside them ("list.pak.sig", or the
// `signature` of the self-update answer), and the launcher's check of both.
//
// Signed text, UTF-8, every line ended by one line feed:
//
//   tavrin-update-signature-v1
//   kind: list.pak            | kind: launcher
//   version: <decimal>        | version: <decimal>
//   expires: <unix seconds>   | expires: <unix seconds>
//   [blocks-sha256: <hex>]    | file: <file name, no control characters>
//   size: <byte count>        | sha256: <64 upper-case hex digits>
//   <the manifest bytes>      |
//
// The first two lines keep a manifest signature from passing as a launcher
// signature (and any other use of the key); the manifest's byte count makes
// the end of the header unambiguous. "blocks-sha256" (64 upper-case hex
// digits) is there only when the operator signed the block index
// "list.pak.blocks" together with the manifest; without an index the signed
// text is exactly what it always was.
//
// Signature file, these lines in this order (CR LF accepted):
//
//   tavrin-signature-v1
//   version: <decimal>
//   expires: <unix seconds>
//   [blocks-sha256: <64 hex digits>]   only for a signed block index
//   ed25519: <base64 of the 64-byte signature>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"

namespace game {

struct UpdateSignature {
    int64_t version = 0;    // 0 and up; a launcher refuses one below the last it accepted
    int64_t expires = 0;    // Unix seconds; refused at and after this time
    std::string signature;  // 64 raw bytes
    std::string blocksSha256{};  // upper-case hex of the signed block index; empty: none signed
};

std::string manifestSignedText(int64_t version, int64_t expires, std::string_view manifestBytes,
                               std::string_view blocksSha256 = {});
std::string launcherSignedText(int64_t version, int64_t expires, std::string_view fileName, std::string_view sha256Hex);
// A file name the launcher signed text can carry: not empty, no control characters.
bool isSignableFileName(std::string_view fileName);

std::string formatUpdateSignature(const UpdateSignature& s);
// Fails with "sai định dạng chữ ký" on anything but the four lines above.
core::Result<UpdateSignature> parseUpdateSignature(std::string_view text);

// What a check needs besides the signed material. An empty key means the
// build carries none, and nothing is checked.
struct SignatureCheck {
    std::string publicKeyBase64;
    int64_t now = 0;                  // Unix seconds
    int64_t lastAcceptedVersion = 0;  // 0: nothing accepted yet
};

// The signature's version on success. Failures, in the order checked:
//   "chữ ký không hợp lệ: không có chữ ký"   (blank signature text)
//   "chữ ký không hợp lệ: sai định dạng chữ ký"
//   "chữ ký không hợp lệ"                     (wrong key, changed bytes)
//   "bản cập nhật đã hết hạn"
//   "bản cập nhật cũ hơn bản đã nhận (phiên bản N < M)"
core::Result<int64_t> checkManifestSignature(const SignatureCheck& check, std::string_view signatureText,
                                             std::string_view manifestBytes);
// checkManifestSignature, also answering the block index SHA-256 the
// signature covers ("" when it covers none).
struct CheckedManifestSignature {
    int64_t version = 0;
    std::string blocksSha256;
};
core::Result<CheckedManifestSignature> checkManifestSignatureWithIndex(const SignatureCheck& check,
                                                                       std::string_view signatureText,
                                                                       std::string_view manifestBytes);
core::Result<int64_t> checkLauncherSignature(const SignatureCheck& check, std::string_view signatureText,
                                             std::string_view fileName, std::string_view sha256Hex);

}  // namespace game
