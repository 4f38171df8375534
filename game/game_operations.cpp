#include "game/game_operations.h"

#include "game/client_location.h"
#include "game/download_cap.h"
#include "game/install.h"
#include "game/launch.h"
#include "game/manifest_create.h"
#include "game/update_apply.h"
#include "game/update_check.h"
#include "game/verify_repair.h"

namespace game {

namespace {

shell::BoundResult toBound(core::Result<core::Json> r) {
    if (!r) return shell::BoundResult(r.error());
    return shell::BoundResult(std::move(*r));
}

// A text argument: texts as they are, null as "", anything else as JSON.
std::string textArg(const core::Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    return core::dumpJson(v);
}

}  // namespace

void addGameOperations(const GameEnv& env, std::vector<shell::BoundOperation>& ops) {
    ops.push_back({"CheckInstalled", 0, [env](const core::Json&) { return shell::BoundResult(checkInstalled(env)); }});
    ops.push_back({"CreateUpdateManifest", 2, [env](const core::Json& args) {
                       return shell::BoundResult(createUpdateManifestFrom(env.gameDir(), textArg(args[0]), textArg(args[1])));
                   }});
    ops.push_back({"CheckUpdates", 0, [env](const core::Json&) { return shell::BoundResult(checkUpdates(env)); }});
    ops.push_back(
        {"ApplyUpdates", 1, [env](const core::Json& args) { return toBound(applyUpdates(env, args[0])); }});
    ops.push_back(
        {"CancelUpdate", 0, [env](const core::Json&) { return shell::BoundResult(cancelUpdate(*env.cancel)); }});
    ops.push_back({"Launch", 1, [env](const core::Json& args) { return toBound(launch(env, args[0])); }});
    ops.push_back({"OpenAuto", 0, [env](const core::Json&) { return toBound(openAuto(env)); }});
    ops.push_back({"DownloadInstall", 0, [env](const core::Json&) { return toBound(downloadInstall(env)); }});
    ops.push_back({"VerifyRepair", 0, [env](const core::Json&) { return toBound(verifyRepair(env)); }});
    ops.push_back({"GetDownloadCap", 0, [env](const core::Json&) { return shell::BoundResult(getDownloadCap(env)); }});
    ops.push_back(
        {"SetDownloadCap", 1, [env](const core::Json& args) { return toBound(setDownloadCap(env, args[0])); }});
}

}  // namespace game
