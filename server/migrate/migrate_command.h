#pragma once
// Moving a portal from its SQLite file onto PostgreSQL:
//
//   tavrin-portal migrate-data --from DIR --to postgresql://USER@HOST:PORT/DATABASE
//                              [--to-password-file FILE]
//
// DIR is the data folder of a stopped portal of this version; the target
// database must be empty. Either the whole portal arrives, with each table's
// row count checked against the source, or nothing does.
#include <string>
#include <vector>

namespace migrate {

bool isMigrateCommand(const std::string& command);
// Answers the exit status (0 done, 1 failed, 2 bad arguments).
int runMigrateCommand(const std::vector<std::string>& args);

}  // namespace migrate
