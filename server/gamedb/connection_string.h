#pragma once
// The ODBC connection string for the game's SQL Server, made from the
// console's "MSSQL" fields. Pure functions.
//
// `dsn` wins when given: a `sqlserver://user:pass@host:port[/instance]?database=…&encrypt=…`
// URL is translated; anything else (`DSN=…`, `Driver=…;Server=…`) is an ODBC
// connection string and used as it is. Otherwise host, port, instance
// (FreeTDS's `Server=host\instance`), database, user, password, encrypt and
// trustServerCertificate make one for `driver`. Values that need it are
// wrapped in braces with `}` doubled.
#include <string>

#include "core/error.h"

namespace gamedb {

struct ConnectionFields {
    std::string dsn, host, port, instance, database, user, password;
    std::string encrypt = "disable";
    bool trustServerCertificate = true;
    std::string authMode = "sql";  // "sql" or "windows"
    std::string driver = "FreeTDS";
};

core::Result<std::string> connectionString(const ConnectionFields& f);

// One `key=value` pair's value as ODBC wants it: braced when it holds `;`,
// `{`, `}`, `=` or edge blanks, with `}` doubled inside.
std::string odbcValue(const std::string& v);

}  // namespace gamedb
