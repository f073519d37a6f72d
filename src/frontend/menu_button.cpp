/*
 * Carries out the title menu's presses: scene changes, panels, stored settings, and export and
 * import of the saved world. The settings store links the menu to the game, since the load choice
 * goes into "globalLoaded" before "Level" is loaded, and the toggles write both the live state and
 * the store. Export and import first try the browser page and fall back to one file beside the
 * store. Both report through the settings panel's status line, and a successful import also
 * brightens the load button that Awake may have dimmed.
 */
#include "frontend/menu_button.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "ads/admob.h"
#include "core/controller.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/store/file_write.h"
#include "platform/store/settings_store.h"
#include "platform/system/web_page.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

Controller* MenuButton::controller() const {
  return Controller::Of(engine());
}

// A missing store, a missing key and an empty text all count as no saved game.
bool MenuButton::HasSavedGame() const {
  SettingsStore* store = engine().store();
  return store && !store->GetString("saveData", "").empty();
}

void MenuButton::ShowInterstitial() {
  if (Admob* ads = Admob::Find(engine())) ads->ShowInterstitial();
}

// The check runs on waking only, so a world imported later has to undo the dimming itself (see
// Import).
void MenuButton::Awake() {
  if (object().name != "LoadButton" || HasSavedGame()) return;
  if (auto* img = object().GetComponent<UiImage>()) img->color = {1, 1, 1, 0.5f};
}

void MenuButton::PlayButton() {
  ShowInterstitial();
  // Written before the scene loads, so that a 1 left by an earlier LoadButton does not remain in
  // the store. The saved world itself is not touched here.
  if (SettingsStore* store = engine().store()) store->SetInt("globalLoaded", 0);
  engine().LoadScene("Level");
}

void MenuButton::LoadButton() {
  if (!HasSavedGame()) return;
  // HasSavedGame is true only when there is a store, so this pointer needs no check of its own.
  SettingsStore* store = engine().store();
  // A store another program keeps busy past its wait cannot be told to load: the menu stays (and
  // says so on the button), rather than a new world starting in place of the save. A read-only
  // store takes the value in memory.
  if (!store->SetInt("globalLoaded", 1) && !store->readOnly()) {
    Object* label = object().Find("LoadButtonLabel");
    if (auto* t = label ? label->GetComponent<UiText>() : nullptr) t->text = "SAVE FILE BUSY";
    return;
  }
  ShowInterstitial();
  engine().LoadScene("Level");
}

// One body for both panels: `settings` picks the settings panel, otherwise the skin panel. A panel
// that does not exist is passed over silently.
void MenuButton::SetPanel(bool settings, bool shown) {
  Controller* c = controller();
  Object* panel = c ? (settings ? c->settingsUI : c->skinUI).get() : nullptr;
  if (panel) panel->SetActive(shown);
}

void MenuButton::SkinButton() {
  SetPanel(false, true);
}
void MenuButton::ExitSkinButton() {
  SetPanel(false, false);
}
void MenuButton::SettingsButton() {
  SetPanel(true, true);
}
void MenuButton::ExitSettingsButton() {
  SetPanel(true, false);
}

// The member pointer names the live setting and `key` its place in the store, so the two must
// belong together. The live value flips first, and the image and the store then follow the new
// value.
void MenuButton::Toggle(bool GameState::*field, const char* key) {
  Controller* c = controller();
  if (!REQUIRE(c)) return;
  bool& setting = c->state().*field;
  setting = !setting;
  auto* img = object().GetComponent<UiImage>();
  // Sprite 0 is the picture for on, sprite 1 the one for off.
  if (img && c->onOff.size() >= 2) img->sprite = c->onOff[setting ? 0 : 1];
  if (SettingsStore* store = engine().store()) store->SetInt(key, setting ? 1 : 0);
}

void MenuButton::SoundSettings() {
  Toggle(&GameState::globalSound, "globalSound");
}
void MenuButton::AutoSaveSettings() {
  Toggle(&GameState::globalAutoSave, "globalAutoSave");
}
void MenuButton::HintsSettings() {
  Toggle(&GameState::globalHints, "globalHints");
}
void MenuButton::ExitButton() {
  engine().Quit();
}

