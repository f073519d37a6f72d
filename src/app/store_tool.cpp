#include "app/store_tool.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>

#include "app/data_paths.h"
#include "platform/store/file_write.h"
#include "platform/store/number_text.h"
#include "platform/store/settings_store.h"
#include "platform/store/store_lock.h"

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

}  // namespace

int RunStoreTool(const std::string& storePath, const std::vector<std::string>& args,
                 std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err);
  const std::string& verb = args[0];
  const size_t n = args.size();
  // Reads see the store as its last commit left it, even while a game plays on it, and change
  // nothing; a write takes the store for itself first, so it never lands under a running game.
  const bool reads = verb == "list" || verb == "get" || verb == "export";
  SettingsStore::Request request;
  // Without --store, the game's own store, whose folder is made when missing.
  request.folder =
      storePath.empty() ? SettingsStore::Folder::Create : SettingsStore::Folder::MustExist;
  request.access = reads ? SettingsStore::Access::Read : SettingsStore::Access::Write;
  if (!reads) {
    request.holder = StoreLock::Holder::Tool;
    request.lockWait = std::chrono::seconds(1);  // another tool's write is over in a moment
  }
  const std::string path = storePath.empty() ? DefaultStorePath() : storePath;
  if (path.empty()) {
    err << "There is no home folder (HOME is not set, and the user has none): give the store with"
           " --store FILE.\n";
    return 1;
  }
  // What a killed export or save left behind, beside the store and here.
  RemoveStaleTemporaries(std::filesystem::path(path).parent_path().string());
  RemoveStaleTemporaries("");
  std::string message;
  bool held = false;
  auto store = SettingsStore::Open(path, &message, request, &held);
  if (!message.empty()) err << message << "\n";
  if (held) err << "Close the game to change the store; list, get and export read it meanwhile.\n";
  if (!store) return 1;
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
    // Writing the backup over the store (or its journal, its lock, a copy of a damaged one)
    // would destroy what it backs up.
    if (const std::string own = StoreFileAt(args[1], store->path()); !own.empty()) {
      err << "will not export onto " << args[1] << ": it is " << own << "\n";
      return 1;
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
    const std::optional<std::string> text = ReadFileAtMost(args[1], kLargestImport, &tooLarge);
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
