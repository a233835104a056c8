#pragma once
// The grace an Esc has in a wait that gives it: a wait for the destination
// of a sheet being written (the sheet is finished) and a call on a share
// (which may answer in a moment) go on after the first Esc while they make
// progress. A second Esc, or escGraceMs in which nothing moved since the
// Esc, ends the run at once. The waits of each host keep one EscGrace and
// tell it the time and the keys; it knows nothing of what is waited for.

#include <cstdint>

namespace kestrane::host {

class EscGrace {
 public:
  // How long a wait may make no progress after the Esc met before the run
  // ends at once.
  static constexpr int escGraceMs = 1000;

  // The wait made progress at `nowNs` (the destination took bytes, a call
  // answered).
  void noteProgress(std::int64_t nowNs) {
    if (deferred_) lastProgressNs_ = nowNs;
  }

  // True when the run is to end at once: two Esc keys held, an Esc typed
  // after the one met, or the grace passed without progress. Otherwise
  // lowers `timeoutMs` (-1: none) to the time left of the grace, once an
  // Esc was met. `keys` tells escKeysHeld() (Esc keys held now) and
  // escKeysTyped() (Esc keys typed since the start).
  template <typename Keys>
  bool ends(Keys& keys, std::int64_t nowNs, int& timeoutMs) {
    if (!deferred_) {
      const int held = keys.escKeysHeld();
      if (held == 0) return false;
      // The first Esc: the wait goes on; one typed right behind it is the
      // second.
      if (held > 1) return true;
      deferred_ = true;
      escKeysAtDeferral_ = keys.escKeysTyped();
      lastProgressNs_ = nowNs;
    } else if (keys.escKeysTyped() > escKeysAtDeferral_) {
      return true;
    }
    const std::int64_t leftNs = lastProgressNs_ + std::int64_t{escGraceMs} * 1'000'000 - nowNs;
    if (leftNs <= 0) return true;
    const int leftMs = static_cast<int>((leftNs + 999'999) / 1'000'000);
    if (timeoutMs < 0 || leftMs < timeoutMs) timeoutMs = leftMs;
    return false;
  }

 private:
  bool deferred_ = false;
  std::uint64_t escKeysAtDeferral_ = 0;
  std::int64_t lastProgressNs_ = 0;
};

}  // namespace kestrane::host
