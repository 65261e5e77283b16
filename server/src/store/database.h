#pragma once

#include <SQLiteCpp/Database.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vds {

// The server's own SQLite file. Every statement is prepared with bound values.
class Database {
public:
    static constexpr int schemaVersion = 1;
    static constexpr const char *fileName = "vantro_demo_server.db";

    explicit Database(const QString &dataDir);

    SQLite::Database &db() { return *m_db; }
    QString path() const { return m_path; }

    std::optional<QString> setting(const QString &key);
    void setSetting(const QString &key, const QString &value);

    // Latest change time stored anywhere, so the change clock never goes back after a restart.
    std::int64_t latestChangeTime();

private:
    void migrate();

    QString m_path;
    std::unique_ptr<SQLite::Database> m_db;
};

}  // namespace vds
