#pragma once
// The password a DSN may carry (`sqlserver://user:PASS@…`, `PWD=…` or
// `Password=…` in an ODBC string) is a secret like the "MSSQL" tab's own
// password field: the portal stores it sealed and shows the DSN masked. A
// console that sends the masked text back keeps the stored DSN.
#include <string>
#include <string_view>

namespace gamedb {

inline constexpr std::string_view kDsnMask = "********";

// `dsn` with every password replaced by kDsnMask; unchanged when it has none.
std::string maskDsnSecret(std::string_view dsn);

}  // namespace gamedb
