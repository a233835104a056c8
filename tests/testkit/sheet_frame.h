#pragma once
// The frame of a record sheet in code page 437, for spelling out a sheet's
// expected lines: the vertical bar, the joints at the left and at the right
// of a rule, and rules of 29 and 39 horizontal bars.

#define V "\xB3"
#define DL "\xC3"
#define DR "\xB4"
#define RULE29                                                                                                   \
  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" \
  "\xC4\xC4"
#define RULE39 RULE29 "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
