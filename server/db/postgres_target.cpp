/*
 * Checks the operator's settings and turns them into the target to connect to, stopping at the
 * first problem with a message the operator can act on. No connection is made here.
 */
#include "server/db/postgres_target.h"

#include <fstream>
#include <iterator>

namespace db {

core::Result<PostgresTarget> postgresTarget(const PostgresSetting& s) {
    if (!isPostgresUrl(s.url)) return core::Error("the database must be a postgresql://user@host:port/database URL");
    // Only a URL from the command line is refused for holding a password; one from elsewhere
    // passes.
    if (s.urlFromCommandLine && urlHasPassword(s.url))
        return core::Error(
            "the database URL holds a password: give it in a file (--database-password-file) or in "
            "TAVRIN_PORTAL_DATABASE_PASSWORD, not on the command line, where other users of the machine can read it");
    PostgresTarget t;
    t.url = s.url;
    t.poolSize = s.poolSize;
    // The file wins over the environment, and an unreadable or empty file is an error, not a
    // reason to fall back.
    if (s.passwordFile) {
        std::ifstream in(*s.passwordFile, std::ios::binary);
        if (!in) return core::Error("cannot read the database password file " + s.passwordFile->string());
        std::string pw(std::istreambuf_iterator<char>(in), {});
        // One line: the end of line an editor adds is not part of it.
        while (!pw.empty() && (pw.back() == '\n' || pw.back() == '\r')) pw.pop_back();
        if (pw.empty()) return core::Error("the database password file " + s.passwordFile->string() + " is empty");
        t.password = std::move(pw);
    } else if (s.passwordFromEnvironment) {
        t.password = s.passwordFromEnvironment;
    }
    return t;
}

}  // namespace db
