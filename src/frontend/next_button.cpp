#include "frontend/next_button.h"

#include "platform/engine.h"

void NextButton::ButtonNext() {
  // (The ads controller's interstitial offer joins here later.)
  engine().LoadScene("Menu");
}
