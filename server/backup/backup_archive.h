#pragma once
// Backups of a portal data folder, taken while the server runs.
//
// A backup is one POSIX tar file holding:
//   tavrin-backup.json  {"format": "tavrin-portal-backup", "version": 1,
//                        "schemaVersion": N, "createdAt": UNIX_SECONDS}
//   portal.db           a consistent snapshot of the database (one file, no
//                        write-ahead log), made with the database's online copy
//   secret.key          and every other file of the data folder (uploads/...,
//                        client-update/...) under its path in the folder
// It opens with any tar tool: `tar -tvf FILE` lists it, `tar -xf FILE -C DIR`
// unpacks it. The database is copied first, then the files: an upload whose
// row arrived after the snapshot may be in the archive without its row
// (unused), never a row without the file it names unless that file was
// deleted while the backup ran.
#include <cstdint>
#include <filesystem>

#include "core/error.h"

namespace backup {

inline constexpr const char* kManifestName = "tavrin-backup.json";
inline constexpr const char* kDatabaseName = "portal.db";

struct BackupSummary {
    int64_t files = 0;  // entries in the archive, the database and the manifest included
    int64_t bytes = 0;  // their total size
    int64_t schemaVersion = 0;
};

// Writes the backup of `dataDir` to `out`, which must not exist yet (it is
// written beside itself and renamed when complete).
core::Result<BackupSummary> createBackup(const std::filesystem::path& dataDir, const std::filesystem::path& out);

// Unpacks backup `from` into `dataDir`, which must be absent or empty, and
// checks the database's integrity. On failure the folder is left empty.
core::Result<BackupSummary> restoreBackup(const std::filesystem::path& from, const std::filesystem::path& dataDir);

}  // namespace backup
