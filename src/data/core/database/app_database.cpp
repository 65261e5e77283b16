#include "data/core/database/app_database.h"

#include "data/core/database/app_database_schema.h"

#include <QDir>
#include <QMetaObject>

#include <sqlite3.h>

#include <string>

namespace {

int storedVersion(SQLite::Database &db)
{
    return db.execAndGet("PRAGMA user_version").getInt();
}

// Brings the file to the current version. The steps and the version write share one exclusive
// transaction, so any failure leaves the file with its old version and content.
void migrate(SQLite::Database &db)
{
    if (storedVersion(db) == AppDatabase::schemaVersion)
        return;
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::EXCLUSIVE);
    // Read again under the lock: another process may have moved the file on in between.
    const int stored = storedVersion(db);
    if (stored == 0)
        AppDatabaseSchema::create(db);
    else if (stored < AppDatabase::schemaVersion)
        AppDatabaseSchema::upgrade(db, stored);
    // A newer file keeps its tables as they are: there is no downgrade step.
    if (stored != AppDatabase::schemaVersion)
        db.exec("PRAGMA user_version = " + std::to_string(AppDatabase::schemaVersion));
    transaction.commit();
}

std::string openFailure(const QString &filePath, const QString &reason)
{
    return QString(QStringLiteral("Cannot open the database ") + filePath + QStringLiteral(": ") + reason)
        .toStdString();
}

std::unique_ptr<SQLite::Database> openFile(const QString &directory, const QString &filePath)
{
    if (!QDir().mkpath(directory)) {
        throw SQLite::Exception(openFailure(filePath, QStringLiteral("cannot create the folder ") + directory),
                                SQLITE_CANTOPEN);
    }
    try {
        auto db = std::make_unique<SQLite::Database>(filePath.toStdString(),
                                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        migrate(*db);
        return db;
    } catch (const SQLite::Exception &error) {
        // The half-opened connection is closed on the way out; the next request starts afresh.
        throw SQLite::Exception(openFailure(filePath, QString::fromUtf8(error.what())), error.getErrorCode());
    }
}

} // namespace

QString AppDatabase::fileName()
{
    return QStringLiteral("dulo_pos.db");
}

AppDatabase::AppDatabase(QString directory, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_filePath(QDir(m_directory).filePath(fileName()))
{
    m_thread.setObjectName(QStringLiteral("database"));
    m_threadContext = new QObject;
    m_threadContext->moveToThread(&m_thread);
    m_thread.start();
}

AppDatabase::~AppDatabase()
{
    // Queued behind every job already posted, so those still run and report before the connection closes.
    post([this] {
        m_connection.reset();
        m_thread.quit();
    });
    m_thread.wait();
    delete m_threadContext;
}

QCoro::Task<> AppDatabase::open()
{
    return run([](SQLite::Database &) {});
}

void AppDatabase::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_threadContext, std::move(job), Qt::QueuedConnection);
}

SQLite::Database &AppDatabase::connection()
{
    if (!m_connection)
        m_connection = openFile(m_directory, m_filePath);
    return *m_connection;
}
