/*
 * Holds one connection and four prepared statements for its lifetime, so Write only has to bind
 * and step them. The constructor opens the file, creates the table and prepares the statements;
 * Write then runs begin, optional clear, one upsert per row and commit. SQLite results go through
 * Ok, which on failure marks the benchmark skipped and clears the flag that Write checks first.
 */
#pragma once
// The settings table written by bare SQLite, as the store lays it out (WAL, synchronous=NORMAL):
// what a save's rows cost without the game, for the save benchmarks to compare against.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/store/settings_store.h"

class BareSettingsDb {
 public:
  // Opens (or creates) the database at `path`; a failure skips the benchmark with its message.
  BareSettingsDb(const std::string& path, benchmark::State& state) : state_(state) {
    // The chain stops at the first failure. The table has to exist before the DELETE and INSERT
    // are prepared, because preparing resolves table names.
    ok_ =
        Ok(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr)) &&
        Ok(sqlite3_exec(db_,
                        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                        "CREATE TABLE IF NOT EXISTS settings (key TEXT NOT NULL PRIMARY KEY, "
                        "type TEXT NOT NULL CHECK (type IN ('int', 'float', 'text')), "
                        "value NOT NULL)",
                        nullptr, nullptr, nullptr)) &&
        Prepare("BEGIN IMMEDIATE", &begin_) && Prepare("DELETE FROM settings", &clear_) &&
        Prepare("COMMIT", &commit_) &&
        Prepare("INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)", &upsert_);
  }
  ~BareSettingsDb() {
    // Statements go before the connection, which sqlite3_close refuses to close while any remain.
    // Finalizing null does nothing, so a half-finished constructor is covered.
    for (sqlite3_stmt* s : {begin_, clear_, commit_, upsert_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  BareSettingsDb(const BareSettingsDb&) = delete;
  BareSettingsDb& operator=(const BareSettingsDb&) = delete;

  bool ok() const { return ok_; }

  // One transaction writing every (key, value) of `rows`, after clearing the table when asked.
  template <class Rows, class KeyOf, class ValueOf>
  bool Write(const Rows& rows, bool clearFirst, KeyOf keyOf, ValueOf valueOf) {
    if (!ok_ || !Step(begin_) || (clearFirst && !Step(clear_))) return false;
    for (const auto& row : rows) {
      const std::string_view key = keyOf(row);
      const StoreValue& value = valueOf(row);
      // SQLITE_STATIC makes no copy, so the bytes behind keyOf's view must live until this row's
      // Step.
      sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_text(upsert_, 2, StoreTypeName(value.type), -1, SQLITE_STATIC);
      // The value column declares no type, so each value keeps the storage class bound here.
      switch (value.type) {
        case StoreType::Int:
          sqlite3_bind_int64(upsert_, 3, value.i);
          break;
        case StoreType::Float:
          sqlite3_bind_double(upsert_, 3, value.f);
          break;
        case StoreType::Text:
          sqlite3_bind_text64(upsert_, 3, value.text.data(), value.text.size(), SQLITE_STATIC,
                              SQLITE_UTF8);
          break;
      }
      if (!Step(upsert_)) return false;
    }
    return Step(commit_);
  }

 private:
  bool Ok(int rc) {
    // A successful step gives DONE or ROW, while open, exec and prepare give OK.
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    state_.SkipWithError(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    ok_ = false;
    return false;
  }
  bool Prepare(const char* sql, sqlite3_stmt** out) {
    return Ok(sqlite3_prepare_v2(db_, sql, -1, out, nullptr));
  }
  bool Step(sqlite3_stmt* s) {
    const bool done = Ok(sqlite3_step(s));
    // Reset readies the statement for its next run and keeps its bindings, which the next row
    // overwrites.
    sqlite3_reset(s);
    return done;
  }

  benchmark::State& state_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  bool ok_ = false;
};
