#pragma once
// The browser page a WebAssembly build runs in. Natively these do nothing.
#include <functional>
#include <string>

// `handler(true)` when the page is hidden (another tab or app in front, the phone's screen off, the
// tab closing or reloading), `handler(false)` when it shows again. Called at once, from the
// browser's event, since a hidden page gets no more frames; each change is told once.
void SetPageVisibilityHandler(const std::function<void(bool hidden)>& handler);

// Makes the page's Module.blockyardDump() return dump() (the state dump, for a test).
void SetPageStateDump(const std::function<std::string()>& dump);

// Makes the page's Module.blockyardQuery(text) return answer(text) (for a test: where things are).
void SetPageQuery(const std::function<std::string(const std::string&)>& answer);

// Writes the files of the browser's persistent storage (IndexedDB, mounted over the data
// folder) from memory into the browser's database, in the background. Each write is one
// database transaction, so the stored files are those of one moment; a write asked for while one
// runs is done after it.
void PersistBrowserStorage();
