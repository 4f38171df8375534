// SePay's transfer notification: any body, with the right API key, against
// a portal with a receiving account and an open bank order whose transfer
// content the seeds know, so matching, wrong amounts and crediting are all
// reached. Every body is answered, never with a handler's exception.
#include "fuzz/portal_rig.h"

namespace {

constexpr const char* kApiKey = "fuzz-callback-key";
constexpr const char* kAccount = "0123456789";
// The open order's transfer content (a real one is random).
constexpr const char* kContent = "TAVRINFUZZ01";

void configure(fuzz::PortalRig& rig) {
    const core::Json settings = {{"payment_bank_enabled", true},        {"payment_bank_code", "VCB"},
                                 {"payment_bank_account", kAccount},    {"payment_bank_name", "Ngân hàng Thử Nghiệm"},
                                 {"payment_bank_holder", "TAVRIN FUZZ"}, {"payment_callback_secret", kApiKey}};
    auto r = rig.send("PUT", "/api/admin/payment-settings", core::dumpJson(settings), rig.bearer(true));
    if (r.status != 200) fuzz::fail("payment settings refused: " + r.body);
    r = rig.send("POST", "/api/payment/bank/create", R"({"price":20000})", rig.bearer(false));
    if (r.status != 200) fuzz::fail("bank order refused: " + r.body);
    auto& db = rig.server().services().db;
    auto named = db.run("UPDATE transactions SET transfer_content = ? WHERE id = (SELECT MAX(id) FROM transactions)",
                        {std::string(kContent)});
    if (!named || *named != 1) fuzz::fail("could not name the open order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& rig = fuzz::PortalRig::instance();
    static const bool ready = (configure(rig), true);
    (void)ready;
    bool expired = false;
    rig.isolated([&] {
        // An open order to match against, created when the input asks for one.
        if (size > 0 && data[0] == 0xA5)
            expired = rig.send("POST", "/api/payment/bank/create", R"({"price":20000})", rig.bearer(false)).status == 401;
        auto r = rig.send("POST", "/api/payment/sepay/callback",
                          std::string(reinterpret_cast<const char*>(data), size),
                          {{"Authorization", std::string("Apikey ") + kApiKey}});
        fuzz::PortalRig::checkAnswer(r, "POST /api/payment/sepay/callback");
    });
    if (expired) rig.signIn();
    return 0;
}
