#pragma once
// Small builders for the scenes' UI objects: every UI object gets a RectTransform placed by an
// anchor on its parent, an offset and a size in reference pixels (1280x720, y down).
#include <cstddef>
#include <string>
#include <vector>

#include "platform/objects/math_types.h"
#include "platform/render/sprite.h"

class Engine;
class Object;

Object* MakeCanvas(Engine& e, const std::string& name);
Object* MakeUiObject(Engine& e, Object* parent, const std::string& name, Vec2 anchor, Vec2 offset,
                     Vec2 size);
// A UI object that fills its parent.
Object* MakeFullScreen(Engine& e, Object* parent, const std::string& name);
Object* MakeImage(Engine& e, Object* parent, const std::string& name, const Sprite& sprite,
                  Color color, Vec2 anchor, Vec2 offset, Vec2 size);
Object* MakeText(Engine& e, Object* parent, const std::string& name, const std::string& text,
                 int fontSize, Vec2 anchor, Vec2 offset, Vec2 size);
// A pressable button: a background image, a hit box and a UiButton; with a label when `label` is
// not empty and an icon child when `icon` is given.
Object* MakeButton(Engine& e, Object* parent, const std::string& name, const std::string& label,
                   const Sprite& icon, Vec2 anchor, Vec2 offset, Vec2 size);
// Checks that a newly built child sits at the position the game addresses it by; returns it.
Object* Placed(Object* child, size_t position);
// The main camera at (x, y) with the sky background as its first child.
Object* MakeMainCamera(Engine& e, Vec2 at);
// The skin colours the menu offers (chalk, ink, red, blue).
const std::vector<Color>& StickColors();
// Adds a component of type T to a button object and calls one of its methods on every click.
template <typename T>
T* Bind(Object* button, void (T::*method)());

// Gives an animator the clips and default clip of the content's animator entry `name`.
void ApplyAnimations(class Animator& animator, const struct Content& content,
                     const std::string& name);
// The sun and the moon, on their ellipse around a point below the camera.
void MakeSunAndMoon(Engine& e);
// Clouds drifting behind the world with the camera (the camera follower moves them).
Object* MakeClouds(Engine& e);

// The named sprite of the content (no sprite when the content has none).
Sprite Art(Engine& e, const std::string& name);

#include "platform/objects/object.h"
#include "platform/ui/ui_button.h"

template <typename T>
T* Bind(Object* button, void (T::*method)()) {
  T* component = button->AddComponent<T>();
  Ref<T> ref(component);
  button->GetComponent<UiButton>()->onClick.push_back([ref, method] {
    if (T* t = ref.get()) (t->*method)();
  });
  return component;
}
