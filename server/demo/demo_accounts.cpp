#include "server/demo/demo_accounts.h"

#include "server/auth/password.h"

namespace demo {

namespace {
const char* kAlphabet = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
}

core::Result<std::string> createDemoAccounts(portal::Services& s) {
    std::string notice;
    std::string adminPassword = s.opt.adminPassword.value_or("");
    if (adminPassword.empty()) {
        adminPassword = auth::randomFrom(kAlphabet, 16);
        notice += "tavrin-portal: tài khoản admin \"admin\", mật khẩu: " + adminPassword + "\n";
    }
    std::string playerPassword = s.opt.playerPassword.value_or("");
    if (playerPassword.empty()) {
        playerPassword = auth::randomFrom(kAlphabet, 12);
        notice += "tavrin-portal: tài khoản người chơi \"demo\", mật khẩu: " + playerPassword + "\n";
    }
    auto adminHash = s.hasher.hash(adminPassword);
    if (!adminHash) return adminHash.error();
    auto playerHash = s.hasher.hash(playerPassword);
    if (!playerHash) return playerHash.error();
    if (auto e = s.admins.create("admin", *adminHash, s.now())) return core::Error("create admin", *e);
    if (auto e = s.users.create({"demo", *playerHash, *playerHash, "demo@tavrin.example", "0912345678", 1, 500, 20,
                                 s.now()}))
        return core::Error("create demo player", *e);
    return notice;
}

}  // namespace demo
