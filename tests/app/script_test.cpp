// The script language of headless runs: every command, and bad lines named by number.
#include "app/script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using K = ScriptCommand::Kind;

// Blank and comment lines yield no command but still count as lines: the 23 lines here give 21
// commands, so the index into commands and the line number drift apart.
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
  // The word "screen" before the point sets this flag. Without it, as in "mouse down 3.2 -1.6",
  // the flag stays false and the numbers are kept as written, fractions and signs included.
  EXPECT_TRUE(r.commands[2].screen);
  EXPECT_EQ(r.commands[2].action, ScriptCommand::Action::Move);
  EXPECT_FALSE(r.commands[3].screen);
  EXPECT_FLOAT_EQ(r.commands[3].point.y, -1.6f);
  EXPECT_EQ(r.commands[5].phase, TouchPhase::Began);
  EXPECT_EQ(r.commands[5].fingerId, 2);
  // The script spells it "cancelled", while the enumerator has one l.
  EXPECT_EQ(r.commands[6].phase, TouchPhase::Canceled);
  EXPECT_TRUE(r.commands[6].screen);
  EXPECT_EQ(r.commands[7].kind, K::Joystick);
  EXPECT_EQ(r.commands[8].kind, K::GamepadJump);
  EXPECT_EQ(r.commands[9].kind, K::GamepadStart);
  // A digit names a number key only if the game knows it: 6 is read here, and 7 is refused in the
  // test of bad lines.
  EXPECT_EQ(r.commands[10].key, Key::Num6);
  EXPECT_EQ(r.commands[11].key, Key::E);
  EXPECT_EQ(r.commands[11].action, ScriptCommand::Action::Up);
  EXPECT_EQ(r.commands[12].kind, K::WindowClose);
  EXPECT_EQ(r.commands[13].kind, K::AppBackground);
  EXPECT_EQ(r.commands[14].kind, K::AppForeground);
  EXPECT_EQ(r.commands[15].kind, K::Press);
  EXPECT_EQ(r.commands[15].text, "PlayButton");
  // Index 18, not 19, because the blank line before "screenshot" adds nothing to the list.
  EXPECT_EQ(r.commands[18].kind, K::Screenshot);
  EXPECT_EQ(r.commands[20].kind, K::Quit);
  EXPECT_EQ(r.commands[20].line, 23);
}

// One bad line empties the whole result. In "wait 1\nkey press left\n" the first line is good, yet
// no command may come back, so a script can't run halfway before its mistake is found.
TEST(Script, BadLinesAreNamedAndNothingRuns) {
  struct Case {
    const char* text;
    // What the error must begin with. Rows that stop at "line N: " pin only the number and leave
    // the wording free.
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
      {"frame\n", "line 1: frame needs a number of seconds from 0 to 1"},
      {"frame 1.5\n", "line 1: frame needs a number of seconds from 0 to 1"},
      {"frame 1.0000000001\n", "line 1: frame needs a number of seconds from 0 to 1"},
      {"frame -0.01\n", "line 1: frame needs a number of seconds from 0 to 1"},
      {"frame 0.1 0.2\n", "line 1: frame needs a number of seconds from 0 to 1"},
      {"frame soon\n", "line 1: frame needs a number of seconds from 0 to 1"},
      {"resize 1280\n", "line 1: expected resize W H in pixels"},
      {"resize 0 720\n", "line 1: expected resize W H in pixels"},
      {"resize 1280 20000\n", "line 1: expected resize W H in pixels"},
      {"resize 12.5 720\n", "line 1: expected resize W H in pixels"},
      {"banner\n", "line 1: expected banner TEXT as one word"},
      {"banner two words\n", "line 1: expected banner TEXT as one word"},
      {"banner 50%\n", "line 1: a '%' in the banner text must be followed by two hex digits"},
      {"banner %4\n", "line 1: a '%' in the banner text must be followed by two hex digits"},
      {"banner %G0\n", "line 1: a '%' in the banner text must be followed by two hex digits"},
  };
  for (const Case& c : cases) {
    const auto r = ParseScript(c.text);
    EXPECT_TRUE(r.commands.empty()) << c.text;
    // rfind with position 0 can match only at the very start, so it returns 0 for a message that
    // begins with the expected text and npos for anything else, an empty error included.
    EXPECT_EQ(r.error.rfind(c.lineStart, 0), 0u) << c.text << " gave: " << r.error;
  }
}

