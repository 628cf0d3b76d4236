// The log channels that the readers use. The real ones need Windows, and a fuzzer has no use for the lines.

#include "foundation/log.h"

void log(const char * /*format*/, ...) {}
void log_err(const char * /*format*/, ...) {}
