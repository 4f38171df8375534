#include "server/gamedb/connection_string.h"

#include <gtest/gtest.h>

namespace gamedb {
namespace {

ConnectionFields typed() {
    ConnectionFields f;
    f.host = "10.0.0.5";
    f.port = "1433";
    f.database = "account_tong";
    f.user = "sa";
    f.password = "Matkhau1";
    return f;
}

struct Case {
    const char* name;
    ConnectionFields fields;
    const char* want;  // the connection string, or the error's text
    bool ok = true;
};

TEST(ConnectionString, Table) {
    auto with = [](auto change) {
        ConnectionFields f = typed();
        change(f);
        return f;
    };
    const std::vector<Case> cases = {
        {"host and port", typed(),
         "Driver=FreeTDS;Server=10.0.0.5;Port=1433;Database=account_tong;UID=sa;PWD=Matkhau1;Encryption=off;"
         "TrustServerCertificate=yes;ClientCharset=UTF-8"},
        {"instance without port (found by the SQL Browser)", with([](auto& f) { f.instance = "SQLExpress"; f.port = ""; }),
         "Driver=FreeTDS;Server=10.0.0.5\\SQLExpress;Database=account_tong;UID=sa;PWD=Matkhau1;Encryption=off;"
         "TrustServerCertificate=yes;ClientCharset=UTF-8"},
        {"host already naming the instance", with([](auto& f) { f.host = "GAME-PC\\SQLExpress"; f.instance = "Other"; f.port = ""; }),
         "Driver=FreeTDS;Server=GAME-PC\\SQLExpress;Database=account_tong;UID=sa;PWD=Matkhau1;Encryption=off;"
         "TrustServerCertificate=yes;ClientCharset=UTF-8"},
        {"encrypt true, certificate checked", with([](auto& f) { f.encrypt = "true"; f.trustServerCertificate = false; }),
         "Driver=FreeTDS;Server=10.0.0.5;Port=1433;Database=account_tong;UID=sa;PWD=Matkhau1;Encryption=require;"
         "TrustServerCertificate=no;ClientCharset=UTF-8"},
        {"encrypt strict", with([](auto& f) { f.encrypt = "Strict"; }),
         "Driver=FreeTDS;Server=10.0.0.5;Port=1433;Database=account_tong;UID=sa;PWD=Matkhau1;Encryption=strict;"
         "TrustServerCertificate=yes;ClientCharset=UTF-8"},
        {"values needing braces", with([](auto& f) { f.password = "a;b}c={d"; f.user = " sa"; f.database = "game;db"; }),
         "Driver=FreeTDS;Server=10.0.0.5;Port=1433;Database={game;db};UID={ sa};PWD={a;b}}c={d};Encryption=off;"
         "TrustServerCertificate=yes;ClientCharset=UTF-8"},
        {"driver name with blanks", with([](auto& f) { f.driver = "ODBC Driver 18 for SQL Server"; }),
         "Driver=ODBC Driver 18 for SQL Server;Server=10.0.0.5;Port=1433;Database=account_tong;UID=sa;PWD=Matkhau1;"
         "Encryption=off;TrustServerCertificate=yes;ClientCharset=UTF-8"},
        {"sqlserver URL wins over the fields",
         with([](auto& f) { f.dsn = "sqlserver://game:p%40ss%3Bw@db.example:14330?database=acc&encrypt=true"; }),
         "Driver=FreeTDS;Server=db.example;Port=14330;Database=acc;UID=game;PWD={p@ss;w};Encryption=require;"
         "TrustServerCertificate=yes;ClientCharset=UTF-8"},
        {"sqlserver URL with an instance and certificate switch",
         with([](auto& f) { f.dsn = "sqlserver://sa:x@GAME-PC/SQLExpress?database=acc&TrustServerCertificate=false"; }),
         "Driver=FreeTDS;Server=GAME-PC\\SQLExpress;Database=acc;UID=sa;PWD=x;Encryption=off;"
         "TrustServerCertificate=no;ClientCharset=UTF-8"},
        {"plain ODBC string used as given", with([](auto& f) { f.dsn = " DSN=GameDb;UID=sa;PWD=x "; }),
         "DSN=GameDb;UID=sa;PWD=x"},
        {"Driver string used as given",
         with([](auto& f) { f.dsn = "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432"; }),
         "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432"},
        {"windows authentication", with([](auto& f) { f.authMode = "Windows"; }),
         "Windows Authentication không dùng được khi server chạy trên Linux (không có tài khoản Windows để đăng "
         "nhập MSSQL): hãy chọn SQL Server Authentication và nhập user/password",
         false},
        {"bad port", with([](auto& f) { f.port = "14x3"; }), "Port MSSQL không hợp lệ: \"14x3\"", false},
        {"port out of range", with([](auto& f) { f.port = "70000"; }), "Port MSSQL không hợp lệ: \"70000\"", false},
        {"no host", with([](auto& f) { f.host = " "; }), "Thiếu Host MSSQL", false},
        {"unknown encrypt word", with([](auto& f) { f.encrypt = "maybe"; }),
         "Encrypt không hợp lệ: \"maybe\" (dùng disable, true hoặc strict)", false},
        {"broken URL", with([](auto& f) { f.dsn = "sqlserver://"; }), "DSN MSSQL không hợp lệ", false},
    };
    for (const auto& c : cases) {
        auto got = connectionString(c.fields);
        if (c.ok) {
            ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().text();
            EXPECT_EQ(*got, c.want) << c.name;
        } else {
            ASSERT_FALSE(got.ok()) << c.name << ": " << *got;
            EXPECT_EQ(got.error().text(), c.want) << c.name;
        }
    }
}

}  // namespace
}  // namespace gamedb
