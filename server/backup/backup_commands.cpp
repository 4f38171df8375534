/*
 * Turns the words of a backup or restore command line into one call of the archive functions and
 * an exit status. Options are checked completely before any file is touched; mistakes there print
 * the usage and give 2, while a failed operation gives 1.
 */
#include "server/backup/backup_commands.h"

#include <iostream>
#include <map>
#include <optional>

#include "server/backup/backup_archive.h"

namespace backup {

namespace {

int usage(const std::string& why) {
    std::cerr << "tavrin-portal: " << why << "\n"
              << "usage: tavrin-portal backup --data DIR --out FILE\n"
              << "       tavrin-portal restore --from FILE --data DIR\n";
    return 2;
}

// "--name value" pairs, each of `names` exactly once.
std::optional<std::map<std::string, std::string>> options(const std::vector<std::string>& args,
                                                          std::initializer_list<const char*> names,
                                                          std::string& why) {
    std::map<std::string, std::string> out;
    // Walks in steps of two, name then value. A value is taken as it stands, even if it starts
    // with "--".
    for (size_t i = 0; i < args.size(); i += 2) {
        bool known = false;
        for (const char* n : names) known = known || args[i] == n;
        if (!known) {
            why = "unknown option " + args[i];
            return std::nullopt;
        }
        // With {"--data", "d", "--out"} the third word sits at i = 2 and i + 1 equals the size, so
        // the value is missing.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            why = args[i] + " needs a value";
            return std::nullopt;
        }
        // emplace keeps the first value and answers false for a repeated name, so a second one is
        // never silently preferred.
        if (!out.emplace(args[i], args[i + 1]).second) {
            why = args[i] + " given twice";
            return std::nullopt;
        }
    }
    // Unknown and repeated names are already ruled out, so only absent ones remain to be found.
    for (const char* n : names)
        if (!out.count(n)) {
            why = std::string(n) + " is required";
            return std::nullopt;
        }
    return out;
}

int report(const char* verb, const std::string& where, const core::Result<BackupSummary>& r) {
    if (!r) {
        std::cerr << "tavrin-portal: " << verb << ": " << r.error().text() << "\n";
        return 1;
    }
    std::cout << "tavrin-portal: " << verb << " " << where << ": " << r->files << " files, " << r->bytes
              << " bytes, schema version " << r->schemaVersion << "\n";
    return 0;
}

}  // namespace

// Must list the same words as the branches in runBackupCommand.
bool isBackupCommand(const std::string& command) { return command == "backup" || command == "restore"; }

int runBackupCommand(const std::string& command, const std::vector<std::string>& args) {
    std::string why;
    if (command == "backup") {
        auto o = options(args, {"--data", "--out"}, why);
        if (!o) return usage(why);
        return report("backup", o->at("--out"), createBackup(o->at("--data"), o->at("--out")));
    }
    if (command == "restore") {
        auto o = options(args, {"--from", "--data"}, why);
        if (!o) return usage(why);
        return report("restore", o->at("--data"), restoreBackup(o->at("--from"), o->at("--data")));
    }
    return usage("unknown command " + command);
}

}  // namespace backup
