/*
 * Passes the request to the run's Admob, if there is one.
 */
#include "ads/watch_ad_button.h"

#include "ads/admob.h"
#include "platform/objects/engine.h"

void WatchAdButton::WatchAd() {
  if (Admob* ads = Admob::Find(engine())) ads->ShowRewarded();
}
