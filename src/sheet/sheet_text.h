#pragma once
// The fixed text of the record sheet: its borders and the templates of its
// twenty template lines, in code page 437, and the mask of the password slot.
// The sheet is written from these by the template formatter, and laid out from
// them in blocks by the compiled sheet.

#include <cstddef>
#include <string_view>

namespace kestrane::sheet {

// The sheet's lines in code page 437; the frame uses the single-line box
// characters (0xDA top left, 0xC4 rule, 0xC2 and 0xC1 panel joins, 0xBF top
// right, 0xB3 vertical, 0xC3 and 0xB4 divider ends, 0xC0 bottom left, 0xD9
// bottom right).
inline constexpr std::string_view topBorder =
    "    \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
inline constexpr std::string_view bottomBorder =
    "    \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";

// The 29 rules of a right-panel divider, and the 39 of a left-panel one.
#define KESTRANE_RULE29                                                                                        \
  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" \
  "\xC4\xC4"
#define KESTRANE_RULE39 KESTRANE_RULE29 "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"

inline constexpr std::string_view nameTemplate =
    "    \xB3  Name: \\                            \\ \xB3    Record ##### of #####    \xB3";
inline constexpr std::string_view aliasTemplate =
    "    \xB3 Alias: \\                            \\ \xC3" KESTRANE_RULE29 "\xB4";
inline constexpr std::string_view cityTemplate =
    "    \xB3  City: \\                            \\ \xB3      Locked Out: \\ \\        \xB3";
inline constexpr std::string_view pwordTemplate =
    "    \xB3 Pword: \\             \\ DOB:  \\      \\ \xB3         Deleted: \\ \\        \xB3";
inline constexpr std::string_view phoneTemplate =
    "    \xB3 Phone: \\          \\   Security: ##### \xC3" KESTRANE_RULE29 "\xB4";
inline constexpr std::string_view expertTemplate =
    "    \xC3" KESTRANE_RULE39 "\xB4     Expert Mode: \\      \\   \xB3";
inline constexpr std::string_view firstCallTemplate =
    "    \xB3      First Call: \\      \\             \xB3     Chat Status: \\        \\ \xB3";
inline constexpr std::string_view lastCallTemplate =
    "    \xB3       Last Call: \\            \\       \xB3          Editor: \\  \\       \xB3";
inline constexpr std::string_view fileCheckTemplate =
    "    \xB3 Last File Check: \\      \\             \xB3      Check Msgs: \\ \\        \xB3";
inline constexpr std::string_view subscriberTemplate =
    "    \xB3 Subscriber Till: \\      \\             \xB3        Protocol: \\\\         \xB3";
inline constexpr std::string_view timeLeftTemplate =
    "    \xB3 Time Left Today: ##### minutes        \xC3" KESTRANE_RULE29 "\xB4";
inline constexpr std::string_view callsTotalTemplate =
    "    \xB3 Num Calls Total: #####                \xB3 Files U/L Total: ########## \xB3";
inline constexpr std::string_view callsTodayTemplate =
    "    \xB3 Num Calls Today: #####                \xB3     K U/L Total: ########## \xB3";
inline constexpr std::string_view filesDlTotalTemplate =
    "    \xC3" KESTRANE_RULE39 "\xB4 Files D/L Total: ########## \xB3";
inline constexpr std::string_view logonTemplate =
    "    \xB3 Vandrel [!] Logon Screen      [!] ZIP \xB3 Files D/L Today: ########## \xB3";
inline constexpr std::string_view goodbyeTemplate =
    "    \xB3         [!] Goodbye Screen    [!] LHA \xB3     K D/L Total: ########## \xB3";
inline constexpr std::string_view bulletinsTemplate =
    "    \xB3         [!] Bulletins         [!] ARJ \xB3     K D/L Today: ########## \xB3";
inline constexpr std::string_view newFilesTemplate =
    "    \xB3         [!] New Files         [!] ARC \xB3  Last File Area:      ##### \xB3";
inline constexpr std::string_view newsletterTemplate =
    "    \xB3         [!] Newsletter        [!] PAK \xB3  Last Mesg Area:      ##### \xB3";
inline constexpr std::string_view netStatusTemplate =
    "    \xB3         [!] Net Status                \xB3 Messages posted: ########## \xB3";

#undef KESTRANE_RULE39
#undef KESTRANE_RULE29

inline constexpr std::size_t sheetWidth = 75;
static_assert(topBorder.size() == sheetWidth && bottomBorder.size() == sheetWidth);
static_assert(nameTemplate.size() == sheetWidth && aliasTemplate.size() == sheetWidth && cityTemplate.size() == sheetWidth);
static_assert(pwordTemplate.size() == sheetWidth && phoneTemplate.size() == sheetWidth && expertTemplate.size() == sheetWidth);
static_assert(firstCallTemplate.size() == sheetWidth && lastCallTemplate.size() == sheetWidth);
static_assert(fileCheckTemplate.size() == sheetWidth && subscriberTemplate.size() == sheetWidth);
static_assert(timeLeftTemplate.size() == sheetWidth && callsTotalTemplate.size() == sheetWidth);
static_assert(callsTodayTemplate.size() == sheetWidth && filesDlTotalTemplate.size() == sheetWidth);
static_assert(logonTemplate.size() == sheetWidth && goodbyeTemplate.size() == sheetWidth);
static_assert(bulletinsTemplate.size() == sheetWidth && newFilesTemplate.size() == sheetWidth);
static_assert(newsletterTemplate.size() == sheetWidth && netStatusTemplate.size() == sheetWidth);

// The password never reaches any output; its slot always shows this mask.
inline constexpr std::string_view pwordMask = "***************";

}  // namespace kestrane::sheet
