/*
 * Stacks a dark cover on a canvas and hangs a centred panel, a title, a message and a quit button
 * from that cover. Parents must exist before their children, so the canvas comes first, then the
 * cover.
 */
#include "scenes/notice_scene.h"

#include "frontend/menu_button.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "scenes/ui_factory.h"

void BuildNotice(Engine& e, const std::string& title, const std::string& text) {
  MakeMainCamera(e, {0, 0});
  Object* canvas = MakeCanvas(e, "Canvas");
  Object* cover = MakeFullScreen(e, canvas, "NoticeUI");
  cover->AddComponent<UiImage>(Sprite{}, Color{0.05f, 0.06f, 0.1f, 1});
  cover->GetComponent<RectTransform>()->fillScreen = true;
  MakeImage(e, cover, "NoticePanel", Sprite{}, Color{0.1f, 0.11f, 0.14f, 0.94f}, {0.5f, 0.5f}, {},
            {760, 360});
  // Offsets start at the screen's centre with y down, so -120 is above it.
  MakeText(e, cover, "NoticeTitle", title, 40, {0.5f, 0.5f}, {0, -120}, {720, 56});
  MakeText(e, cover, "NoticeText", text, 24, {0.5f, 0.5f}, {0, -20}, {720, 120});
  // The menu's EXIT: the program ends.
  Bind(MakeButton(e, cover, "QuitButton", "QUIT", Sprite{}, {0.5f, 0.5f}, {0, 110}, {260, 80}),
       &MenuButton::ExitButton);
}
