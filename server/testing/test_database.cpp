#include "server/testing/test_database.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace portal::test {

namespace {
std::string readFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}
}  // namespace

core::Result<TestDatabase> TestDatabase::create() {
    TestDatabase t;
    const char* folder = std::getenv("TAVRIN_TEST_POSTGRES");
    if (!folder || !*folder) return t;
    std::filesystem::path dir(folder);
    std::string url = readFirstLine(dir / "url");
    if (url.empty()) return core::Error("TAVRIN_TEST_POSTGRES: no test server in " + dir.string() + " (not started?)");
    db::PostgresTarget admin{.url = url, .password = readFirstLine(dir / "password"), .poolSize = 2};
    // Tests of one run go on at once in several processes: a random name each.
    std::random_device rd;
    t.name_ = "portal_t" + std::to_string(rd()) + "_" + std::to_string(rd());
    // The portal signs in as an ordinary role that owns its database, as an
    // operator sets it up, not as the superuser.
    std::string password;
    for (int i = 0; i < 4; ++i) password += std::to_string(rd());
    auto d = db::Database::connect(admin);
    if (!d) return core::Error("connect to the test server", d.error());
    // (One statement a call: CREATE DATABASE refuses a multi-statement string.)
    if (auto st = (*d)->execScript("CREATE ROLE " + t.name_ + " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD '" +
                                   password + "'"))
        return core::Error("create test role", *st);
    if (auto st = (*d)->execScript("CREATE DATABASE " + t.name_ + " OWNER " + t.name_))
        return core::Error("create test database", *st);
    t.admin_ = admin;
    const auto at = url.find('@'), slash = url.rfind('/');
    t.target_ = db::PostgresTarget{.url = "postgresql://" + t.name_ + "@" + url.substr(at + 1, slash - at - 1) + "/" + t.name_,
                                   .password = password,
                                   .poolSize = 8};
    return t;
}

TestDatabase::TestDatabase(TestDatabase&& o) noexcept
    : admin_(std::move(o.admin_)), target_(std::move(o.target_)), name_(std::move(o.name_)) {
    o.admin_.reset();
}

TestDatabase& TestDatabase::operator=(TestDatabase&& o) noexcept {
    std::swap(admin_, o.admin_);
    std::swap(target_, o.target_);
    std::swap(name_, o.name_);
    return *this;
}

TestDatabase::~TestDatabase() {
    if (!admin_) return;
    auto d = db::Database::connect(*admin_);
    if (!d) return;
    (void)(*d)->execScript("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    (void)(*d)->execScript("DROP ROLE IF EXISTS " + name_);
}

}  // namespace portal::test
