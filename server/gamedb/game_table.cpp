/*
 * Turns the operator's settings into a checked GameTable and converts passwords to and from the
 * form that table stores. gameTableFrom pulls each setting through a caller-supplied lookup,
 * passes names through validIdentifier and the format through parsePasswordFormat, and stops at
 * the first bad one. The resulting names are meant to go through quoted before they enter SQL, and
 * the resulting format drives encodePassword and passwordMatches. Nothing here touches the
 * database or keeps mutable shared state.
 */
#include "server/gamedb/game_table.h"

#include <openssl/evp.h>

#include "core/text.h"
#include "server/auth/password.h"

namespace gamedb {

namespace {

// Writes two hex digits per byte, high half first, so byte 0xAF gives "af" or "AF". MD5's 16 bytes
// become 32 characters and SHA-1's 20 become 40.
std::string hexDigest(const EVP_MD* md, const std::string& data, bool upper) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out, &len, md, nullptr);
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex.push_back(digits[out[i] >> 4]);
        hex.push_back(digits[out[i] & 15]);
    }
    return hex;
}

// Checks one part between dots. The explicit ASCII ranges keep the result independent of the
// locale and shut out quotes, brackets, blanks and dots, which quoted relies on because it escapes
// nothing.
bool identifierPart(const std::string& s) {
    if (s.empty() || s.size() > 128) return false;
    if (!((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z') || s[0] == '_')) return false;
    for (char ch : s)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_'))
            return false;
    return true;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& gameTableDefaults() {
    // Built once on first use and kept for the life of the program, so callers may hold on to the
    // returned reference.
    static const std::vector<std::pair<std::string, std::string>> d = {
        {"gamedb_account_table", "Account_Info"}, {"gamedb_account_column", "cAccName"},
        {"gamedb_password_column", "cPassWord"},  {"gamedb_password_format", "md5"},
        {"gamedb_password2_column", "cSecPassWord"}, {"gamedb_email_column", "cEMail"},
        {"gamedb_phone_column", "cPhone"},        {"gamedb_status_column", "nExtPoint"},
        {"gamedb_point1_column", "nExtPoint1"},   {"gamedb_point2_column", "nExtPoint2"},
        {"gamedb_credit_ledger_table", "tavrin_credit_ledger"}, {"gamedb_odbc_driver", "FreeTDS"},
    };
    return d;
}

// Splits at the first dot only. "a.b.c" fails because its second part "b.c" still holds a dot, and
// "dbo." fails on the empty part.
bool validIdentifier(const std::string& name, bool allowSchema) {
    auto dot = name.find('.');
    if (dot == std::string::npos) return identifierPart(name);
    return allowSchema && identifierPart(name.substr(0, dot)) && identifierPart(name.substr(dot + 1));
}

// Quotes part by part, since quoting the whole would make the dot belong to the name:
// "dbo.Account_Info" becomes [dbo].[Account_Info] on SQL Server and "dbo"."Account_Info"
// elsewhere.
std::string quoted(const std::string& name, Dialect d) {
    std::string out;
    size_t start = 0;
    while (true) {
        auto dot = name.find('.', start);
        std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!out.empty()) out += ".";
        out += d == Dialect::sqlServer ? "[" + part + "]" : "\"" + part + "\"";
        if (dot == std::string::npos) return out;
        start = dot + 1;
    }
}

// Blanks around the text and letter case don't matter, so " MD5 " is accepted. A bare "md5" or
// "sha1" means lower-case digits.
core::Result<PasswordFormat> parsePasswordFormat(const std::string& text) {
    std::string t = core::toLower(core::trim(text));
    if (t == "plain") return PasswordFormat::plain;
    if (t == "md5" || t == "md5_lower") return PasswordFormat::md5Lower;
    if (t == "md5_upper") return PasswordFormat::md5Upper;
    if (t == "sha1" || t == "sha1_lower") return PasswordFormat::sha1Lower;
    if (t == "sha1_upper") return PasswordFormat::sha1Upper;
    return core::Error("gamedb_password_format: \"" + text +
                       "\" không hợp lệ (plain, md5, md5_upper, sha1, sha1_upper)");
}

std::string encodePassword(PasswordFormat f, const std::string& password) {
    switch (f) {
    case PasswordFormat::plain: return password;
    case PasswordFormat::md5Lower: return hexDigest(EVP_md5(), password, false);
    case PasswordFormat::md5Upper: return hexDigest(EVP_md5(), password, true);
    case PasswordFormat::sha1Lower: return hexDigest(EVP_sha1(), password, false);
    case PasswordFormat::sha1Upper: return hexDigest(EVP_sha1(), password, true);
    }
    return password;
}

bool passwordMatches(PasswordFormat f, const std::string& stored, const std::string& password) {
    std::string want = encodePassword(f, password);
    // Fixed-width columns (CHAR(32)) come back padded with blanks.
    std::string have = stored;
    while (!have.empty() && have.back() == ' ') have.pop_back();
    // Case counts in a plain password, but a hex digest means the same in either case, so both
    // sides are folded before comparing.
    if (f == PasswordFormat::plain) return auth::constantTimeEquals(have, want);
    return auth::constantTimeEquals(core::toLower(have), core::toLower(want));
}

core::Result<GameTable> gameTableFrom(const std::function<std::string(const std::string&)>& value) {
    GameTable t;
    struct Name {
        const char* key;
        std::string* field;
        bool optional;
        bool schema;
    };
    // Each row points into the local t, so a checked name lands straight in its field. Only the
    // two table names may carry a schema.
    const Name names[] = {
        {"gamedb_account_table", &t.table, false, true},   {"gamedb_account_column", &t.account, false, false},
        {"gamedb_password_column", &t.password, false, false}, {"gamedb_password2_column", &t.password2, true, false},
        {"gamedb_email_column", &t.email, true, false},    {"gamedb_phone_column", &t.phone, true, false},
        {"gamedb_status_column", &t.status, false, false}, {"gamedb_point1_column", &t.point1, false, false},
        {"gamedb_point2_column", &t.point2, false, false}, {"gamedb_credit_ledger_table", &t.ledger, false, true},
    };
    for (const auto& n : names) {
        std::string v = core::trim(value(n.key));
        // Clearing matters: the field starts with a default column name, and leaving it would
        // claim a column the game doesn't have.
        if (v.empty() && n.optional) {
            n.field->clear();
            continue;
        }
        if (!validIdentifier(v, n.schema))
            return core::Error(std::string(n.key) + ": \"" + v +
                               "\" không phải tên hợp lệ (chữ, số, dấu _; không bắt đầu bằng số)");
        *n.field = v;
    }
    auto f = parsePasswordFormat(value("gamedb_password_format"));
    if (!f) return f.error();
    t.format = *f;
    return t;
}

}  // namespace gamedb
