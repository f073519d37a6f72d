#include "app/store_tool.h"

#include <fstream>
#include <optional>
#include <ostream>

#include "app/data_paths.h"
#include "platform/store/file_write.h"
#include "platform/store/number_text.h"
#include "platform/store/settings_store.h"

namespace {

std::string ValueText(const StoreValue& v) {
  switch (v.type) {
    case StoreType::Int:
      return FormatInt(v.i);
    case StoreType::Float:
      return FormatFloat(v.f);
    case StoreType::Text:
      return v.text;
  }
  return {};
}

int Usage(std::ostream& err) {
  err << "usage: blockyard store [--store FILE] list | get KEY | set KEY int|float|text VALUE |"
         " delete KEY | clear | export FILE | import FILE\n";
  return 2;
}

// The whole file, or none when it cannot be read or holds more than `limit` bytes (a device such
// as /dev/zero never ends).
std::optional<std::string> ReadAtMost(const std::string& path, size_t limit, bool* tooLarge) {
  *tooLarge = false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text;
  char chunk[65536];
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(file.gcount()));
    if (text.size() > limit) {
      *tooLarge = true;
      return std::nullopt;
    }
  }
  if (file.bad()) return std::nullopt;
  return text;
}

}  // namespace

int RunStoreTool(const std::string& storePath, const std::vector<std::string>& args,
                 std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err);
  std::string message;
  // Without --store, the game's own store, whose folder is made when missing.
  auto store = storePath.empty() ? SettingsStore::Open(DefaultStorePath(), &message,
                                                       SettingsStore::Folder::Create)
                                 : SettingsStore::Open(storePath, &message);
  if (!message.empty()) err << message << "\n";
  if (!store) return 1;
  const std::string& verb = args[0];
  const size_t n = args.size();
  if (verb == "list" && n == 1) {
    for (const auto& [key, value] : store->List()) {
      out << key << "\t" << StoreTypeName(value.type) << "\t" << ValueText(value) << "\n";
    }
    return 0;
  }
  if (verb == "get" && n == 2) {
    auto v = store->Get(args[1]);
    if (!v) {
      err << "no key '" << args[1] << "' in " << storePath << "\n";
      return 1;
    }
    out << ValueText(*v) << "\n";
    return 0;
  }
  if (verb == "set" && n == 4) {
    const std::string& key = args[1];
    const std::string& type = args[2];
    const std::string& value = args[3];
    bool ok = false;
    if (type == "int") {
      auto i = ParseInt(value);
      if (!i) {
        err << "'" << value << "' is not a 32-bit whole number\n";
        return 1;
      }
      ok = store->SetInt(key, *i);
    } else if (type == "float") {
      auto f = ParseFloat(value);
      if (!f) {
        err << "'" << value << "' is not a number\n";
        return 1;
      }
      ok = store->SetFloat(key, *f);
    } else if (type == "text") {
      ok = store->SetString(key, value);
    } else {
      err << "unknown type '" << type << "': use int, float or text\n";
      return 1;
    }
    if (!ok) {
      err << "could not write " << storePath << "\n";
      return 1;
    }
    return 0;
  }
  if (verb == "delete" && n == 2) return store->DeleteKey(args[1]) ? 0 : 1;
  if (verb == "clear" && n == 1) return store->DeleteAll() ? 0 : 1;
  if (verb == "export" && n == 2) {
    // Writing the backup over the store (or its journal) would destroy what it backs up.
    const std::string& live = store->path();
    for (const std::string& own : {live, live + "-wal", live + "-shm"}) {
      if (SameFile(args[1], own)) {
        err << "will not export onto " << args[1] << ": it is the store itself\n";
        return 1;
      }
    }
    std::string error;
    if (!WriteFileWhole(args[1], store->ExportJson(), &error)) {
      err << error << "\n";
      return 1;
    }
    return 0;
  }
  if (verb == "import" && n == 2) {
    constexpr size_t kLargestImport = size_t{256} << 20;  // far above any saved game
    bool tooLarge = false;
    const std::optional<std::string> text = ReadAtMost(args[1], kLargestImport, &tooLarge);
    if (!text) {
      err << (tooLarge ? "will not import " : "could not read ") << args[1]
          << (tooLarge ? ": it is larger than 256 MB (the store is unchanged)" : "") << "\n";
      return 1;
    }
    std::string error;
    if (!store->ImportJson(*text, &error)) {
      err << args[1] << ": " << error << " (the store is unchanged)\n";
      return 1;
    }
    return 0;
  }
  return Usage(err);
}
