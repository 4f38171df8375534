#pragma once
// A portal server on a free loopback port with a fresh data folder, a
// controllable clock and fast password hashing; torn down after each test.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/json.h"
#include "server/app/portal_server.h"
#include "server/testing/test_database.h"

namespace portal::test {

inline constexpr const char* kAdminPassword = "quan-tri-thu-nghiem";
inline constexpr const char* kPlayerPassword = "nguoi-choi-thu";

// Options of a test portal: port chosen at bind, `dataDir`, fast hashing,
// the test passwords.
PortalOptions testPortalOptions(const std::filesystem::path& dataDir);

class PortalFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Tests may adjust the options before the server starts.
    virtual void configure(PortalOptions&) {}

    httplib::Client client() const;
    httplib::Headers auth(const std::string& token) const;
    httplib::Result get(const std::string& path, const std::string& token = "");
    httplib::Result send(const std::string& method, const std::string& path, const core::Json& body,
                         const std::string& token = "");
    static core::Json body(const httplib::Result& r);

    std::string loginAdmin(std::string* refresh = nullptr);
    std::string loginPlayer(const std::string& account = "demo", const std::string& password = kPlayerPassword);

    std::filesystem::path dataDir;
    std::optional<TestDatabase> database;
    std::atomic<int64_t> now{1'750'000'000};
    std::unique_ptr<PortalServer> server;
    int port = 0;

private:
    std::thread thread_;
};

}  // namespace portal::test
