/*
 * Supplies the current date through an interface, so callers need no particular time source.
 */
#pragma once

namespace kestrane::host {

struct Date {
  int year;   // four digits
  int month;  // 1..12
  int day;    // 1..31
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date today() = 0;
};

}  // namespace kestrane::host
