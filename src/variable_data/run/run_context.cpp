// The run context is header only; this file only makes sure the header
// compiles on its own, and gives the folder's library a source until the
// production run joins it.
#include "variable_data/run/run_context.h"
