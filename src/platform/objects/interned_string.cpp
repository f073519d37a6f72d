#include "platform/objects/interned_string.h"

#include <mutex>
#include <ostream>
#include <unordered_set>

namespace {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Table {
  std::mutex lock;  // names are given on the main thread, but nothing stops a worker from asking
  // Node-based: an entry never moves, so the pointers handed out hold while the table grows.
  std::unordered_set<std::string, TextHash, std::equal_to<>> texts;
};

// Never destroyed: objects that outlive static destruction (a leaked engine at exit) still read.
Table& TheTable() {
  static auto* table = new Table;
  return *table;
}

}  // namespace

const std::string& InternedString::Empty() {
  static const std::string& empty = Intern({});
  return empty;
}

const std::string& InternedString::Intern(std::string_view text) {
  Table& table = TheTable();
  const std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.texts.find(text);
  if (found == table.texts.end()) found = table.texts.emplace(text).first;
  return *found;
}

InternedString& InternedString::operator+=(std::string_view more) {
  return *this = *this + more;
}

std::ostream& operator<<(std::ostream& out, const InternedString& text) {
  return out << text.str();
}
