#include "data/core/database/app_database.h"

#include "data/core/database/app_database_schema.h"
#include "data/core/database/owner_only_files.h"

#include "core/logging/log_categories.h"

#include <QDir>
#include <QMetaObject>

#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <string>

namespace {

int storedSchemaVersion(SQLite::Database &db)
{
    return db.execAndGet("PRAGMA user_version").getInt();
}

// Brings the file to the current version. The steps and the version write share one exclusive
// transaction, so any failure leaves the file with its old version and content.
void migrate(SQLite::Database &db)
{
    if (storedSchemaVersion(db) == AppDatabase::schemaVersion)
        return;
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::EXCLUSIVE);
    // Read again under the lock: another process may have moved the file on in between.
    const int stored = storedSchemaVersion(db);
    if (stored == 0)
        AppDatabaseSchema::create(db);
    else if (stored < AppDatabase::schemaVersion)
        AppDatabaseSchema::upgrade(db, stored);
    // A newer file keeps its tables as they are: there is no downgrade step.
    if (stored != AppDatabase::schemaVersion)
        db.exec("PRAGMA user_version = " + std::to_string(AppDatabase::schemaVersion));
    transaction.commit();
}

// The folder lock allows one running till per database, so a row still "in flight" when the file is
// opened belongs to a process that is gone: whether its send arrived is unknown, and the upload under
// the same key settles that.
void releaseOrdersInFlight(SQLite::Database &db)
{
    // A newer file kept as it is may lack the column; it then has no rows in flight either.
    SQLite::Statement column(db, "SELECT 1 FROM pragma_table_info('pending_orders') WHERE name = 'state'");
    if (!column.executeStep())
        return;
    const int released = db.exec("UPDATE pending_orders SET state = 'queued' WHERE state = 'in_flight'");
    if (released > 0)
        qCWarning(lcOrders) << released << "orders sent when the till stopped are queued for upload";
    // Printing owed by that process is now nobody's until the cashier is asked.
    SQLite::Statement prints(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'order_prints'");
    if (!prints.executeStep())
        return;
    const int missed = db.exec("UPDATE order_prints SET state = 'missed' WHERE state = 'pending'");
    if (missed > 0)
        qCWarning(lcOrders) << missed << "orders taken when the till stopped were never printed";
}

std::string openFailure(const QString &filePath, const QString &reason)
{
    return QString(QStringLiteral("Cannot open the database ") + filePath + QStringLiteral(": ") + reason)
        .toStdString();
}

// The file and its journals hold every order and e-invoice of the till. SQLite gives the journals
// the mode of the database file, so the file is restricted before anything is read or written.
void restrictFiles(const QString &filePath)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        OwnerOnlyFiles::restrictFile(filePath + suffix);
}

// Write-ahead logging: a commit appends to the log instead of copying pages aside first, and
// readers never wait for the writer. With synchronous=FULL every commit is on disk before it is
// reported, as with the rollback journal. Switched once the schema is in place, so a failed upgrade
// leaves the file exactly as it was.
void useWriteAheadLog(SQLite::Database &db, const QString &filePath)
{
    try {
        const std::string mode = db.execAndGet("PRAGMA journal_mode = WAL").getString();
        if (mode != "wal")
            qCWarning(lcDb).noquote() << "database" << filePath << "stays in journal mode" << QString::fromStdString(mode);
        // The log is emptied by checkpoints but keeps its size; a large catalog sync should not leave it huge.
        db.exec("PRAGMA journal_size_limit = " + std::to_string(AppDatabase::walSizeLimitBytes));
    } catch (const SQLite::Exception &error) {
        // The rollback journal is as safe, only slower: keep going with it.
        qCWarning(lcDb).noquote() << "database" << filePath << "keeps its rollback journal:" << error.what();
    }
    // Set after the switch, which may otherwise apply the library's own default for the log.
    db.exec("PRAGMA synchronous = FULL");
}

std::unique_ptr<SQLite::Database> openFile(const QString &directory, const QString &filePath)
{
    if (!OwnerOnlyFiles::makeFolder(directory)) {
        qCWarning(lcDb).noquote() << "cannot open the database" << filePath << ": no folder" << directory;
        throw SQLite::Exception(openFailure(filePath, QStringLiteral("cannot create the folder ") + directory),
                                SQLITE_CANTOPEN);
    }
    try {
        auto db = std::make_unique<SQLite::Database>(filePath.toStdString(),
                                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        restrictFiles(filePath);
        // Another connection (a support tool, a test) may hold the write lock for a moment.
        db->setBusyTimeout(static_cast<int>(AppDatabase::busyTimeout.count()));
        migrate(*db);
        useWriteAheadLog(*db, filePath);
        releaseOrdersInFlight(*db);
        return db;
    } catch (const SQLite::Exception &error) {
        qCWarning(lcDb).noquote() << "cannot open the database" << filePath + QStringLiteral(":") << error.what();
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
