#pragma once

#include "data/core/dto/sync_catalog_stream_decoder.h"

#include <QByteArray>

#include <optional>

// Reads a catalog sync answer at parser speed. It takes only what it reads exactly as the streaming
// reader does: well-formed text whose values all have the expected types. Anything else (malformed
// or very deep text, a value of the wrong type, a number out of range) gives none, and the caller
// reads the answer with the streaming reader, which then decides and reports.
namespace SyncCatalogFastReader {

// The whole answer. `body` may grow by a few bytes of capacity (the parser reads past the end of the text).
std::optional<SyncCatalogStream> read(QByteArray &body);
// The answer checked and all but its products read; the products are read on a pool thread into the
// answer's `feed` while the caller goes on. A taken answer's `body` is emptied (the parsed document
// holds its own copy of every text); one not taken is left as it was.
std::optional<SyncCatalogStream> start(QByteArray &body);

} // namespace SyncCatalogFastReader
