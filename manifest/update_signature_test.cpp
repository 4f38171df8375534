// The signed-update format and the launcher's check of it: one table of
// signatures and the exact answer for each.
#include <gtest/gtest.h>

#include "manifest/testing/test_update_key.h"
#include "manifest/update_signature.h"

namespace game {
namespace {

// A fixed clock handed to the checks, so the expiry cases do not depend on the day the tests run.
constexpr int64_t kNow = 1'800'000'000;
const std::string kManifest = "data/a.txt|E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855|0\n";

// Expected texts are spelled out as literals, since they are the bytes a key signs and a change to
// them would break existing signatures. "size: 6" counts the bytes of "a|B|1\n", line feed
// included.
TEST(UpdateSignature, SignedTextIsFixedAndDomainSeparated) {
    EXPECT_EQ(manifestSignedText(7, 99, "a|B|1\n"),
              "tavrin-update-signature-v1\nkind: list.pak\nversion: 7\nexpires: 99\nsize: 6\na|B|1\n");
    EXPECT_EQ(manifestSignedText(7, 99, "a|B|1\n", std::string(64, 'c')),
              "tavrin-update-signature-v1\nkind: list.pak\nversion: 7\nexpires: 99\nblocks-sha256: " +
                  std::string(64, 'C') + "\nsize: 6\na|B|1\n");
    // The hash is trimmed and upper-cased but its length is not checked, so a short one is enough
    // here.
    EXPECT_EQ(launcherSignedText(7, 99, "Tavrin.exe", " ab12 "),
              "tavrin-update-signature-v1\nkind: launcher\nversion: 7\nexpires: 99\nfile: Tavrin.exe\nsha256: AB12\n");
}

TEST(UpdateSignature, FileFormatRoundTripsAndRefusesVariants) {
    // The parser checks only that the signature is 64 bytes long, so filler bytes do; no key is
    // involved.
    UpdateSignature s{12, 34, std::string(64, '\x5a')};
    std::string text = formatUpdateSignature(s);
    auto back = parseUpdateSignature(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, 12);
    EXPECT_EQ(back->expires, 34);
    EXPECT_EQ(back->signature, s.signature);

    UpdateSignature withIndex{12, 34, std::string(64, '\x5a'), std::string(64, 'E')};
    auto indexed = parseUpdateSignature(formatUpdateSignature(withIndex));
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->blocksSha256, withIndex.blocksSha256);
    EXPECT_EQ(back->blocksSha256, "");
    std::string badIndex = formatUpdateSignature(withIndex);
    // 15 is the length of "blocks-sha256: ", so this replaces the first hash digit with a letter
    // that is not hexadecimal.
    badIndex.replace(badIndex.find("blocks-sha256: ") + 15, 1, "x");
    EXPECT_FALSE(parseUpdateSignature(badIndex));

    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(parseUpdateSignature(crlf));

