#include "app/game_app.h"
#include "platform/backends/web/web.h"

int main(int argc, char** argv) {
  // In the browser a running game never comes back here; a run that could not start does.
  const int code = RunFromCommandLine(argc, argv);
  ReportExit(code);
  return code;
}
