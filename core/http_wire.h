#pragma once
// Rules of the HTTP exchange that every platform's HttpClient applies alike,
// so that callers see the same headers, lengths and errors on each.
#include <cstdint>
#include <string_view>

#include "core/error.h"
#include "core/http_client.h"

namespace core {

// Fails with "invalid request header <name>" for the first header that could
// not be sent as one line (a name with ":" or a line break, a value with a
// line break).
Status checkRequestHeaders(const HttpHeaders& headers);

// Adds one response header line ("Name: value", line end optional) to
// `headers`; a line that begins with a blank or tab continues the previous
// header's value. Lines without a colon are ignored.
void appendHeaderLine(HttpHeaders& headers, std::string_view line);

// Answers to HEAD, 1xx, 204 and 304 carry no body.
bool responseHasNoBody(bool headRequest, int status);

// The body length the headers announce: Content-Length when it is a plain
// non-negative number and no Transfer-Encoding applies; -1 otherwise.
int64_t announcedLength(const HttpHeaders& headers);

// Whether the client asks for a gzip-compressed answer to `request`: when
// the request says so and names no Range (ranges count the stored bytes).
bool asksForGzip(const HttpRequest& request);

// The body length a sink can count on for an answer the client decodes
// when it is content-encoded: the announced length counts the encoded
// bytes, so an encoded answer's length is unknown (-1).
int64_t decodedLength(const HttpHeaders& headers, int64_t announced);

// A body that ended before the announced length.
Error shortBodyError(int64_t received, int64_t announced);

// send() by way of stream(): the whole body collected in memory.
Result<HttpResponse> sendBuffered(HttpClient& client, const HttpRequest& request, const CancelToken& token);

}  // namespace core
