#include "server/gamedb/dsn_secret.h"

#include <gtest/gtest.h>

namespace gamedb {
namespace {

TEST(DsnSecret, MasksEveryPasswordAndNothingElse) {
    const struct {
        const char* dsn;
        const char* shown;
    } cases[] = {
        {"sqlserver://sa:Matkhau1@10.0.0.5:1433?database=account_tong",
         "sqlserver://sa:********@10.0.0.5:1433?database=account_tong"},
        {"sqlserver://sa:p@ss:w@10.0.0.5/SQLExpress?database=a", "sqlserver://sa:********@10.0.0.5/SQLExpress?database=a"},
        {"sqlserver://sa@10.0.0.5?database=a", "sqlserver://sa@10.0.0.5?database=a"},
        {"sqlserver://10.0.0.5?database=a&password=x@y", "sqlserver://10.0.0.5?database=a&password=x@y"},
        {"Driver=FreeTDS;Server=h;UID=sa;PWD=Matkhau1;Database=a", "Driver=FreeTDS;Server=h;UID=sa;PWD=********;Database=a"},
        {"Driver=FreeTDS;UID=sa;pwd={a;b}}c};Database=a", "Driver=FreeTDS;UID=sa;pwd=********;Database=a"},
        {"DSN=game; Password = secret ;", "DSN=game; Password =********;"},
        {"DSN=game;UID=sa", "DSN=game;UID=sa"},
        {"DSN=game", "DSN=game"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(maskDsnSecret(c.dsn), c.shown) << c.dsn;
}

}  // namespace
}  // namespace gamedb
