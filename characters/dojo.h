#pragma once
// The default dojo, built by code.

void buildDojo();
