/*
 * Reads the paging parameters into a Paging and stops at the first bad one, which the reply names.
 */
#include "server/http/paging.h"

#include "core/text.h"
#include "server/http/fields.h"

namespace portal {

std::optional<Reply> readPaging(const Ctx& c, Paging& out, int64_t maxLimit) {
    auto read = [&](const char* name, int64_t& target, int64_t min, int64_t max) -> bool {
        auto v = c.query(name);
        if (!v || core::isBlank(*v)) return true;
        auto n = parseInteger(*v);
        if (!n || *n < min || *n > max) return false;
        target = *n;
        return true;
    };
    // The cap bounds offset(): with a limit of 100, page 1,000,000 gives 99,999,900, far inside
    // int64_t.
    if (!read("page", out.page, 1, 1'000'000)) return invalidField("page");
    if (!read("limit", out.limit, 1, maxLimit)) return invalidField("limit");
    return std::nullopt;
}

}  // namespace portal
