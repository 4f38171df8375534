#pragma once
// Answers GET and HEAD for "/uploads/...": the stored file streamed from disk
// (never held in memory whole, so large game files cost no memory), with
// Accept-Ranges, ETag and Last-Modified, and Range requests answered as web
// servers do: 206 with Content-Range for one range, multipart/byteranges for
// several, 416 with "Content-Range: bytes */<size>" when none is satisfiable
// (see range_request.h). If-Range is honoured: a Range whose If-Range names
// another version (ETag compared strongly, or the exact Last-Modified text)
// gets the whole file. Paths outside the store, folders and missing files
// answer 404.
#include <httplib.h>

#include "server/media/upload_store.h"

namespace media {

void serveUpload(const UploadStore& store, const httplib::Request& req, httplib::Response& res);

}  // namespace media
