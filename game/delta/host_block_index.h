#pragma once
// The block index an update host publishes beside list.pak.
#include <cstddef>
#include <optional>
#include <string>

#include "core/cancel.h"
#include "game/game_env.h"
#include "manifest/block_index.h"

namespace game::delta {

// Far above any real index (20 bytes per 64 KiB block: 64 MiB describes
// about 200 GiB of game files); a larger answer is not read on.
inline constexpr size_t kMaxHostBlockIndexBytes = size_t{64} << 20;

// The host's "list.pak.blocks" (beside "/list.pak", else "/data/list.pak"),
// or nothing: a host without one (404), an unreadable or damaged index, or
// any failure to get it means whole-file downloads, and nobody is told.
// With an update key in `env`, only an index whose SHA-256 the manifest's
// signature covers is taken. Every request ends when `token` is cancelled.
std::optional<BlockIndex> fetchHostBlockIndex(const GameEnv& env, const std::string& host,
                                              const core::CancelToken& token,
                                              size_t maxBytes = kMaxHostBlockIndexBytes);

}  // namespace game::delta
