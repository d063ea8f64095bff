/*
 * Answers false here, so failure lines are checked by their address.
 */
#include "ClientTexts.h"

bool kx::test::ExactClientTexts() { return false; }
