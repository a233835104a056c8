#pragma once
// A user record with a value in every field that a sheet shows: alice, whose
// whole sheet the record sheet tests spell out.

#include "boarddata/user_record.h"

namespace kestrane::testkit {

inline UserRecord aliceRecord() {
  UserRecord r;
  r.name = "ALICE";
  r.pword = "secret";
  r.city = "OXFORD";
  r.phone = "555-0100";
  r.dob = "05-04-52";
  r.firstCall = "01-02-95";
  r.lastCall = "12-24-95 23:59";
  r.lastFileCheck = "12-20-95";
  r.security = 10;
  r.numCallsTotal = 42;
  r.timeLeftToday = 60;
  r.lastMesgArea = 3;
  r.lastFileArea = 7;
  r.protocol = 90;
  r.expertMode = 1;
  r.lockedOut = 0;
  r.deleted = 0;
  r.numCallsToday = 2;
  r.logonScreen = 1;
  r.goodbyeScreen = 0;
  r.bulletins = 1;
  r.newFiles = 0;
  r.newsletter = 1;
  r.netStatus = 0;
  r.filesUlTotal = 12;
  r.filesDlTotal = 34;
  r.kUlTotal = 567;
  r.kDlTotal = 8901;
  r.messagesPosted = 77;
  r.editor = 2;
  r.chatStatus = 0;
  r.checkMsgs = 0;
  r.subscriberTill = "12-31-99";
  r.alias = "WONDER";
  r.filesDlToday = 5;
  r.bytesDlToday = 2048;
  r.archiver = 2;
  return r;
}

}  // namespace kestrane::testkit
