// File times as the update engine asks for them.
#include "engine/times.h"

#include "base/diag.h"
#include "base/flags.h"
#include "engine/braces.h"
#include "exec/parallel.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace dosmake {

uint32_t fileage(const char* name) {
  batchfor(name);  // a file still to be made by the pending batch is made before it is timed
  if (jobcount) parfor(name);  // and one that a job is making, once the job has ended
  uint32_t t = filetime(name);
  if (t && traceflag) message("age of %s is %x:%x\n", name, (int)(t >> 16), (int)(t & 0xffff));
  return t;
}

uint32_t timenow() {
  return clocknow();
}

}  // namespace dosmake
