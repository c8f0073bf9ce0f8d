// Whole runs of dosmake on the fake host, and what they leave.
#pragma once

#include <string>
#include <vector>

#include "driver/driver.h"
#include "fakehost.h"

namespace dosmake {

struct fakerun {
  std::string out;  // the console text of this run
  int status;
  std::vector<fakelaunch> launches;  // the launches of this run
};

// What every run prints before its targets are made, and the memory line after reading.
inline const std::string SIGNON = "dosmake Version 1.0\r\n";
inline const std::string MEMORY = "\r\nAvailable memory 400000 bytes\r\n\r\n";

// Runs dosmake with the arguments and the environment, as a fresh process would.
inline fakerun runmake(std::vector<std::string> args = {},
                       std::vector<std::string> env = {"PATH=", "COMSPEC=doscmd"}) {
  runreset();
  size_t outstart = fakeconsole().size(), launchstart = fakelaunches().size();
  args.insert(args.begin(), "dosmake");
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int status = fakeend([&] { run(static_cast<int>(args.size()), argv.data(), envp.data()); });
  const std::vector<fakelaunch>& all = fakelaunches();
  return {fakeconsole().substr(outstart), status,
          std::vector<fakelaunch>(all.begin() + static_cast<long>(launchstart), all.end())};
}

}  // namespace dosmake
