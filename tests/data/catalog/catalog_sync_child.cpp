// Applies one catalog sync answer (a file holding the whole envelope) to the database in a folder,
// the way the app does after receiving it. Prints "applying" right before the write starts and
// "done" after it committed; the kill test stops it somewhere in between.
#include "data/core/database/app_database.h"
#include "data/core/dto/base_api_response.h"
#include "data/core/dto/sync_catalog_stream_decoder.h"
#include "data/datasources/sqlite_menu_local_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: catalog_sync_child <database folder> <answer file>\n");
        return 2;
    }
    try {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the answer file");
        // As the endpoint reads it: a large answer's products are read while the store writes them.
        SyncCatalogStream stream = SyncCatalogStreamDecoder::start(file.readAll());
        if (stream.failure)
            std::rethrow_exception(stream.failure);
        BaseApiResponse<SyncCatalogData> answer =
            readEnvelope(JsonRead::parse(stream.remainder)).mapData(&SyncCatalogData::fromJson);
        SyncCatalogData data = answer.requireData();
        data.products.created = std::move(stream.created);
        data.products.updated = std::move(stream.updated);
        data.productFeed = std::move(stream.feed);

        AppDatabase database(QString::fromLocal8Bit(argv[1]));
        SqliteSettingsLocalDataSource settings(database);
        SqliteMenuLocalDataSource store(database, settings, QString());
        test::await(database.open());
        std::fputs("applying\n", stdout);
        std::fflush(stdout);
        test::await(store.applySync(std::move(data)), std::chrono::minutes(5));
        std::fputs("done\n", stdout);
        std::fflush(stdout);
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
