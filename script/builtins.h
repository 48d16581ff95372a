#pragma once
// The arena language's twelve built-in functions and five operators. Each is
// a handler (script/register_code.h) that computes into a temporary and then
// copies, so its result slot may be one of its argument slots.

// Fills the operator table and appends the built-ins to the function table.
void loadBuiltins();
