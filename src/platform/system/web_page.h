#pragma once
// The browser page a WebAssembly build runs in. Natively these do nothing.
#include <array>
#include <functional>
#include <optional>
#include <string>

// `handler(true)` when the page is hidden (another tab or app in front, the phone's screen off, the
// tab closing or reloading), `handler(false)` when it shows again. Called at once, from the
// browser's event, since a hidden page gets no more frames; each change is told once.
void SetPageVisibilityHandler(const std::function<void(bool hidden)>& handler);

// `handler()` when the page asks for the game to pause as its pause button would
// (Module.blockyardPause(): the page cannot be seen, as when a phone is held upright and the page
// asks to turn it).
void SetPagePauseHandler(const std::function<void()>& handler);

// Offers `text` to the player as a file download named `name` (a JSON file). False natively,
// where there is no page to offer it.
bool OfferPageDownload(const std::string& name, const std::string& text);

// Asks the player for a file through the page's file picker; `received(text)` is called with its
// contents once one is chosen and read (files over 256 MB are refused by the page), later, from
// the browser's event. False natively, where there is no picker.
bool PickPageFile(const std::function<void(const std::string& text)>& received);

// Makes the page's Module.blockyardDump() return dump() (the state dump, for a test).
void SetPageStateDump(const std::function<std::string()>& dump);

// Makes the page's Module.blockyardQuery(text) return answer(text) (for a test: where things are).
void SetPageQuery(const std::function<std::string(const std::string&)>& answer);

// Writes the files of the browser's persistent storage (IndexedDB, kept from the data folder in
// memory; platform/system/web/pre.js) into the browser's database, in the background. Each write
// is one database transaction, so the stored files are those of one moment; a write asked for
// while one runs is done after it, and a write that failed is tried again later (after 1 s, then
// twice as long each time, up to a minute), with the database opened afresh. Returns the
// write's number for BrowserStorageWritten; natively 0.
int PersistBrowserStorage();

enum class BrowserWrite { Pending, Written, Failed };
// Whether the folder as it was when write `number` was asked for has reached the browser's
// database: Pending until a write that read the folder after it has ended, then Written, or
// Failed with the reason in *error (it is still tried again). Natively, and for number 0,
// Written.
BrowserWrite BrowserStorageWritten(int number, std::string* error);

// Why the browser keeps nothing of this page (it has no IndexedDB, or its database could not be
// read when the page opened, and a save left there must not be written over); empty when it
// does, and natively. The page says so too, and every save then fails.
std::string BrowserStorageProblem();

// Asks the browser, once, to keep the page's storage for good rather than clear it when space
// runs short (navigator.storage.persist()). Natively nothing.
void KeepBrowserStorage();

// The page's safe-area insets (CSS env(safe-area-inset-*), or ?insets=L,T,R,B in CSS pixels for a
// test), in device pixels: left, top, right, bottom. Natively none (the command line sets them).
std::optional<std::array<int, 4>> PageSafeArea();
