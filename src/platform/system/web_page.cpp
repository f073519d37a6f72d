#include "platform/system/web_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {

std::function<void(bool)>& VisibilityHandler() {
  static std::function<void(bool)> handler;
  return handler;
}

std::function<std::string()>& StateDump() {
  static std::function<std::string()> dump;
  return dump;
}

std::function<std::string(const std::string&)>& Query() {
  static std::function<std::string(const std::string&)> answer;
  return answer;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void blockyard_page_hidden(int hidden) {
  if (VisibilityHandler()) VisibilityHandler()(hidden != 0);
}

// The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* blockyard_state_dump() {
  static std::string text;
  text = StateDump() ? StateDump()() : std::string("{}");
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* blockyard_query(const char* question) {
  static std::string text;
  text = Query() ? Query()(question) : std::string();
  return text.c_str();
}

}  // extern "C"

// clang-format off
EM_JS(void, ListenToPage, (), {
  // visibilitychange covers another tab or app coming in front; pagehide a closing or reloading
  // tab, where some browsers send no visibilitychange.
  let hidden = false;
  const tell = (h) => {
    if (h === hidden) return;
    hidden = h;
    Module["_blockyard_page_hidden"](h ? 1 : 0);
  };
  document.addEventListener("visibilitychange", () => tell(document.visibilityState === "hidden"));
  window.addEventListener("pagehide", () => tell(true));
  window.addEventListener("pageshow", () => tell(document.visibilityState === "hidden"));
});

EM_JS(void, ExposeStateDump, (), {
  Module["blockyardDump"] = () => UTF8ToString(Module["_blockyard_state_dump"]());
});

EM_JS(void, ExposeQuery, (), {
  Module["blockyardQuery"] = (question) => {
    const size = lengthBytesUTF8(question) + 1;
    const text = _malloc(size);
    stringToUTF8(question, text, size);
    const answer = UTF8ToString(Module["_blockyard_query"](text));
    _free(text);
    return answer;
  };
});

EM_JS(void, SyncStorage, (), {
  const state = Module["blockyardStorage"] || (Module["blockyardStorage"] = {busy: false, again: false, writes: 0, failures: 0});
  if (state.busy) {
    state.again = true;
    return;
  }
  state.busy = true;
  const write = () => FS.syncfs(false, (error) => {
    if (error) {
      ++state.failures;
      console.error("blockyard: the browser storage was not written: " + error);
    } else {
      ++state.writes;
    }
    if (state.again) {
      state.again = false;
      write();
    } else {
      state.busy = false;
    }
  });
  write();
});
// clang-format on

void SetPageVisibilityHandler(const std::function<void(bool hidden)>& handler) {
  const bool first = !VisibilityHandler();
  VisibilityHandler() = handler;
  if (first) ListenToPage();
}

void SetPageStateDump(const std::function<std::string()>& dump) {
  StateDump() = dump;
  ExposeStateDump();
}

void SetPageQuery(const std::function<std::string(const std::string&)>& answer) {
  Query() = answer;
  ExposeQuery();
}

void PersistBrowserStorage() {
  SyncStorage();
}

#else

void SetPageVisibilityHandler(const std::function<void(bool hidden)>& /*handler*/) {}
void SetPageStateDump(const std::function<std::string()>& /*dump*/) {}
void SetPageQuery(const std::function<std::string(const std::string&)>& /*answer*/) {}
void PersistBrowserStorage() {}

#endif
