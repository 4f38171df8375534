#include "core/http_client.h"

#include "core/text.h"

namespace core {

std::string HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (iequals(key, name)) return value;
    return {};
}

}  // namespace core
