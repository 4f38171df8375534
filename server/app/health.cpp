#include "server/app/health.h"

#include <fstream>
#include <system_error>

#include "server/auth/password.h"

namespace portal {

core::Status checkDatabase(db::Database& db) {
    auto read = db.tableNames();
    if (!read) return core::Error("read", read.error());
    // A transaction takes the write lock: a read-only or locked-out database fails here.
    if (auto write = db.transaction([] { return core::Status(); })) return core::Error("write lock", *write);
    return std::nullopt;
}

core::Status checkWritable(const std::filesystem::path& folder) {
    // A random name: other instances may probe the same shared folder.
    auto probe = folder / (".healthz-" + auth::randomHex(12));
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        out << "ok";
        out.flush();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(probe, ec);
            return core::Error("cannot write a file in " + folder.string());
        }
    }
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    if (ec) return core::Error("remove " + probe.string() + ": " + ec.message());
    return std::nullopt;
}

}  // namespace portal
