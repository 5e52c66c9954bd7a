/*
 * Decides after an engine call whether the caller's loop makes it again, and gathers what the
 * error window shows. CallOutcomeDone classifies the engine's status, and HandleLockRetry acts on
 * it through one count shared by the whole program, so a series begun by one call can go on in the
 * next. Showing and waiting are left to the screen hooks. It has to run straight after the call it
 * judges, since it reads the status that call left.
 */
#include "areadb/lock_retry.h"

#include "areadb/database_screens.h"
#include "areadb/database_settings.h"
#include "isam/program_engine.h"
#include "platform/services.h"

namespace areadb {
namespace {

constexpr std::uint32_t kRetryWaitMs = 1000;
constexpr std::string_view kNoName = "<Not Defined Yet>";

void EndRetrySeries() {
  if (const auto& done = ScreenHooks().LockRetryDone) done();
}

// True when the user stopped the waiting.
bool WaitForRetry(std::string_view name, int retry) {
  if (const auto& show = ScreenHooks().LockRetry) return show(name, retry);
  platform::Active().clock->Sleep(kRetryWaitMs);
  return false;
}

// The retry of the call just made, when lock_pending; the end of a series otherwise.
bool HandleLockRetry(isam::Fileblock* fileblock, bool lock_pending) {
  std::uint8_t& count = LockRetryCount();
  if (!lock_pending) {
    // After a give-up the count is still nonzero, so the next result without a lock runs the done
    // hook a second time.
    if (count != 0) EndRetrySeries();
    count = 0;
    return true;
  }
  // Thirty lock results raise the count from 0 to 30, each with its wait; the 31st gives up here.
  // True then means only "stop calling": the engine's status still holds the lock error for the
  // caller.
  if (count >= kMostLockRetries) {
    EndRetrySeries();
    ShowDatabaseError(fileblock, "DATABASE OPERATIONS FAILURE ON FILE");
    return true;
  }
  // The call is made again anyway, so the name query may leave its own status behind.
  const isam::FileName name = isam::ProgramEngine().FileblockName(fileblock);
  ++count;
  if (WaitForRetry(name.Empty() ? kNoName : name.View(), count)) count = kLockRetriesStopped;
  return false;
}

// What the code alone does not tell the sysop.
std::string CauseOf(const isam::EngineStatus& status) {
  // A lost handle is tested first, so it hides a left journal when both are set.
  if (status.HandleLost) {
    return "THE FILE SERVER LOST THIS NODE'S OPEN FILE AND ITS LOCKS (A RECONNECT OR A RESTART OF IT): "
           "THE NEXT USE OPENS IT AGAIN";
  }
  if (status.JournalLeft) {
    return "A STATION STOPPED IN MID-CHANGE AND LEFT ITS JOURNAL: THE NEXT STATION OPENING THE DATABASE "
           "FOR WRITING, OR fileblock_list --repair, REPLAYS IT";
  }
  return {};
}

}  // namespace

std::uint8_t& LockRetryCount() {
  static std::uint8_t count = 0;
  return count;
}

bool CallOutcomeDone(isam::Fileblock* fileblock) {
  const isam::Engine& engine = isam::ProgramEngine();
  const bool lock_pending = !engine.EngineOk && engine.ErrorClass() == kLockClass;
  return HandleLockRetry(fileblock, lock_pending);
}

void ShowDatabaseError(isam::Fileblock* fileblock, std::string_view comment) {
  isam::Engine& engine = isam::ProgramEngine();
  // The name query below may overwrite the status, so it is copied first and put back before the
  // code and class are read.
  const isam::EngineStatus status = engine;
  DatabaseErrorReport report;
  report.FileblockName = engine.FileblockName(fileblock);
  static_cast<isam::EngineStatus&>(engine) = status;
  report.FailedFile = status.FailedFile;
  const isam::ErrorCode code = engine.EngineError;

  const DatabaseSettings& settings = Settings();
  report.NetworkType = settings.NetworkType;
  report.SaveMode = settings.SaveMode;
  report.ReadOnly = settings.ReadOnly;
  report.EngineError = code;
  report.ErrorClass = engine.ErrorClass();
  report.Message = engine.EngineErrorText(code);
  report.Comment = comment;
  report.Cause = CauseOf(status);
  if (const auto& show = ScreenHooks().DatabaseError) show(report);
}

}  // namespace areadb
