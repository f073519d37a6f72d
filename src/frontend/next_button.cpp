/*
 * Offers an interstitial, then loads the title menu scene.
 */
#include "frontend/next_button.h"

#include "ads/admob.h"
#include "platform/objects/engine.h"

void NextButton::ButtonNext() {
  if (Admob* ads = Admob::Find(engine())) ads->ShowInterstitial();
  engine().LoadScene("Menu");
}
