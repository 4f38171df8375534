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
    auto d = db::Database::connect(admin);
    if (!d) return core::Error("connect to the test server", d.error());
    if (auto st = (*d)->execScript("CREATE DATABASE " + t.name_)) return core::Error("create test database", *st);
    t.admin_ = admin;
    db::PostgresTarget target = admin;
    target.url = url.substr(0, url.rfind('/') + 1) + t.name_;
    target.poolSize = 8;
    t.target_ = target;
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
    if (d) (void)(*d)->execScript("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
}

}  // namespace portal::test
