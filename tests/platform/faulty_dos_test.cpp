/*
 * Checks the wrapper that injects faults into DOS calls, which other tests can use to reach error
 * paths. It passes calls on to the real object unless a planned fault applies, and it can fail a
 * chosen call, shorten writes as a full disk does, or raise a device error through the critical
 * error handler.
 */
#include "testkit/faulty_dos.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/scoped_platform.h"

namespace {

namespace dos = platform::dos;
using testkit::DosCall;

class FaultyDosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.UseDos(faulty);
    ASSERT_EQ(faulty.Create("F.DAT", 0, handle), dos::kOk);
  }
  testkit::ScopedPlatform platform;
  // Wraps the DOS object that platform owns, so platform must be declared first.
  testkit::FaultyDos faulty{platform.HostDos()};
  int handle = -1;
};

TEST_F(FaultyDosTest, FailsTheNthCallOnceOrForGood) {
  std::uint16_t n = 0;
  // The count starts at 1, so the first write passes, the second fails without reaching the file,
  // and the third passes again. The file ends up as "ac".
  faulty.FailCall(DosCall::Write, 2, dos::kAccessDenied);
  EXPECT_EQ(faulty.Write(handle, "a", 1, n), dos::kOk);
  EXPECT_EQ(faulty.Write(handle, "b", 1, n), dos::kAccessDenied);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(faulty.LastExtendedError().Code, dos::kAccessDenied);
  EXPECT_EQ(faulty.Write(handle, "c", 1, n), dos::kOk);

  // The last argument makes the fault permanent: it hits each seek until ClearFaults.
  faulty.FailCall(DosCall::Seek, 1, dos::kInvalidHandle, true);
  std::uint32_t position = 0;
  EXPECT_EQ(faulty.Seek(handle, 0, dos::kFromStart, position), dos::kInvalidHandle);
  EXPECT_EQ(faulty.Seek(handle, 0, dos::kFromStart, position), dos::kInvalidHandle);
  faulty.ClearFaults();
  EXPECT_EQ(faulty.Seek(handle, 0, dos::kFromStart, position), dos::kOk);
  // Failed calls are counted like the others, and clearing the faults does not reset the counts.
  EXPECT_EQ(faulty.Calls(DosCall::Write), 3);
  EXPECT_EQ(faulty.Calls(DosCall::Seek), 3);
  EXPECT_EQ(platform.ReadFile("F.DAT"), "ac");
}

TEST_F(FaultyDosTest, FullDiskCutsWritesShort) {
  // Room for 5 bytes: the first write takes 3, the second gets 2 of its 4, the third none. All
  // three return kOk, so a full disk shows in the count alone.
  faulty.FillDiskAfter(5);
  std::uint16_t n = 0;
  EXPECT_EQ(faulty.Write(handle, "abc", 3, n), dos::kOk);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(faulty.Write(handle, "defg", 4, n), dos::kOk);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(faulty.Write(handle, "h", 1, n), dos::kOk);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(platform.ReadFile("F.DAT"), "abcde");
}

TEST_F(FaultyDosTest, DeviceFaultsGoThroughTheHandler) {
  char buffer[4];
  std::uint16_t n = 0;
  faulty.RaiseCritical(DosCall::Read, 1);
  EXPECT_EQ(faulty.Read(handle, buffer, 4, n), dos::kCriticalBase + dos::kCritDriveNotReady)
      << "the default handler";

  platform::ExtendedError seen;
  faulty.SetCriticalErrorHandler([&](std::uint8_t) {
    seen = faulty.LastExtendedError();
    return platform::CriticalAnswer::Fail;
  });
  // The handler gets the general failure code, while the last two arguments are what it finds in
  // the extended error.
  faulty.RaiseCritical(DosCall::Commit, 1, false, dos::kCritGeneralFailure, dos::kLockViolation, dos::kClassLocked);
  EXPECT_EQ(faulty.Commit(handle), dos::kFailOnCriticalError);
  EXPECT_EQ(seen.Code, dos::kLockViolation);
  EXPECT_EQ(seen.Class, dos::kClassLocked);
  EXPECT_EQ(faulty.Commit(handle), dos::kOk) << "once only";
}

}  // namespace
