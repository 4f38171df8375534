#include "launcher/app_config.h"

namespace launcher {

const std::array<AppConfigField, kAppConfigFieldCount> kAppConfigFields = {{
    {"apiBaseUrl", &AppConfig::APIBaseURL},
    {"appTitle", &AppConfig::AppTitle},
    {"appTrayTitle", &AppConfig::AppTrayTitle},
    {"clientSelfUpdateFileName", &AppConfig::ClientSelfUpdateFileName},
    {"gameDownloadUrl", &AppConfig::GameDownloadURL},
    {"gamePatchDownloadUrl", &AppConfig::GamePatchDownloadURL},
    {"tavrinEnabled", &AppConfig::TavrinEnabled},
    {"showDownloadOptions", &AppConfig::ShowDownloadOptions},
    {"gameUpdateHost", &AppConfig::GameUpdateHost},
    {"gameUpdateHashFiles", &AppConfig::GameUpdateHashFiles},
    {"gameExtractPassword", &AppConfig::GameExtractPassword},
    {"gameExeName", &AppConfig::GameExeName},
    {"gameDirName", &AppConfig::GameDirName},
    {"gameClientRootLaunchEnabled", &AppConfig::GameClientRootLaunchEnabled},
    {"gameClientRootLaunchFileName", &AppConfig::GameClientRootLaunchFileName},
    {"gameAutoPath", &AppConfig::GameAutoPath},
    {"gameSettingsFileName", &AppConfig::GameSettingsFileName},
    {"gameResolution800", &AppConfig::GameResolution800},
    {"gameResolution1024", &AppConfig::GameResolution1024},
    {"taiGameHint", &AppConfig::TaiGameHint},
    {"gameDownloadResume", &AppConfig::GameDownloadResume},
    {"gameDownloadShowSpeed", &AppConfig::GameDownloadShowSpeed},
    {"gameUpdateMirrors", &AppConfig::GameUpdateMirrors},
    {"gameDownloadMirrors", &AppConfig::GameDownloadMirrors},
    {"gameUpdateParallel", &AppConfig::GameUpdateParallel},
    {"gameUpdateFineEdges", &AppConfig::GameUpdateFineEdges},
}};

core::Json appConfigToJson(const AppConfig& c) {
    core::Json j = core::Json::object();
    for (const auto& f : kAppConfigFields) j[f.key] = c.*(f.member);
    return j;
}

}  // namespace launcher
