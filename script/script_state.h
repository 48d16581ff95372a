#pragma once
// Script fields of the World: the compiler's last box and arena start spots.

struct ScriptState {};
