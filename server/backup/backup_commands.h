#pragma once
// The operator's backup commands of tavrin-portal:
//
//   tavrin-portal backup --data DIR --out FILE
//   tavrin-portal restore --from FILE --data DIR
//
// `backup` may run while a server uses DIR; `restore` fills an empty or new
// DIR, which a server then starts on. Formats: server/backup/backup_archive.h.
#include <string>
#include <vector>

namespace backup {

bool isBackupCommand(const std::string& command);
// Runs one; `args` are the words after the command. Answers the exit status
// (0 done, 1 failed, 2 bad arguments).
int runBackupCommand(const std::string& command, const std::vector<std::string>& args);

}  // namespace backup
