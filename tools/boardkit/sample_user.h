#pragma once
// alice: the one sample user of the tests, with a value in every field that
// a sheet shows. The unit tests take her decoded record, the end-to-end tests
// write her into their boards; both spell out her sheet.

#include "boardkit/record_encoder.h"

namespace kestrane::boardkit {

inline UserFields alice() {
  UserFields u;
  u.name = "ALICE";
  u.pword = "secret";
  u.city = "OXFORD";
  u.phone = "555-0100";
  u.dob = "05-04-52";
  u.firstCall = "01-02-95";
  u.lastCall = "12-24-95 23:59";
  u.lastFileCheck = "12-20-95";
  u.security = 10;
  u.numCallsTotal = 42;
  u.timeLeftToday = 60;
  u.lastMesgArea = 3;
  u.lastFileArea = 7;
  u.protocol = 'Z';
  u.expertMode = 1;
  u.lockedOut = 0;
  u.deleted = 0;
  u.numCallsToday = 2;
  u.logonScreen = 1;
  u.goodbyeScreen = 0;
  u.bulletins = 1;
  u.newFiles = 0;
  u.newsletter = 1;
  u.netStatus = 0;
  u.filesUlTotal = 12;
  u.filesDlTotal = 34;
  u.kUlTotal = 567;
  u.kDlTotal = 8901;
  u.messagesPosted = 77;
  u.editor = 2;
  u.chatStatus = 0;
  u.checkMsgs = 0;
  u.subscriberTill = "12-31-99";
  u.alias = "WONDER";
  u.filesDlToday = 5;
  u.bytesDlToday = 2048;
  u.archiver = 2;
  return u;
}

}  // namespace kestrane::boardkit
