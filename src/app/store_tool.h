#pragma once
// `blockyard store [--store FILE] list | get KEY | set KEY int|float|text VALUE | delete KEY |
//  clear | export FILE | import FILE`: the settings store from outside the game.
#include <iosfwd>
#include <string>
#include <vector>

// Runs the tool on the words after "store" on the store at `storePath` (empty: the game's own);
// returns the exit status.
int RunStoreTool(const std::string& storePath, const std::vector<std::string>& args,
                 std::ostream& out, std::ostream& err);
