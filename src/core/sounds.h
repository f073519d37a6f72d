#pragma once
// The sounds by name. The controller's sound list (Controller::sounds) holds one clip per entry of
// Sound, in this order; the main camera of "Level" carries one sound source per entry of Source,
// and the figure one per entry of FigureSource. The scene builder fills all three from the clip
// tables here, so a name and its position cannot drift apart.
#include <cstddef>
#include <string_view>

enum class Sound : size_t {
  Place,
  Break,
  ChestOpen,
  ChestClose,
  Click,
  Pickup,
  Hurt1,
  Hurt2,
  Door,
  Eat,
  Footstep,
  Explosion,
  Craft,
};
inline constexpr std::string_view kSoundClips[] = {
    "place", "break", "chestOpen", "chestClose", "click",     "pickup", "hurt1",
    "hurt2", "door",  "eat",       "footstep",   "explosion", "craft"};
static_assert(std::size(kSoundClips) == static_cast<size_t>(Sound::Craft) + 1);

// The main camera's sound sources, with the clip each starts with.
enum class Source : size_t {
  Place,  // placing a block
  Break,  // breaking one
  Eat,    // eating, and the chest opening and closing
  Door,
  GameEnd,
};
inline constexpr std::string_view kSourceClips[] = {"place", "break", "eat", "door", "gameEnd"};
static_assert(std::size(kSourceClips) == static_cast<size_t>(Source::GameEnd) + 1);

// The figure's sound sources, with the clip each starts with.
enum class FigureSource : size_t {
  Footsteps,  // loops while walking
  Pickup,
  Hurt,
};
inline constexpr std::string_view kFigureSourceClips[] = {"footstep", "pickup", "hurt1"};
static_assert(std::size(kFigureSourceClips) == static_cast<size_t>(FigureSource::Hurt) + 1);

constexpr size_t Index(Sound s) {
  return static_cast<size_t>(s);
}
constexpr size_t Index(Source s) {
  return static_cast<size_t>(s);
}
constexpr size_t Index(FigureSource s) {
  return static_cast<size_t>(s);
}
