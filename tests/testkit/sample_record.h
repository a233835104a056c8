#pragma once
// alice's record as the program holds it: the one sample user
// (boardkit/sample_user.h) encoded into a USERS.DAT record and decoded, whose
// whole sheet the record sheet tests spell out.

#include "boarddata/user_record.h"
#include "boardkit/record_encoder.h"
#include "boardkit/sample_user.h"

namespace kestrane::testkit {

inline boarddata::UserRecord aliceRecord() {
  const auto bytes = encodeUserRecord(boardkit::alice());
  boarddata::UserRecord r;
  boarddata::decodeUserRecord(bytes, r);
  return r;
}

// Alice under another name and with other numbers: a second ordinary record.
inline boarddata::UserRecord otherRecord() {
  boarddata::UserRecord r = aliceRecord();
  r.name = "MARIA IVERSON";
  r.pword = "SECRET";
  r.city = "TRONDHEIM, NORWAY";
  r.security = 100;
  r.numCallsTotal = 1234;
  return r;
}

}  // namespace kestrane::testkit