// The right button and the wheel: "right" before the point, notches signed towards the player.
TEST(Script, ReadsTheRightButtonAndTheWheel) {
  // "right" comes after the action and before the optional "screen", so both words can stand in
  // one line.
  const auto r = ParseScript(
      "click right 1.6 0\n"
      "mouse down right screen 10 20\n"
      "mouse up right 1 2\n"
      "click screen 5 5\n"
      "wheel down\n"
      "wheel up 3\n"
      "key down q\n"
      "key up w\n"
      "key down a\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.commands.size(), 9u);
  EXPECT_EQ(r.commands[0].kind, K::Click);
  EXPECT_TRUE(r.commands[0].right);
  EXPECT_FLOAT_EQ(r.commands[0].point.x, 1.6f);
  EXPECT_TRUE(r.commands[1].right);
  EXPECT_TRUE(r.commands[1].screen);
  EXPECT_EQ(r.commands[1].action, ScriptCommand::Action::Down);
  EXPECT_TRUE(r.commands[2].right);
  EXPECT_EQ(r.commands[2].action, ScriptCommand::Action::Up);
  // "screen" directly after "click" must not be taken for a button name, so this stays a click of
  // the default button.
  EXPECT_FALSE(r.commands[3].right);
  EXPECT_EQ(r.commands[4].kind, K::Wheel);
  // A wheel line without a number means one notch. Down counts positive and up negative, so "wheel
  // up 3" gives -3.
  EXPECT_EQ(r.commands[4].notches, 1);
  EXPECT_EQ(r.commands[5].notches, -3);
  EXPECT_EQ(r.commands[6].key, Key::Q);
  EXPECT_EQ(r.commands[7].key, Key::W);
  EXPECT_EQ(r.commands[8].key, Key::A);
  for (const char* bad :
       {"wheel\n", "wheel left\n", "wheel down 0\n", "wheel up 101\n", "wheel down 1.5\n",
        "wheel down 1 2\n", "mouse move right 1 2\n", "click right\n", "key down s\n"}) {
    const auto b = ParseScript(bad);
    EXPECT_TRUE(b.commands.empty()) << bad;
    EXPECT_EQ(b.error.rfind("line 1: ", 0), 0u) << bad << " gave: " << b.error;
  }
}

// What a recording needs: a frame's exact step, the screen's size, a banner's text. A step reads
// back to the very double it was written from, and a banner's text survives any byte.
TEST(Script, ReadsTheCommandsOfARecording) {
  const auto r = ParseScript(
      "frame 0.016666666666666666\n"
      "frame 0.008662504\n"
      "frame 0\n"
      "frame 1\n"
      "frame -0\n"
      "frame 1e-3\n"
      "resize 2560 1440\n"
      "resize 1 16384\n"
      "banner SCREENSHOT%20SAVED%20IN%20~/a%23b%25c%0Ashot.png\n"
      "banner %e2%9c%93\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.commands.size(), 10u);
  // The expected steps in the order of the six frame lines. The first is computed rather than
  // typed: 0.016666666666666666 must parse to the same double as 1.0 / 60.0, or a replayed frame
  // would differ from the recorded one.
  const double steps[] = {1.0 / 60.0, 0.008662504, 0, 1, 0, 0.001};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(r.commands[i].kind, K::Frame);
    EXPECT_EQ(r.commands[i].seconds, steps[i]) << i;  // exactly, not nearly
  }
  // -0.0 == 0.0 holds, so the comparison in the loop can't see the sign; "frame -0" has to come
  // back as plain zero.
  EXPECT_FALSE(std::signbit(r.commands[4].seconds));
  EXPECT_EQ(r.commands[6].kind, K::Resize);
  EXPECT_EQ(r.commands[6].width, 2560);
  EXPECT_EQ(r.commands[6].height, 1440);
  // 16384 is accepted as a height, while 20000 is refused as a width among the bad lines.
  EXPECT_EQ(r.commands[7].height, 16384);
  EXPECT_EQ(r.commands[8].kind, K::Banner);
  // A space would end the word and a raw '#' would start a comment, so both travel as hex: %20 is
  // a space, %23 '#', %25 '%' and %0A a newline.
  EXPECT_EQ(r.commands[8].text, "SCREENSHOT SAVED IN ~/a#b%c\nshot.png");
  // Lower-case hex digits are read too, and the three bytes of one UTF-8 character come through
  // unchanged.
  EXPECT_EQ(r.commands[9].text, "\xe2\x9c\x93");
}

// Runs EncodeBannerText and ParseScript back to back, so a change to the escaping on one side
// alone fails here.
TEST(Script, ABannerTextIsOneWordThatReadsBackTheSame) {
  std::string every;
  // The counter is an int because a char could never reach 256 and the loop would not end. The
  // string holds each byte value once, NUL, newline, '#' and '%' among them.
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  for (const std::string& text : {std::string("SCREENSHOT SAVED IN ~/x\nshot 1.png"),
                                  std::string("# 100% #"), std::string(), every}) {
    const std::string word = EncodeBannerText(text);
    const auto r = ParseScript("banner " + word + "\n");
    // Empty text leaves "banner " with no word after it, which the parser refuses, so there is no
    // round trip to compare.
    if (text.empty()) {
      EXPECT_NE(r.error, "");  // nothing to show is no banner line
      continue;
    }
    ASSERT_EQ(r.error, "") << word;
    ASSERT_EQ(r.commands.size(), 1u);
    EXPECT_EQ(r.commands[0].text, text);
  }
}

}  // namespace
