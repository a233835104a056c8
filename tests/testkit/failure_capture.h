#pragma once
// Runs an action in a test and tells which failure it raised, if any.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/failure.h"

namespace kestrane::testkit {

template <typename Action>
std::optional<base::Failure> failureOf(Action&& action) {
  try {
    action();
  } catch (const base::Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

// The failure the action must raise; a test failure when it raised none.
template <typename Action>
base::Failure requireFailure(Action&& action) {
  std::optional<base::Failure> failure = failureOf(action);
  if (!failure) ADD_FAILURE() << "no failure raised";
  return failure.value_or(base::Failure{0, 0});
}

// The error code the action raised, 0 when it raised none.
template <typename Action>
int errorCodeOf(Action&& action) {
  std::optional<base::Failure> failure = failureOf(action);
  return failure ? failure->code : 0;
}

// "76 at 70" for error 76 at step 70, "none" when the action raised nothing.
template <typename Action>
std::string raisedBy(Action&& action) {
  std::optional<base::Failure> failure = failureOf(action);
  if (!failure) return "none";
  return std::to_string(failure->code) + " at " + std::to_string(failure->label);
}

}  // namespace kestrane::testkit
