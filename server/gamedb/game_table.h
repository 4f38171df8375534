#pragma once
// How the game's account table looks, as the operator describes it on the
// console's "Nâng cao" tab, and the checks that keep those names out of SQL
// injection's reach: a name is one or two parts ("dbo.Account_Info") of
// [A-Za-z_][A-Za-z0-9_]*, quoted for the server's dialect before use.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "server/gamedb/odbc.h"

namespace gamedb {

// The password form the game's own login checks. The game dictates it;
// the portal writes exactly that form into the game table and nothing else.
enum class PasswordFormat { plain, md5Lower, md5Upper, sha1Lower, sha1Upper };

struct GameTable {
    std::string table = "Account_Info";
    std::string account = "cAccName";
    std::string password = "cPassWord";
    std::string password2 = "cSecPassWord";  // empty: the game keeps none
    std::string email = "cEMail";            // empty: the game keeps none
    std::string phone = "cPhone";            // empty: the game keeps none
    std::string status = "nExtPoint";        // 1 active, 0 locked
    std::string point1 = "nExtPoint1";
    std::string point2 = "nExtPoint2";
    // The game-side record of credits already applied, written in the same
    // transaction as the credit: a retry finds its reference there.
    std::string ledger = "tavrin_credit_ledger";
    PasswordFormat format = PasswordFormat::md5Lower;
};

// The advanced keys describing the table, with their defaults, in the
// order the console lists them.
const std::vector<std::pair<std::string, std::string>>& gameTableDefaults();

// Reads the keys (missing ones take their defaults) and checks every name
// and the format; the error names the offending key.
core::Result<GameTable> gameTableFrom(const std::function<std::string(const std::string&)>& value);

bool validIdentifier(const std::string& name, bool allowSchema);
// The name quoted for `d` ("x" or [x]); only for names validIdentifier accepts.
std::string quoted(const std::string& name, Dialect d);

core::Result<PasswordFormat> parsePasswordFormat(const std::string& text);
// `password` in the game's form.
std::string encodePassword(PasswordFormat f, const std::string& password);
// Whether `password` matches the stored form (hex digests in either case).
bool passwordMatches(PasswordFormat f, const std::string& stored, const std::string& password);

}  // namespace gamedb
