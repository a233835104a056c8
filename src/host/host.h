#pragma once
// Everything the program needs of the machine it runs on.

#include "host/clock.h"
#include "host/display.h"
#include "host/file_system.h"
#include "host/keyboard.h"
#include "host/printer.h"
#include "host/system_console.h"
#include "host/wait_preparation.h"

namespace kestrane::host {

struct Host {
  FileSystem& files;
  Keyboard& keyboard;
  Display& display;
  Printer& printer;
  Clock& clock;
  SystemConsole& systemConsole;
  // Where the parts that hold the world back register, so that every wait
  // of the host layer brings it up to date first.
  WaitPreparation& waitPreparation;
};

}  // namespace kestrane::host
