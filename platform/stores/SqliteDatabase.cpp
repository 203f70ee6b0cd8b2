#include "platform/stores/SqliteDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/Format.h"

namespace velora::platform::stores {

namespace {

constexpr mode_t kPrivateFileMode = 0600;
constexpr const char* kLogSuffixes[] = {"-wal", "-shm"};
constexpr const char* kIntact = "ok";
constexpr auto kBusyRetryPause = std::chrono::milliseconds(5);

ErrorRef errorOf(sqlite3* handle, const std::string& context) {
    int code = handle ? sqlite3_extended_errcode(handle) : SQLITE_CANTOPEN;
    const char* message = handle ? sqlite3_errmsg(handle) : "cannot open";
    return Error::make(SqliteDatabase::kErrorDomain, code, format("%s: %s", context, message));
}

// SQLite gives a new file the process's default permissions; making it first
// keeps it private from the start.
void createPrivately(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
    if (fd >= 0) ::close(fd);
}

}  // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path, ErrorRef* error) {
    createPrivately(path);
    sqlite3* handle = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        if (error) *error = errorOf(handle, path);
        sqlite3_close(handle);
        return nullptr;
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(handle));
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    // A file that is not a database fails here, at its first read.
    if (!database->enterWriteAheadLogging(error) ||
        !database->execute("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", error)) {
        database->keepLogOnClose();
        return nullptr;
    }
    return database;
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::openIntact(const std::string& path, ErrorRef* error) {
    auto database = open(path, error);
    if (database && !database->checkIntegrity(error)) {
        database->keepLogOnClose();
        database.reset();
    }
    return database;
}

SqliteDatabase::Opened SqliteDatabase::openOrSetAside(const std::string& path, const char* notice, ErrorRef* error) {
    Opened opened;
    ErrorRef reason;
    opened.database = openIntact(path, &reason);
    if (!opened.database && isDamage(reason) && setAside(path)) {
        opened.damage = reason;
        opened.setAsideTo = path + DamagedFile::kSuffix;
        ConsoleLog::write(format(notice, path, opened.setAsideTo));
        opened.database = open(path, &reason);
    }
    if (!opened.database && error) *error = reason;
    return opened;
}

bool SqliteDatabase::isDamage(const ErrorRef& error) {
    if (!error || error->domain() != kErrorDomain) return false;
    const auto primary = error->code() & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool SqliteDatabase::setAside(const std::string& path) {
    const std::string aside = path + DamagedFile::kSuffix;
    if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
    // An earlier aside's logs must not pass for this one's.
    for (const char* log : kLogSuffixes) {
        std::remove((aside + log).c_str());
        std::rename((path + log).c_str(), (aside + log).c_str());
    }
    return true;
}

// Turning a new file to the log takes its lock from under other connections
// reading it, and there SQLite answers busy at once rather than wait: several
// first opens of one file at a time wait here as any other write would.
bool SqliteDatabase::enterWriteAheadLogging(ErrorRef* error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        ErrorRef refusal;
        if (execute("PRAGMA journal_mode=WAL;", &refusal)) return true;
        if ((refusal->code() & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) {
            if (error) *error = refusal;
            return false;
        }
        std::this_thread::sleep_for(kBusyRetryPause);
    }
}

// Closing copies the log into the file and deletes it: a file that failed to
// open keeps both as they were, for whoever recovers them.
void SqliteDatabase::keepLogOnClose() { sqlite3_db_config(handle_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

SqliteDatabase::~SqliteDatabase() { sqlite3_close(handle_); }

bool SqliteDatabase::execute(std::string_view sql, ErrorRef* error) {
    std::string text(sql);
    if (sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (error) *error = errorOf(handle_, "execute");
    return false;
}

bool SqliteDatabase::checkIntegrity(ErrorRef* error) {
    auto check = prepare("PRAGMA quick_check(1)");
    // A check that cannot run keeps SQLite's reason: busy or out of memory
    // is no damage, and a file that is no database says so itself.
    if (!check->step()) {
        if (error) *error = errorOf(handle_, "integrity check");
        return false;
    }
    const auto verdict = check->text(0);
    if (verdict == kIntact) return true;
    if (error) *error = Error::make(kErrorDomain, SQLITE_CORRUPT, "integrity check: " + verdict.value_or(""));
    return false;
}

std::unique_ptr<SqliteStatement> SqliteDatabase::prepare(std::string_view sql) {
    return std::make_unique<SqliteStatement>(handle_, sql);
}

bool SqliteDatabase::transaction(const std::function<bool()>& work, ErrorRef* error) {
    if (!execute("BEGIN IMMEDIATE", error)) return false;
    if (work() && execute("COMMIT", error)) return true;
    if (error && !*error) *error = errorOf(handle_, "transaction");
    execute("ROLLBACK");
    return false;
}

std::int64_t SqliteDatabase::lastInsertRowId() const { return sqlite3_last_insert_rowid(handle_); }

int SqliteDatabase::changes() const { return sqlite3_changes(handle_); }

ErrorRef SqliteDatabase::lastError() const { return errorOf(handle_, "statement"); }

bool SqliteDatabase::violatedConstraint() const { return sqlite3_errcode(handle_) == SQLITE_CONSTRAINT; }

}  // namespace velora::platform::stores