    // One variant per rule: no text, a cut signature, another tag (the first 19 characters are the
    // tag), an unknown fifth line, a negative version, swapped lines, and a signature that decodes
    // to 5 bytes instead of 64.
    for (std::string bad : {std::string(""), text.substr(0, text.size() - 10) + "\n",
                            "tavrin-signature-v2" + text.substr(19), text + "extra: 1\n",
                            "tavrin-signature-v1\nversion: -1\nexpires: 34\ned25519: " + core::base64Encode(s.signature) + "\n",
                            "tavrin-signature-v1\nexpires: 34\nversion: 12\ned25519: " + core::base64Encode(s.signature) + "\n",
                            "tavrin-signature-v1\nversion: 12\nexpires: 34\ned25519: " + core::base64Encode("short") + "\n"}) {
        auto r = parseUpdateSignature(bad);
        EXPECT_FALSE(r) << bad;
        if (!r) {
            // One message serves all format errors, so the reason for a refusal is not told apart.
            EXPECT_EQ(r.error().text(), "sai định dạng chữ ký");
        }
    }
}

TEST(UpdateSignature, ManifestCheckTable) {
    // `pub` comes from `key`, so what `other` signs has to fail.
    testing::TestUpdateKey key, other(testing::kOtherUpdateKeySeed);
    const std::string pub = key.publicKeyBase64();
    std::string tampered = kManifest;
    tampered[0] = 'D';
    std::string tamperedHash = kManifest;
    // Index 11 is the first hash digit, after "data/a.txt|". The new character is still a
    // hexadecimal digit, so the line keeps its form and only the signature can reveal the change.
    tamperedHash[12] = 'F';
    // Each row changes one thing from the accepted case. "expired" uses an expiry equal to kNow,
    // as the limit itself is already too late. "launcher signature" uses the right key and
    // version, and is refused because its signed text differs, beginning with the "kind" line.
    const struct {
        const char* name;
        std::string manifest;
        std::string signature;
        int64_t lastAccepted;
        std::string want;  // empty: accepted
    } cases[] = {
        {"signed", kManifest, key.signManifest(kManifest, 5, kNow + 60), 0, ""},
        {"same version again", kManifest, key.signManifest(kManifest, 5, kNow + 60), 5, ""},
        {"unsigned", kManifest, "", 0, "chữ ký không hợp lệ: không có chữ ký"},
        {"malformed", kManifest, "ed25519 ???\n", 0, "chữ ký không hợp lệ: sai định dạng chữ ký"},
        {"tampered byte", tampered, key.signManifest(kManifest, 5, kNow + 60), 0, "chữ ký không hợp lệ"},
        {"tampered file hash", tamperedHash, key.signManifest(kManifest, 5, kNow + 60), 0, "chữ ký không hợp lệ"},
        {"expired", kManifest, key.signManifest(kManifest, 5, kNow), 0, "bản cập nhật đã hết hạn"},
        {"older version", kManifest, key.signManifest(kManifest, 4, kNow + 60), 5,
         "bản cập nhật cũ hơn bản đã nhận (phiên bản 4 < 5)"},
        {"another key", kManifest, other.signManifest(kManifest, 5, kNow + 60), 0, "chữ ký không hợp lệ"},
        {"launcher signature", kManifest, key.signLauncher("list.pak", "00", 5, kNow + 60), 0, "chữ ký không hợp lệ"},
    };
    for (const auto& c : cases) {
        auto r = checkManifestSignature({pub, kNow, c.lastAccepted}, c.signature, c.manifest);
        auto withIndex = checkManifestSignatureWithIndex({pub, kNow, c.lastAccepted}, c.signature, c.manifest);
        // The two entry points have to agree on each row, since one is meant to add only the index
        // hash to the answer.
        EXPECT_EQ(r.ok(), withIndex.ok()) << c.name;
        if (c.want.empty()) {
            EXPECT_TRUE(r) << c.name << ": " << r.error().text();
            if (r) {
                // Both accepted rows are signed with version 5, so one number fits them.
                EXPECT_EQ(*r, 5) << c.name;
            }
        } else {
            EXPECT_FALSE(r) << c.name;
            if (!r) {
                EXPECT_EQ(r.error().text(), c.want) << c.name;
            }
        }
    }
}

TEST(UpdateSignature, ABlockIndexHashIsCoveredByTheManifestSignature) {
    testing::TestUpdateKey key;
    const std::string pub = key.publicKeyBase64(), index(64, 'b');
    // The index hash is given in lower case and expected back in upper case below, which shows
    // that signing and parsing settle on the same form.
    const std::string sig = key.signManifest(kManifest, 5, kNow + 60, index);
    auto checked = checkManifestSignatureWithIndex({pub, kNow, 0}, sig, kManifest);
    ASSERT_TRUE(checked) << checked.error().text();
    EXPECT_EQ(checked->version, 5);
    EXPECT_EQ(checked->blocksSha256, std::string(64, 'B'));
    // The shorter check also accepts a signature with an index, though it does not return the
    // hash.
    EXPECT_TRUE(checkManifestSignature({pub, kNow, 0}, sig, kManifest));

    // Another index hash put into the signature file breaks the signature.
    std::string swapped = sig;
    // The replacement is again 64 hexadecimal digits, so the file still parses and the refusal
    // comes from verification, as the plain message shows.
    swapped.replace(swapped.find("blocks-sha256: ") + 15, 64, std::string(64, 'D'));
    EXPECT_EQ(checkManifestSignatureWithIndex({pub, kNow, 0}, swapped, kManifest).error().text(), "chữ ký không hợp lệ");
    // So does dropping the line, and adding one to a signature made without.
    std::string dropped = sig;
    // Removes the 15-character label, 64 digits and the line feed, which leaves a well-formed
    // four-line file whose rebuilt text lacks the line that was signed.
    dropped.erase(dropped.find("blocks-sha256: "), 15 + 64 + 1);
    EXPECT_EQ(checkManifestSignature({pub, kNow, 0}, dropped, kManifest).error().text(), "chữ ký không hợp lệ");
    std::string plain = key.signManifest(kManifest, 5, kNow + 60);
    EXPECT_EQ(checkManifestSignatureWithIndex({pub, kNow, 0}, plain, kManifest)->blocksSha256, "");
    std::string added = plain;
    // Placed before "ed25519: ", where the parser expects it, so the five-line file parses and
    // verification has to refuse it.
    added.insert(added.find("ed25519: "), "blocks-sha256: " + std::string(64, 'B') + "\n");
    EXPECT_EQ(checkManifestSignature({pub, kNow, 0}, added, kManifest).error().text(), "chữ ký không hợp lệ");
}

TEST(UpdateSignature, LauncherCheckCoversNameHashAndVersion) {
    testing::TestUpdateKey key;
    const std::string pub = key.publicKeyBase64(), hash(64, 'A');
    const std::string sig = key.signLauncher("Tavrin.exe", hash, 3, kNow + 60);
    EXPECT_TRUE(checkLauncherSignature({pub, kNow, 0}, sig, "Tavrin.exe", hash));
    // The letter case of the hash makes no difference, because both signer and check build the
    // text with upper-case digits.
    EXPECT_TRUE(checkLauncherSignature({pub, kNow, 0}, sig, "Tavrin.exe", std::string(64, 'a')));
    EXPECT_EQ(checkLauncherSignature({pub, kNow, 0}, sig, "Other.exe", hash).error().text(), "chữ ký không hợp lệ");
    EXPECT_EQ(checkLauncherSignature({pub, kNow, 0}, sig, "Tavrin.exe", std::string(64, 'B')).error().text(),
              "chữ ký không hợp lệ");
    // The signature itself is valid here; version 3 is refused only because 4 was accepted before.
    EXPECT_EQ(checkLauncherSignature({pub, kNow, 4}, sig, "Tavrin.exe", hash).error().text(),
              "bản cập nhật cũ hơn bản đã nhận (phiên bản 3 < 4)");
    // The name is refused before the signature is checked, hence the longer message in place of
    // the plain one.
    EXPECT_EQ(checkLauncherSignature({pub, kNow, 0}, sig, "a\nb", hash).error().text(),
              "chữ ký không hợp lệ: tên file không hợp lệ");
    // A manifest signature of the same text never passes as a launcher one.
    EXPECT_FALSE(checkLauncherSignature({pub, kNow, 0}, key.signManifest("", 3, kNow + 60), "Tavrin.exe", hash));
}

}  // namespace
}  // namespace game
