#include "core/json.h"

#include <string>

#include "core/text.h"

namespace core {

namespace {

// nlohmann's own document builder behind a depth count: refusing a start
// event ends the parse at once.
class DepthLimitedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit DepthLimitedBuilder(Json& root) : dom_(root, /*allow_exceptions=*/false) {}

    bool tooDeep() const { return tooDeep_; }

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
    bool string(string_t& v) { return dom_.string(v); }
    bool binary(binary_t& v) { return dom_.binary(v); }
    bool key(string_t& v) { return dom_.key(v); }
    bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t pos, const std::string& token, const nlohmann::detail::exception& e) {
        return dom_.parse_error(pos, token, e);
    }

private:
    bool enter() {
        if (++depth_ <= kMaxJsonDepth) return true;
        tooDeep_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    size_t depth_ = 0;
    bool tooDeep_ = false;
};

}  // namespace

Result<Json> parseJson(std::string_view text) {
    Json j;
    DepthLimitedBuilder builder(j);
    bool parsed = Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true);
    if (builder.tooDeep()) return Error("invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    if (!parsed) return Error("invalid JSON");
    return j;
}

void appendJsonString(std::string& out, std::string_view text) {
    // Text that needs no escape (the usual path: valid UTF-8 without quotes,
    // backslashes or control characters) is copied as it is.
    bool plain = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') plain = false;
    if (plain && isValidUtf8(text)) {
        out += '"';
        out.append(text);
        out += '"';
        return;
    }
    out += dumpJson(Json(std::string(text)));
}

}  // namespace core
