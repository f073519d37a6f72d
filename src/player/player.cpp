#include "player/player.h"

#include <algorithm>

void Player::CalculateHealth() {
  Object* holder = object().child(3);
  if (!holder) return;
  holder->SetLocalScale({object().localScale().x > 0 ? 1.0f : -1.0f, 1, 0});
  if (Object* bar = holder->child(1)) bar->SetLocalScale({health / 100, bar->localScale().y, 0});
}

void Player::AddHealth(float plus) {
  health = std::min(health + plus, 100.0f);
  CalculateHealth();
}

void Player::RemapReferences(const RefMap& map) {
  chestCol = map.Map(chestCol);
  craftingCol = map.Map(craftingCol);
  furnaceCol = map.Map(furnaceCol);
  bedCol = map.Map(bedCol);
  ladderCol = map.Map(ladderCol);
}

void Player::StopGo(const std::string& side) {
  if (sleep) return;
  if ((side == "right" && !left) || (side == "left" && !right) || side == "both") {
    move = left = right = false;
    canStayAnim = true;
  }
}
