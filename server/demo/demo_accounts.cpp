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
    auto a = s.db.run("INSERT INTO admins(username, password_hash, created_at) VALUES ('admin', ?, ?)",
                      {*adminHash, s.now()});
    if (!a) return core::Error("create admin", a.error());
    auto p = s.db.run(
        "INSERT INTO users(account, password_hash, password2_hash, email, phone, n_ext_point1, n_ext_point2, "
        "tien_that, created_at) VALUES ('demo', ?, ?, 'demo@tavrin.example', '0912345678', 500, 20, 0, ?)",
        {*playerHash, *playerHash, s.now()});
    if (!p) return core::Error("create demo player", p.error());
    return notice;
}

}  // namespace demo
