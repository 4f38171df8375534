#include "server/demo/demo_world.h"

#include "server/demo/demo_accounts.h"

namespace demo {

core::Result<std::string> createDemoWorld(portal::Services& s) {
    auto notice = createDemoAccounts(s);
    if (!notice) return notice.error();
    return *notice;
}

}  // namespace demo
