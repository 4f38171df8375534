#pragma once
// Player accounts while the game database link is on: the account itself
// (password, status, currencies, e-mail, phone) lives only in the game's
// table; the portal keeps a link row per name in `users` (no password, no
// currencies) whose id its sessions and orders refer to.
#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/json.h"
#include "server/gamedb/game_accounts.h"
#include "server/users/user_store.h"

namespace users {

struct LinkRow {
    int64_t id = 0;
    std::string account;
    int64_t createdAt = 0;
    int64_t tienThat = 0;
};

// The link row of `account`, made on first use.
core::Result<LinkRow> linkOf(UserStore& store, const std::string& account, int64_t now);
// The link row with this id, if any.
core::Result<std::optional<LinkRow>> linkById(UserStore& store, int64_t id);

// The same record userJson makes, from the game's account and its link.
core::Json gameUserJson(const LinkRow& link, const gamedb::GameAccount& a);

// The answer while the game database cannot be reached.
inline constexpr const char* kGameDbDown = "Không kết nối được DB game, vui lòng thử lại sau";

}  // namespace users
