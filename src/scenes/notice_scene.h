#pragma once
// A scene that only tells the player why the world cannot be played here (another window holds
// it, another program keeps it busy) and offers to quit: a cover, a panel with the title and the
// text ("NoticeTitle", "NoticeText"), and "QuitButton".
#include <string>

class Engine;

void BuildNotice(Engine& e, const std::string& title, const std::string& text);