namespace {

// 256 shifted left by 20 is 268,435,456 bytes, or 256 MiB.
constexpr size_t kLargestImport = size_t{256} << 20;  // far above any saved game
constexpr const char* kDownloadName = "blockyard-world.json";

// The one file the desktop exports to and imports from: beside the store, named after it.
std::string ExportPathOf(const SettingsStore& store) {
  // A store without a path has no file to sit beside. The empty result tells callers so, where
  // appending would yield a bare ".export.json".
  return store.path().empty() ? std::string() : store.path() + ".export.json";
}

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

// Static, so that an import finishing after its button is gone can still report. Without a panel,
// status object or text the message is dropped.
void MenuButton::ShowSaveFileStatus(Engine& engine, const std::string& text) {
  Controller* c = Controller::Of(engine);
  Object* panel = c ? c->settingsUI.get() : nullptr;
  Object* status = panel ? panel->Find("SaveFileStatus") : nullptr;
  if (auto* t = status ? status->GetComponent<UiText>() : nullptr) t->text = text;
}

void MenuButton::ExportSaveButton() {
  Controller* c = controller();
  if (!REQUIRE(c)) return;
  const std::optional<std::string> json = c->SavedWorldJson();
  if (!json) return ShowSaveFileStatus(engine(), "NO SAVED WORLD TO EXPORT");
  // When the page takes the download, the export is finished and no file is written.
  if (OfferPageDownload(kDownloadName, *json))
    return ShowSaveFileStatus(engine(), std::string("DOWNLOADED AS ") + kDownloadName);
  const std::string path = ExportPathOf(*engine().store());
  // This text is logged when the path is empty, because the || below then skips the write that
  // could report its own error.
  std::string error = "the store lives in memory";
  if (path.empty() || !WriteFileWhole(path, *json, &error)) {
    std::cerr << "export: " << error << "\n";
    return ShowSaveFileStatus(engine(), "NOT EXPORTED - THE FILE COULD NOT BE WRITTEN");
  }
  std::cerr << "saved world exported to " << path << "\n";
  ShowSaveFileStatus(engine(), "EXPORTED TO " + FileName(path));
}

void MenuButton::ImportSaveButton() {
  Engine& e = engine();
  // The file arrives later, from the page; by then the menu may be gone.
  const bool picking = PickPageFile([&e](const std::string& text) {
    if (e.sceneName() == "Menu") Import(e, text, "the chosen file");
  });
  // The page will deliver the text itself, so reading the file beside the store as well would
  // import twice.
  if (picking) return;
  const SettingsStore* store = e.store();
  const std::string path = store ? ExportPathOf(*store) : std::string();
  if (path.empty()) return ShowSaveFileStatus(e, "NOTHING TO IMPORT");
  // Only a file is read: a pipe or a device put there would block the game or never end.
  std::error_code ec;
  // The overload taking an error code does not throw: a path that cannot be examined gives false
  // and reads as no file.
  if (!std::filesystem::is_regular_file(path, ec))
    return ShowSaveFileStatus(e, "NO FILE TO IMPORT: " + FileName(path));
  bool tooLarge = false;
  // The flag tells the two empty results apart: a file over the limit and one that could not be
  // read.
  const std::optional<std::string> text = ReadFileAtMost(path, kLargestImport, &tooLarge);
  if (!text) {
    return ShowSaveFileStatus(e, tooLarge ? "NOT IMPORTED - " + FileName(path) + " IS TOO LARGE"
                                          : "NO FILE TO IMPORT: " + FileName(path));
  }
  Import(e, *text, path);
}

// Shared end of both import routes. `from` appears only in the log, while the player sees the
// controller's message whether the import was taken or refused.
void MenuButton::Import(Engine& engine, const std::string& text, const std::string& from) {
  Controller* c = Controller::Of(engine);
  if (!REQUIRE(c)) return;
  const Controller::ImportResult r = c->ImportSavedWorld(text);
  if (!r.ok) {
    std::cerr << "import of " << from << " refused: " << r.message
              << (r.detail.empty() ? "" : " (" + r.detail + ")") << "; nothing changed\n";
    return ShowSaveFileStatus(engine, r.message);
  }
  std::cerr << "saved world imported from " << from
            << (r.setAside.empty() ? "" : "; the world it replaced is kept in " + r.setAside)
            << "\n";
  ShowSaveFileStatus(engine, r.message);
  // LOAD now has a world to load.
  Object* load = engine.ui().FindByName("LoadButton");
  if (auto* img = load ? load->GetComponent<UiImage>() : nullptr) img->color = {1, 1, 1, 1};
}
