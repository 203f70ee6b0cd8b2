/*
 * Carries one SQLite statement through preparing, binding, stepping and reading its columns. A
 * failed prepare or bind is kept in a flag instead of being returned, so binds can be chained and
 * the next step or run answers false. Columns are to be read after step answers true and before
 * the next step or reset.
 */
#include "platform/stores/SqliteStatement.h"

#include <sqlite3.h>

namespace velora::platform::stores {

SqliteStatement::SqliteStatement(sqlite3* database, std::string_view sql) {
    // The length is passed along, so the text needs no terminating zero. SQLite compiles just the
    // first statement in it.
    if (sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        failed_ = true;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go
    // before the statement runs.
    if (statement_ &&
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::bindOptional(int index, const std::optional<std::string>& text) {
    return text ? bind(index, std::string_view(*text)) : bindNull(index);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t number) {
    if (statement_ && sqlite3_bind_int64(statement_, index, number) != SQLITE_OK) failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double number) {
    if (statement_ && sqlite3_bind_double(statement_, index, number) != SQLITE_OK) failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const Bytes& blob) {
    if (statement_ &&
        sqlite3_bind_blob64(statement_, index, blob.data(), blob.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        failed_ = true;
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    if (statement_ && sqlite3_bind_null(statement_, index) != SQLITE_OK) failed_ = true;
    return *this;
}

bool SqliteStatement::step() {
    // A failed bind stops the statement here; otherwise it would run with that parameter NULL or
    // still holding an earlier value.
    if (!statement_ || failed_) return false;
    int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    // Reaching the end leaves the flag alone, which is how a caller tells the last row from an
    // error.
    if (result != SQLITE_DONE) failed_ = true;
    return false;
}

bool SqliteStatement::run() {
    while (step()) {
    }
    return !failed_;
}

void SqliteStatement::reset() {
    // A statement that failed to prepare keeps its failed flag, as a reset cannot mend it.
    if (!statement_) return;
    sqlite3_reset(statement_);
    // sqlite3_reset keeps the bound values, so without this a parameter not bound again would
    // carry over into the next run.
    sqlite3_clear_bindings(statement_);
    failed_ = false;
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::optional<std::string> SqliteStatement::text(int column) const {
    if (isNull(column)) return std::nullopt;
    // The text is fetched before its byte count, because fetching may convert the value and change
    // its length. Using the count keeps zero bytes inside the text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double SqliteStatement::real(int column) const { return sqlite3_column_double(statement_, column); }

Bytes SqliteStatement::blob(int column) const {
    // SQLite gives a null pointer for NULL and for a zero-length blob alike; both come out empty,
    // and isNull tells them apart.
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    return bytes ? Bytes(bytes, bytes + sqlite3_column_bytes(statement_, column)) : Bytes{};
}

}  // namespace velora::platform::stores
