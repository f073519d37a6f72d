// The floor under bench/process_load.py: a process that links SDL and SQLite, starts SDL, opens
// the store as the game does (write-ahead log, synchronous=NORMAL) and reads every row of its
// settings table into memory, then splits the world text into its records and exits. What a whole
// game process loading the same store costs beyond this is the game's own work.
//     bare_process_load STORE
#include <SDL.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_process_load STORE\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                   nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", argv[1], sqlite3_errmsg(db));
    return 1;
  }
  sqlite3_stmt* stmt = nullptr;
  std::vector<std::pair<std::string, std::string>> rows;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", argv[1], sqlite3_errmsg(db));
    return 1;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    rows.emplace_back(key ? key : "", value ? value : "");
  }
  sqlite3_finalize(stmt);
  // The world's records, as views of its text: "code|x|y[|fourth]" separated by '/'.
  std::size_t records = 0;
  for (const auto& [key, value] : rows) {
    if (key != "saveData") continue;
    std::size_t start = 0;
    while (start < value.size()) {
      std::size_t end = value.find('/', start);
      if (end == std::string::npos) end = value.size();
      records += end > start;
      start = end + 1;
    }
  }
  std::printf("%zu rows, %zu world records\n", rows.size(), records);
  sqlite3_close(db);
  SDL_Quit();
  return 0;
}
