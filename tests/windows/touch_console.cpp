// Another program on the console of the one kestrane.exe of the Wine prefix
// (Wine's console on a terminal sends no event of its own when the terminal
// is resized): `scribble` writes TEXT over the top left of the screen behind
// the program's back; `resize` sets the screen buffer's size to COLUMNS by
// ROWS, which reaches the program as a window buffer size event.
// Usage: kestrane-touch-console scribble TEXT | resize COLUMNS ROWS

#include <windows.h>
// after windows.h, whose types it uses
#include <tlhelp32.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// The process id of kestrane.exe; 0 when there is none.
DWORD programId() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, L"kestrane.exe") == 0) found = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const DWORD program = programId();
  FreeConsole();
  if (program == 0 || !AttachConsole(program)) return 1;
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return 1;
  const std::wstring what = argv[1];
  if (what == L"scribble") {
    DWORD written = 0;
    const std::wstring text = argv[2];
    return WriteConsoleOutputCharacterW(screen, text.c_str(), static_cast<DWORD>(text.size()), COORD{0, 0}, &written)
               ? 0
               : 1;
  }
  if (what == L"resize" && argc == 4) {
    const COORD size{static_cast<SHORT>(std::wcstol(argv[2], nullptr, 10)),
                     static_cast<SHORT>(std::wcstol(argv[3], nullptr, 10))};
    return SetConsoleScreenBufferSize(screen, size) ? 0 : 1;
  }
  return 2;
}
