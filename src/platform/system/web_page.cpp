#include "platform/system/web_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <utility>

namespace {

std::function<void(bool)>& VisibilityHandler() {
  static std::function<void(bool)> handler;
  return handler;
}

std::function<void()>& PauseHandler() {
  static std::function<void()> handler;
  return handler;
}

// One slot for one pending pick: a second PickPageFile before the first is answered replaces its
// handler.
std::function<void(const std::string&)>& PickedFile() {
  static std::function<void(const std::string&)> received;
  return received;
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

// ListenToPage calls this only when the state changes, so a closing tab that sends both
// visibilitychange and pagehide reports hidden once.
EMSCRIPTEN_KEEPALIVE void blockyard_page_hidden(int hidden) {
  if (VisibilityHandler()) VisibilityHandler()(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void blockyard_page_pause() {
  if (PauseHandler()) PauseHandler()();
}

EMSCRIPTEN_KEEPALIVE void blockyard_page_file(const char* text, int size) {
  // Taken out first: the handler may ask for another file.
  auto received = std::exchange(PickedFile(), {});
  // The size is passed along, so zero bytes inside the file survive. The string is a copy, as the
  // page frees its buffer when this returns.
  if (received) received(std::string(text, static_cast<size_t>(size)));
}

// The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* blockyard_state_dump() {
  static std::string text;
  text = StateDump() ? StateDump()() : std::string("{}");
  return text.c_str();
}

// The answer stays in a static string because the page reads it through the pointer after this
// returns. It is read as a C string, so it would end at a zero byte.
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

EM_JS(void, ExposePause, (), {
  Module["blockyardPause"] = () => Module["_blockyard_page_pause"]();
});

// slice copies the bytes out of the heap, so the caller's text may go once this returns. The URL
// outlives the click by a minute, as the browser may still be reading from it.
EM_JS(void, DownloadText, (const char* name, const char* text, int size), {
  const bytes = HEAPU8.slice(text, text + size);
  const url = URL.createObjectURL(new Blob([bytes], {type: "application/json"}));
  const link = document.createElement("a");
  link.href = url;
  link.download = UTF8ToString(name);
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
});

// The browser opens the picker within a few seconds of the player's tap (its user activation),
// which the frame that saw the tap is.
EM_JS(void, OpenFilePicker, (), {
  const input = document.createElement("input");
  input.type = "file";
  input.accept = ".json,application/json";
  input.style.display = "none";
  input.addEventListener("change", () => {
    const file = input.files && input.files[0];
    input.remove();
    if (!file) return;
    if (file.size > 256 * 1024 * 1024) {
      // A file of exactly 268,435,456 bytes still passes. A refused file never reaches the
      // handler.
      if (Module["pageNotice"]) Module["pageNotice"](file.name + " is larger than 256 MB.", 8);
      return;
    }
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      const copy = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, copy);
      HEAPU8[copy + bytes.length] = 0;
      Module["_blockyard_page_file"](copy, bytes.length);
      _free(copy);
    }, (error) => console.error("blockyard: " + file.name + " could not be read: " + error));
  });
  document.body.appendChild(input);
  input.click();
});

EM_JS(void, ExposeStateDump, (), {
  Module["blockyardDump"] = () => UTF8ToString(Module["_blockyard_state_dump"]());
});

// The buffer is sized in UTF-8 bytes, not characters: "é" needs 2 and the closing zero, so 3.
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

// The storage's own code is in pre.js (Module.blockyardStorage), which runs before main().
EM_JS(int, RequestStorageWrite, (), { return Module["blockyardStorage"].request(); });

// 1 means written and 0 still pending; BrowserStorageWritten takes any other number as a failure.
EM_JS(int, StorageWriteResult, (int number), { return Module["blockyardStorage"].result(number); });

// A text the caller frees, or null when there is none.
EM_JS(char*, StorageText, (int error), {
  const storage = Module["blockyardStorage"];
  const text = error ? storage.error : storage.off;
  if (!text) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});

EM_JS(void, KeepStorage, (), { Module["blockyardStorage"].keep(); });

