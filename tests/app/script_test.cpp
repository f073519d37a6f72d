// The script language of headless runs: every command, and bad lines named by number.
#include "app/script.h"

#include <gtest/gtest.h>

namespace {

using K = ScriptCommand::Kind;

TEST(Script, ReadsEveryCommand) {
  const auto r = ParseScript(
      "# a comment line\n"
      "wait 0.5\n"
      "key down left   # trailing comment\n"
      "mouse move screen 640 360\n"
      "mouse down 3.2 -1.6\n"
      "click 0 0\n"
      "touch began 2 1.5 2\n"
      "touch cancelled 2 screen 10 20\n"
      "joystick 0.5 -1\n"
      "gamepad jump\n"
      "gamepad start\n"
      "key down 6\n"
      "key up e\n"
      "window close\n"
      "app background\n"
      "app foreground\n"
      "press PlayButton\n"
      "hold JumpButton\n"
      "release JumpButton\n"
      "\n"
      "screenshot out.png\n"
      "dump out.json\n"
      "quit\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.commands.size(), 21u);
  EXPECT_EQ(r.commands[0].kind, K::Wait);
  EXPECT_DOUBLE_EQ(r.commands[0].seconds, 0.5);
  EXPECT_EQ(r.commands[0].line, 2);
  EXPECT_EQ(r.commands[1].key, Key::Left);
  EXPECT_TRUE(r.commands[2].screen);
  EXPECT_EQ(r.commands[2].action, ScriptCommand::Action::Move);
  EXPECT_FALSE(r.commands[3].screen);
  EXPECT_FLOAT_EQ(r.commands[3].point.y, -1.6f);
  EXPECT_EQ(r.commands[5].phase, TouchPhase::Began);
  EXPECT_EQ(r.commands[5].fingerId, 2);
  EXPECT_EQ(r.commands[6].phase, TouchPhase::Canceled);
  EXPECT_TRUE(r.commands[6].screen);
  EXPECT_EQ(r.commands[7].kind, K::Joystick);
  EXPECT_EQ(r.commands[8].kind, K::GamepadJump);
  EXPECT_EQ(r.commands[9].kind, K::GamepadStart);
  EXPECT_EQ(r.commands[10].key, Key::Num6);
  EXPECT_EQ(r.commands[11].key, Key::E);
  EXPECT_EQ(r.commands[11].action, ScriptCommand::Action::Up);
  EXPECT_EQ(r.commands[12].kind, K::WindowClose);
  EXPECT_EQ(r.commands[13].kind, K::AppBackground);
  EXPECT_EQ(r.commands[14].kind, K::AppForeground);
  EXPECT_EQ(r.commands[15].kind, K::Press);
  EXPECT_EQ(r.commands[15].text, "PlayButton");
  EXPECT_EQ(r.commands[18].kind, K::Screenshot);
  EXPECT_EQ(r.commands[20].kind, K::Quit);
  EXPECT_EQ(r.commands[20].line, 23);
}

TEST(Script, BadLinesAreNamedAndNothingRuns) {
  struct Case {
    const char* text;
    const char* lineStart;
  };
  const Case cases[] = {
      {"wait\n", "line 1: "},
      {"wait -1\n", "line 1: "},
      {"wait 1\nkey press left\n", "line 2: "},
      {"key down shift\n", "line 1: unknown key"},
      {"mouse drag 1 2\n", "line 1: "},
      {"mouse down 1\n", "line 1: expected X Y"},
      {"click 1 two\n", "line 1: X and Y must be numbers"},
      {"touch began x 1 2\n", "line 1: touch ID"},
      {"touch tapped 1 1 2\n", "line 1: "},
      {"joystick 2 0\n", "line 1: "},
      {"press\n", "line 1: "},
      {"\n\n# fine\njump\n", "line 4: unknown command 'jump'"},
      {"quit now\n", "line 1: "},
      {"key down 7\n", "line 1: unknown key"},
      {"window open\n", "line 1: expected window close"},
      {"app\n", "line 1: expected app background|foreground"},
      {"gamepad select\n", "line 1: "},
  };
  for (const Case& c : cases) {
    const auto r = ParseScript(c.text);
    EXPECT_TRUE(r.commands.empty()) << c.text;
    EXPECT_EQ(r.error.rfind(c.lineStart, 0), 0u) << c.text << " gave: " << r.error;
  }
}

}  // namespace
