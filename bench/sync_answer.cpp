#include "sync_answer.h"

#include "data/core/dto/base_api_response.h"
#include "data/core/dto/sync_catalog_stream_decoder.h"

#include <exception>

SyncCatalogData decodeSyncAnswer(QByteArray body)
{
    SyncCatalogStream stream = SyncCatalogStreamDecoder::decode(std::move(body));
    if (stream.failure)
        std::rethrow_exception(stream.failure);
    BaseApiResponse<SyncCatalogData> envelope =
        readEnvelope(JsonRead::parse(stream.remainder)).mapData(&SyncCatalogData::fromJson);
    SyncCatalogData data = std::move(*envelope.data);
    data.products.created = std::move(stream.created);
    data.products.updated = std::move(stream.updated);
    return data;
}
