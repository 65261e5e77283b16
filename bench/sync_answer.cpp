/*
 * Turns a sync answer body into catalog data through three decoder entry points that share one
 * assembly step. Products come from the decoded stream, and the other fields from the JSON it
 * leaves over.
 */
#include "sync_answer.h"

#include "data/core/dto/base_api_response.h"
#include "data/core/dto/sync_catalog_stream_decoder.h"

#include <exception>

namespace {

SyncCatalogData assemble(SyncCatalogStream stream)
{
    // The decoder hands its error over inside the stream, so it is raised here before the
    // remainder is parsed.
    if (stream.failure)
        std::rethrow_exception(stream.failure);
    BaseApiResponse<SyncCatalogData> envelope =
        readEnvelope(JsonRead::parse(stream.remainder)).mapData(&SyncCatalogData::fromJson);
    SyncCatalogData data = std::move(*envelope.data);
    // Done after fromJson, so the streamed products replace whatever lists the remainder produced.
    data.products.created = std::move(stream.created);
    data.products.updated = std::move(stream.updated);
    data.productFeed = std::move(stream.feed);
    return data;
}

} // namespace

SyncCatalogData decodeSyncAnswer(QByteArray body)
{
    return assemble(SyncCatalogStreamDecoder::decode(std::move(body)));
}

SyncCatalogData decodeSyncAnswerStreaming(QByteArray body)
{
    return assemble(SyncCatalogStreamDecoder::decodeStreaming(std::move(body)));
}

SyncCatalogData startSyncAnswer(QByteArray body)
{
    return assemble(SyncCatalogStreamDecoder::start(std::move(body)));
}
