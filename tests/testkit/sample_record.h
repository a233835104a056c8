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

}  // namespace kestrane::testkit
