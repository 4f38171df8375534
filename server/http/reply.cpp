/*
 * Builds the replies that handlers return; the fixed refusals all go through fail(), so they share
 * one body shape.
 */
#include "server/http/reply.h"

namespace portal {

Reply ok(core::Json body) {
    // A body that is not an object is discarded, so that the key below can be set.
    if (!body.is_object()) body = core::Json::object();
    body["success"] = true;
    return Reply{200, std::move(body)};
}

Reply fail(int status, std::string message) {
    return Reply{status, core::Json{{"success", false}, {"message", std::move(message)}}};
}

Reply badJson() { return fail(400, "Dữ liệu gửi lên không hợp lệ"); }

Reply invalidField(const std::string& key) { return fail(400, "Giá trị không hợp lệ: " + key); }

Reply notFound(std::string what) { return fail(404, "Không tìm thấy " + what); }

Reply serverError() { return fail(500, "Lỗi hệ thống, vui lòng thử lại sau"); }

}  // namespace portal
