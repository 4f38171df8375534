/*
 * Connects route handlers to the HTTP server. Router::add wraps a handler in a function that
 * builds a Ctx, checks the token, runs the handler and sends its Reply as JSON; rawGet registers
 * its handler without any of these steps. Ctx gives handlers their view of the request, and its
 * `who` is filled only once authentication has succeeded, so it stays empty on public routes.
 */
#include "server/http/router.h"

#include <httplib.h>

#include <iostream>

#include "core/text.h"

namespace portal {

core::Result<core::Json> Ctx::json() const {
    auto j = core::parseJson(req.body);
    if (!j) return j.error();
    if (!j->is_object()) return core::Error("not an object");
    return j;
}

std::string Ctx::param(size_t i) const {
    // Entry 0 is the whole matched path, which is why captures count from 1. An index past the
    // last one gives an empty string.
    if (i >= req.matches.size()) return "";
    return req.matches[i].str();
}

std::optional<std::string> Ctx::query(const std::string& name) const {
    // Keeps an absent parameter (nullopt) apart from one sent empty, as in "?q=".
    if (!req.has_param(name.c_str())) return std::nullopt;
    return req.get_param_value(name.c_str());
}

std::string Ctx::header(const std::string& name) const { return req.get_header_value(name.c_str()); }

std::string Ctx::bearerToken() const {
    std::string h = core::trim(header("Authorization"));
    // "bearer " is seven characters and matches in any case: "Bearer abc" gives "abc".
    if (h.size() > 7 && core::iequals(h.substr(0, 7), "bearer ")) return core::trim(h.substr(7));
    return "";
}

std::string Ctx::actor() const { return who ? who->name : "system"; }

namespace {

void send(httplib::Response& res, const Reply& r) {
    res.status = r.status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(core::dumpJson(r.body), "application/json; charset=utf-8");
}

std::optional<Reply> authenticate(Ctx& c, Access access, const TokenResolver& resolve) {
    if (access == Access::Public) return std::nullopt;
    std::string token = c.bearerToken();
    auto who = token.empty() ? std::nullopt : resolve(token);
    // 401 means there is no live token; the 403s below mean a live token of the other kind. An
    // admin token does not open player routes either.
    if (!who) return fail(401, "Phiên đăng nhập đã hết hạn, vui lòng đăng nhập lại");
    bool wantAdmin = access == Access::Admin;
    if (wantAdmin && who->kind != Principal::Kind::Admin)
        return fail(403, "Chức năng này chỉ dành cho quản trị viên.");
    if (!wantAdmin && who->kind != Principal::Kind::Player)
        return fail(403, "Vui lòng đăng nhập bằng tài khoản người chơi");
    c.who = std::move(who);
    return std::nullopt;
}

}  // namespace

void Router::rawGet(const std::string& pattern,
                    std::function<void(const httplib::Request&, httplib::Response&)> h) {
    server_.Get(root_ + pattern, std::move(h));
}

void Router::add(const char* method, const std::string& pattern, Access access, Handler h) {
    // The resolvers are captured by copy, so a registered route does not refer back to this
    // Router.
    auto wrapped = [access, h = std::move(h), resolve = resolve_, address = clientAddress_](
                       const httplib::Request& req, httplib::Response& res) {
        Ctx c(req, address(req));
        try {
            if (auto refused = authenticate(c, access, resolve)) return send(res, *refused);
            send(res, h(c));
        } catch (const std::exception& e) {
            std::cerr << "tavrin-portal: " << req.method << " " << req.path << ": " << e.what() << "\n";
            send(res, serverError());
        }
    };
    std::string full = root_ + pattern;
    std::string m = method;
    if (m == "GET") server_.Get(full, wrapped);
    else if (m == "POST") server_.Post(full, wrapped);
    else if (m == "PUT") server_.Put(full, wrapped);
    else if (m == "PATCH") server_.Patch(full, wrapped);
    else server_.Delete(full, wrapped);
}

}  // namespace portal
