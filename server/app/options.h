#pragma once
// Everything the portal server is started with. main.cpp fills it from the
// command line and environment; tests fill it directly.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/connection_limits.h"
#include "server/db/database.h"
#include "server/http/client_address.h"
#include "server/update/update_signer.h"

namespace portal {

struct PortalOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    std::filesystem::path dataDir;
    // The portal's data on a PostgreSQL server, shared by every instance
    // started with the same one; none: portal.db in the data folder.
    std::optional<db::PostgresTarget> database;
    // The key that seals stored secrets (the game database password). Empty:
    // "<dataDir>/secret.key", created when missing. A file given here must
    // exist: instances sharing one database must share one key, and a key
    // made up by one of them would leave the others unable to read.
    std::filesystem::path secretKeyFile;
    std::vector<std::string> allowOrigins;  // besides loopback origins
    bool allowPrivateFetch = false;          // image fetch-by-link may reach private addresses
    std::string publicUrl;                   // origin used for absolute links; empty: from the Host header
    // Peers whose X-Forwarded-For / X-Real-IP / X-Forwarded-Proto are
    // believed (the reverse proxies in front); none by default.
    TrustedProxies trustedProxies;
    // GET /metrics on its own address instead of the API's; port 0 picks one.
    std::optional<std::pair<std::string, int>> metricsListen;

    int64_t playerAccessTtl = 7 * 24 * 3600;
    int64_t playerRefreshTtl = 30 * 24 * 3600;
    int64_t adminAccessTtl = 15 * 60;
    int64_t adminRefreshTtl = 7 * 24 * 3600;
    bool fastPasswordHash = false;  // argon2id minimum limits, for tests

    size_t maxImageBytes = 5 * 1024 * 1024;
    size_t maxFileBytes = 20 * 1024 * 1024;
    int fetchTimeoutSeconds = 10;

    // Connections are held without a worker until their request head is in.
    // One address may be a whole internet café (or a reverse proxy).
    platform::ConnectionLimits connections{.maxConnections = 4096, .maxPerAddress = 512};
    size_t workerThreads = 32;  // requests with a whole head, served at once

    // Demo world created in an empty data folder.
    bool seedDemo = true;
    std::optional<std::string> adminPassword;   // else generated and printed once
    std::optional<std::string> playerPassword;  // likewise
    std::filesystem::path demoClientDir;        // folder holding the built demo game.exe

    // Signs list.pak when the server writes one and the self-update answer;
    // none: nothing is signed. Signatures stay valid this many seconds.
    std::shared_ptr<const update::UpdateSigner> updateSigner;
    int64_t updateSignatureValidity = 30 * 24 * 3600;

    // How often credits waiting for the game database are looked at (each
    // waits out its own back-off, on `clock`).
    std::chrono::milliseconds gameCreditPoll{5000};

    // Unix seconds; tests substitute a controllable clock.
    std::function<int64_t()> clock;
};

}  // namespace portal
