#pragma once
// `page` (from 1) and `limit` query parameters shared by the list endpoints.
#include <cstdint>
#include <optional>

#include "server/http/reply.h"
#include "server/http/router.h"

namespace portal {

struct Paging {
    int64_t page = 1;
    int64_t limit = 20;
    int64_t offset() const { return (page - 1) * limit; }
};

// Missing values take the defaults; text that is not a whole number, a page
// below 1 or a limit outside [1, maxLimit] is a 400 reply.
std::optional<Reply> readPaging(const Ctx& c, Paging& out, int64_t maxLimit);

}  // namespace portal
