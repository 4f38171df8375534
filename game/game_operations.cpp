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

// A text argument: texts as they are, null as "", anything else as JSON.
std::string textArg(const core::Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    return core::dumpJson(v);
}

}  // namespace

void addGameOperations(const GameEnv& env, std::vector<Operation>& ops) {
    ops.push_back({"CheckInstalled", 0, [env](const core::Json&) { return core::Result<core::Json>(checkInstalled(env)); }});
    ops.push_back({"CreateUpdateManifest", 2, [env](const core::Json& args) {
                       return core::Result<core::Json>(createUpdateManifestFrom(env.gameDir(), textArg(args[0]), textArg(args[1])));
                   }});
    // Its answer can list millions of files: written as JSON text, not built
    // as a Json value.
    ops.push_back({"CheckUpdates", 0, nullptr, [env](const core::Json&) { return checkUpdates(env); }});
    ops.push_back(
        {"ApplyUpdates", 1, [env](const core::Json& args) { return applyUpdates(env, args[0]); }});
    ops.push_back(
        {"CancelUpdate", 0, [env](const core::Json&) { return core::Result<core::Json>(cancelUpdate(*env.cancel)); }});
    ops.push_back({"Launch", 1, [env](const core::Json& args) { return launch(env, args[0]); }});
    ops.push_back({"OpenAuto", 0, [env](const core::Json&) { return openAuto(env); }});
    ops.push_back({"DownloadInstall", 0, [env](const core::Json&) { return downloadInstall(env); }});
    ops.push_back({"VerifyRepair", 0, [env](const core::Json&) { return verifyRepair(env); }});
    ops.push_back({"GetDownloadCap", 0, [env](const core::Json&) { return core::Result<core::Json>(getDownloadCap(env)); }});
    ops.push_back({"SetDownloadCap", 1, [env](const core::Json& args) { return setDownloadCap(env, args[0]); }});
}

}  // namespace game
