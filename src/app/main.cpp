// blockyard: the game, its headless runner, and the settings store tool.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/game_app.h"
#include "app/store_tool.h"
#include "platform/system/process_heap.h"

int main(int argc, char** argv) {
  PrepareProcessHeap();
  if (argc >= 2 && std::strcmp(argv[1], "store") == 0) {
    std::string storePath;  // empty: the game's own store
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--store") == 0) {
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
          std::cerr << "blockyard: store: --store needs a file\n";
          return 2;
        }
        storePath = argv[++i];
      } else {
        args.emplace_back(argv[i]);
      }
    }
    return RunStoreTool(storePath, args, std::cout, std::cerr);
  }
  AppOptions options;
  if (auto status = ParseAppOptions(argc, argv, options)) return *status;
  GameApp app(std::move(options));
  const int status = app.Run();
  // Freeing a large world object by object takes longer than loading it did, and nothing in it
  // needs to reach the disk once the store is closed: the process's end takes it all at once.
  if (ExitMayLeaveHeap()) {
    app.CloseStore();
    std::exit(status);
  }
  return status;
}
