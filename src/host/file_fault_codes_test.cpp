#include "host/file_fault_codes.h"

#include <gtest/gtest.h>

#include "testkit/file_fault_names.h"

namespace kestrane::host {
namespace {

struct Case {
  FileRole role;
  FileOperation operation;
  FileFault fault;
  base::ErrorCode code;
};

// The codes of the failure tables for KESTRANE.CFG, the board files and
// KESTRANE.TXT, and of the errno table for what a look-up or a close meets.
const Case cases[] = {
    // KESTRANE.CFG: a refusal is 70 or 75, anything else "not found".
    {FileRole::configFile, FileOperation::lookUp, FileFault::noFile, 53},
    {FileRole::configFile, FileOperation::lookUp, FileFault::noPath, 53},
    {FileRole::configFile, FileOperation::lookUp, FileFault::denied, 75},
    {FileRole::configFile, FileOperation::lookUp, FileFault::other, 53},
    {FileRole::configFile, FileOperation::open, FileFault::locked, 70},
    {FileRole::configFile, FileOperation::open, FileFault::denied, 75},
    {FileRole::configFile, FileOperation::open, FileFault::readOnly, 75},
    {FileRole::configFile, FileOperation::open, FileFault::media, 53},
    {FileRole::configFile, FileOperation::open, FileFault::isDirectory, 53},
    {FileRole::configFile, FileOperation::read, FileFault::locked, 70},
    {FileRole::configFile, FileOperation::read, FileFault::media, 75},
    // Board files.
    {FileRole::boardFile, FileOperation::lookUp, FileFault::noPath, 76},
    {FileRole::boardFile, FileOperation::lookUp, FileFault::denied, 75},
    {FileRole::boardFile, FileOperation::lookUp, FileFault::other, 75},
    {FileRole::boardFile, FileOperation::lookUp, FileFault::media, 75},
    {FileRole::boardFile, FileOperation::lookUp, FileFault::notReady, 75},
    {FileRole::boardFile, FileOperation::open, FileFault::noPath, 76},
    {FileRole::boardFile, FileOperation::open, FileFault::locked, 70},
    {FileRole::boardFile, FileOperation::open, FileFault::denied, 75},
    {FileRole::boardFile, FileOperation::open, FileFault::readOnly, 75},
    {FileRole::boardFile, FileOperation::open, FileFault::isDirectory, 75},
    {FileRole::boardFile, FileOperation::create, FileFault::full, 67},
    {FileRole::boardFile, FileOperation::create, FileFault::tooManyFiles, 67},
    {FileRole::boardFile, FileOperation::create, FileFault::denied, 75},
    {FileRole::boardFile, FileOperation::create, FileFault::locked, 75},
    {FileRole::boardFile, FileOperation::read, FileFault::locked, 70},
    {FileRole::boardFile, FileOperation::read, FileFault::media, 75},
    {FileRole::boardFile, FileOperation::read, FileFault::other, 75},
    // KESTRANE.TXT opened.
    {FileRole::outputFile, FileOperation::lookUp, FileFault::noPath, 76},
    {FileRole::outputFile, FileOperation::lookUp, FileFault::other, 75},
    {FileRole::outputFile, FileOperation::lookUp, FileFault::notReady, 71},
    {FileRole::outputFile, FileOperation::open, FileFault::denied, 75},
    {FileRole::outputFile, FileOperation::open, FileFault::isDirectory, 75},
    {FileRole::outputFile, FileOperation::open, FileFault::locked, 70},
    {FileRole::outputFile, FileOperation::open, FileFault::readOnly, 70},
    {FileRole::outputFile, FileOperation::open, FileFault::full, 67},
    {FileRole::outputFile, FileOperation::open, FileFault::tooManyFiles, 67},
    {FileRole::outputFile, FileOperation::open, FileFault::notReady, 71},
    {FileRole::outputFile, FileOperation::open, FileFault::media, 75},
    {FileRole::outputFile, FileOperation::create, FileFault::full, 67},
    // KESTRANE.TXT written out, and closed with the same codes.
    {FileRole::outputFile, FileOperation::write, FileFault::full, 61},
    {FileRole::outputFile, FileOperation::write, FileFault::locked, 70},
    {FileRole::outputFile, FileOperation::write, FileFault::readOnly, 70},
    {FileRole::outputFile, FileOperation::write, FileFault::denied, 75},
    {FileRole::outputFile, FileOperation::write, FileFault::notReady, 71},
    {FileRole::outputFile, FileOperation::write, FileFault::media, 72},
    {FileRole::outputFile, FileOperation::write, FileFault::other, 57},
    {FileRole::outputFile, FileOperation::close, FileFault::full, 61},
    {FileRole::outputFile, FileOperation::close, FileFault::media, 72},
    {FileRole::outputFile, FileOperation::close, FileFault::notReady, 71},
    {FileRole::outputFile, FileOperation::close, FileFault::locked, 70},
    {FileRole::outputFile, FileOperation::close, FileFault::other, 57},
};

// The rows are a selection of the combinations, so a new rule is held to an exact code only when
// it gets a row. Rows for lookUp and open of the same file also pin that both use one column: a
// board file with noPath gives 76 either way.
TEST(FileFaultCodes, EachFaultHasTheCodeOfItsFileAndOperation) {
  for (const Case& c : cases) {
    // The expectation sits on one source line for all rows, so the trace is what tells which row
    // failed. It lasts for one pass of the loop.
    SCOPED_TRACE(::testing::PrintToString(c.role) + " " + ::testing::PrintToString(c.operation) + " " +
                 ::testing::PrintToString(c.fault));
    // EXPECT_EQ does not end the test, so one run reports each row that differs.
    EXPECT_EQ(errorCodeFor(c.role, c.operation, c.fault), c.code);
  }
}

// Looks only at zero or not zero: a wrong code that is not 0 passes here and is left to the rows
// above.
TEST(FileFaultCodes, OnlyNoFaultIsNoError) {
  // Kept by hand, as the language offers no walk over an enumeration: a new fault is covered only
  // once it is added here. FileFault::none has its own expectation below, and stopped stays out
  // because it is no failure.
  const FileFault faults[] = {FileFault::noPath,   FileFault::noFile,       FileFault::denied,
                              FileFault::locked,   FileFault::readOnly,     FileFault::full,
                              FileFault::tooManyFiles, FileFault::isDirectory, FileFault::notReady,
                              FileFault::media,    FileFault::other};
  // Three roles by six operations give 18 pairs, each tried with 11 faults. They include pairs
  // without a row above, such as writing the configuration file, which takes its code from the
  // read column.
  for (FileRole role : {FileRole::configFile, FileRole::boardFile, FileRole::outputFile}) {
    for (FileOperation operation : {FileOperation::lookUp, FileOperation::open, FileOperation::create,
                                    FileOperation::read, FileOperation::write, FileOperation::close}) {
      SCOPED_TRACE(::testing::PrintToString(role) + " " + ::testing::PrintToString(operation));
      EXPECT_EQ(errorCodeFor(role, operation, FileFault::none), 0);
      // The fault is added to the message because the trace names only the role and the operation.
      for (FileFault fault : faults) EXPECT_NE(errorCodeFor(role, operation, fault), 0) << ::testing::PrintToString(fault);
    }
  }
}

// Samples one value of each enumeration; without these names a failing trace would not say in
// words which combination it met.
TEST(FileFaultCodes, TracesNameTheFaultsAndOperations) {
  EXPECT_EQ(::testing::PrintToString(FileFault::locked), "locked");
  EXPECT_EQ(::testing::PrintToString(FileOperation::lookUp), "lookUp");
  EXPECT_EQ(::testing::PrintToString(FileRole::outputFile), "outputFile");
}

}  // namespace
}  // namespace kestrane::host
