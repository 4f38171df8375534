#pragma once
// Player accounts in the database. Rows answered here carry the columns the
// answers are built from (users::userJson reads them); no caller writes SQL.
#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"
#include "server/db/database.h"

namespace users {

struct NewUser {
    std::string account, passwordHash, password2Hash, email, phone;
    int64_t status = 1;  // nExtPoint: 0 locked
    int64_t point1 = 0, point2 = 0;
    int64_t createdAt = 0;
};

struct UserChange {
    std::string email, phone;
    int64_t status = 1, point1 = 0, point2 = 0;
};

// Which balance a credit goes to.
enum class Balance { Point1, Point2 };

struct UserPage {
    db::Rows rows;
    int64_t total = 0;
};

class UserStore {
public:
    explicit UserStore(db::Database& db) : db_(db) {}

    core::Result<std::optional<db::Row>> byId(int64_t id);
    core::Result<std::optional<db::Row>> byAccount(const std::string& account);
    // `id`, `password_hash`, `n_ext_point` of an account, for signing in.
    core::Result<std::optional<db::Row>> credentials(const std::string& account);
    // `email`, `phone`.
    core::Result<std::optional<db::Row>> contact(int64_t id);
    core::Result<std::optional<int64_t>> idOf(const std::string& account);
    core::Result<bool> exists(int64_t id);
    // Fails when the account name is taken (names compare without case).
    core::Status create(const NewUser& u);
    // Accounts whose name or e-mail contains `q` (all when empty), by id.
    core::Result<UserPage> search(const std::string& q, int64_t limit, int64_t offset);
    core::Status update(int64_t id, const UserChange& c);
    core::Status setEmail(int64_t id, const std::string& email);
    core::Status setPasswordHash(int64_t id, const std::string& hash);
    core::Status setPassword2Hash(int64_t id, const std::string& hash);
    // Deletes the account with its sessions (its transactions go with it).
    core::Status remove(int64_t id);
    // Adds `amount` to one balance and `paid` VND to the account's total paid.
    core::Status credit(int64_t id, Balance balance, int64_t amount, int64_t paid);
    core::Result<int64_t> count();
    core::Result<int64_t> countActive();

private:
    db::Database& db_;
};

}  // namespace users
