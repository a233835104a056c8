#pragma once
// The one failure path of the program.
//
// Every step of the program has a fixed StepLabel, which the operator sees in
// error messages. A step announces itself with enterStep() before it acts; an
// operation that fails calls raiseError() with its error code, which throws a
// Failure carrying that code and the label of the step now running. Only the
// error trap catches a Failure.
//
// ProgramEnd is not a failure: it ends the run the way the normal end does
// (the end of redirected input, a termination signal). It is caught where
// the run can be waiting for a key: by the program's top level before the
// listing begins, by the record loop, which then closes its files as after
// the last record, and by the error trap while it waits for a key after a
// second failure.

#include <cstdint>

namespace kestrane::base {

using StepLabel = std::uint16_t;
using ErrorCode = std::uint16_t;

struct Failure {
  ErrorCode code;
  StepLabel label;
};

struct ProgramEnd {};

namespace detail {
inline StepLabel currentStepLabel = 0;
}

inline void enterStep(StepLabel label) noexcept { detail::currentStepLabel = label; }
inline StepLabel currentStep() noexcept { return detail::currentStepLabel; }

[[noreturn]] inline void raiseError(ErrorCode code) { throw Failure{code, detail::currentStepLabel}; }

[[noreturn]] inline void endProgram() { throw ProgramEnd{}; }

// The error codes the program raises, by the names the operator reads.
namespace error {
inline constexpr ErrorCode illegalFunctionCall = 5;
inline constexpr ErrorCode overflow = 6;
inline constexpr ErrorCode outOfMemory = 7;
inline constexpr ErrorCode typeMismatch = 13;
inline constexpr ErrorCode deviceTimeout = 24;
inline constexpr ErrorCode deviceFault = 25;
inline constexpr ErrorCode outOfPaper = 27;
inline constexpr ErrorCode fileNotFound = 53;
inline constexpr ErrorCode deviceIoError = 57;
inline constexpr ErrorCode diskFull = 61;
inline constexpr ErrorCode inputPastEnd = 62;
inline constexpr ErrorCode badRecordNumber = 63;
inline constexpr ErrorCode badFileName = 64;
inline constexpr ErrorCode tooManyFiles = 67;
inline constexpr ErrorCode deviceUnavailable = 68;
inline constexpr ErrorCode permissionDenied = 70;
inline constexpr ErrorCode diskNotReady = 71;
inline constexpr ErrorCode diskMediaError = 72;
inline constexpr ErrorCode pathFileAccessError = 75;
inline constexpr ErrorCode pathNotFound = 76;
}  // namespace error

// The name of an error code as the second-failure message shows it;
// "Unprintable error" for a code the program does not know.
const char* errorName(ErrorCode code) noexcept;

}  // namespace kestrane::base