// index.html's Module.blockyardSafeArea(): the four insets in device pixels into out[0..3];
// false without it.
EM_JS(bool, SafeAreaInsets, (int* out), {
  const insets = Module["blockyardSafeArea"] ? Module["blockyardSafeArea"]() : null;
  if (!insets) return false;
  for (let side = 0; side < 4; ++side)
    HEAP32[(out >> 2) + side] = Math.max(0, Math.round(insets[side]));
  return true;
});
// clang-format on

void SetPageVisibilityHandler(const std::function<void(bool hidden)>& handler) {
  // Read before the assignment below, which would hide it. Replacing a set handler adds no second
  // set of listeners, since the existing ones look the handler up at each call.
  const bool first = !VisibilityHandler();
  VisibilityHandler() = handler;
  if (first) ListenToPage();
}

void SetPagePauseHandler(const std::function<void()>& handler) {
  PauseHandler() = handler;
  ExposePause();
}

// True means the download was handed to the browser, not that a file was saved.
bool OfferPageDownload(const std::string& name, const std::string& text) {
  DownloadText(name.c_str(), text.data(), static_cast<int>(text.size()));
  return true;
}

bool PickPageFile(const std::function<void(const std::string& text)>& received) {
  // Stored before the picker opens, so it is in place when a file arrives. It is not called when
  // the player cancels or the file cannot be read.
  PickedFile() = received;
  OpenFilePicker();
  return true;
}

void SetPageStateDump(const std::function<std::string()>& dump) {
  StateDump() = dump;
  ExposeStateDump();
}

void SetPageQuery(const std::function<std::string(const std::string&)>& answer) {
  Query() = answer;
  ExposeQuery();
}

int PersistBrowserStorage() {
  return RequestStorageWrite();
}

namespace {

// Takes over the page's allocation and frees it; no text gives an empty string.
std::string TakeStorageText(bool error) {
  char* text = StorageText(error ? 1 : 0);
  if (!text) return {};
  std::string copy(text);
  std::free(text);  // StorageText's _malloc
  return copy;
}

}  // namespace

BrowserWrite BrowserStorageWritten(int number, std::string* error) {
  // 0 stands for no write to wait for, which is also what the native PersistBrowserStorage
  // returns.
  if (number == 0) return BrowserWrite::Written;
  switch (StorageWriteResult(number)) {
    case 1:
      return BrowserWrite::Written;
    case 0:
      return BrowserWrite::Pending;
    default:
      if (error) *error = "the browser's storage was not written: " + TakeStorageText(true);
      return BrowserWrite::Failed;
  }
}

std::string BrowserStorageProblem() {
  return TakeStorageText(false);
}

void KeepBrowserStorage() {
  KeepStorage();
}

std::optional<std::array<int, 4>> PageSafeArea() {
  // The page fills this as four adjacent 32-bit ints, rounded and never negative: 20.6 becomes 21,
  // -3 becomes 0.
  std::array<int, 4> out{};
  if (!SafeAreaInsets(out.data())) return std::nullopt;
  return out;
}

#else

void SetPageVisibilityHandler(const std::function<void(bool hidden)>& /*handler*/) {}
void SetPagePauseHandler(const std::function<void()>& /*handler*/) {}
// False tells the caller that no page took the text.
bool OfferPageDownload(const std::string& /*name*/, const std::string& /*text*/) {
  return false;
}
bool PickPageFile(const std::function<void(const std::string& text)>& /*received*/) {
  return false;
}
void SetPageStateDump(const std::function<std::string()>& /*dump*/) {}
void SetPageQuery(const std::function<std::string(const std::string&)>& /*answer*/) {}
int PersistBrowserStorage() {
  return 0;
}
// With no browser storage to wait for, a write counts as finished at once, so callers need no
// separate native path.
BrowserWrite BrowserStorageWritten(int /*number*/, std::string* /*error*/) {
  return BrowserWrite::Written;
}
std::string BrowserStorageProblem() {
  return {};
}
void KeepBrowserStorage() {}
std::optional<std::array<int, 4>> PageSafeArea() {
  return std::nullopt;
}

#endif
