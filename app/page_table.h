// The program's page table: every page's name and callbacks, in the order
// they are registered, opened and (in reverse) closed.
#pragma once

#include "core/app_state.h"

/** Registers the program's pages in table order (pages without callbacks are
 *  registered by name only and never opened). Returns the number registered. */
int pagesRegisterAll(AppState* state, Frame* frame);
